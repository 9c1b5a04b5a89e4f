#!/bin/bash
# The terminal gets each draw in one write (tmux, under strace): the menu,
# the settings and the menu again, then the way out, come to a handful of
# writes, not one a line.
source "$(dirname "$0")/lib/common.sh"
e2e_start writes "$1"
if ! strace -o /dev/null -e trace=write true 2>/dev/null; then
    echo "strace cannot trace here: skipped"
    exit 0
fi

truncate -s 819200 "$dir/disk.mgt"
# LeakSanitizer (in a sanitized build) cannot work under strace.
e2e_run "ASAN_OPTIONS=detect_leaks=0 strace -o writes.log -e trace=write '$bin' disk.mgt; echo EXITED \$?"
wait_for "X) Exit utility."
keys 9
wait_for "Select disk options:"
keys X
wait_for "X) Exit utility."
keys X
wait_for "EXITED 0"
# Taking the screen (with the keypad mode), three draws, giving it back;
# a little room for a draw split by a key typed meanwhile.
n=$(grep -c '^write(1,' "$dir/writes.log")
((n <= 10)) || fail "$n writes to the terminal: $(grep '^write(1,' "$dir/writes.log" | head -20)"
echo "PASS"
