#!/bin/bash
# F1 in a real terminal (tmux): the status row says "F1 help"; F1 shows the
# keys of the wait over the screen (the menu's, the selection screen's),
# the next key closes it without acting, and the screen is as it was.
source "$(dirname "$0")/lib/common.sh"
e2e_start keyhelp "$1"

numbered_files "$dir/disk.mgt" 3
e2e_run "'$bin' disk.mgt; echo EXITED \$?"

wait_for "X) Exit utility."
[[ "$(row 25)" == "$(status_row "A: disk.mgt  B: no disk  C: $dir")" ]] || fail "status row is '$(row 25)'"
menu=$(screen)
keys F1
wait_for "Keys here:"
screen | grep -qF "choose the line of that key (X leaves the program)" || fail "no main menu keys"
screen | grep -qF "F2      puts another disk image into the drive" || fail "F2 not told"
# X closes the help and does not leave.
keys X
for _ in $(seq 1 100); do screen | grep -qF "Keys here:" || break; sleep 0.05; done
[[ "$(screen)" == "$menu" ]] || { screen; fail "the menu is not as it was after the help"; }

keys 2
wait_for "Select files using cursor keys"
keys F1
wait_for "*       chooses every file"
screen | grep -qF "Home, End" || fail "Home and End not told"
keys Escape
for _ in $(seq 1 100); do screen | grep -qF "Keys here:" || break; sleep 0.05; done
# Escape closed the help only: the selection screen is still there.
screen | grep -qF "Select files using cursor keys" || fail "Escape closing the help left the screen"
keys Escape
wait_for "X) Exit utility."
keys X
wait_for "EXITED 0"
echo "ok"
