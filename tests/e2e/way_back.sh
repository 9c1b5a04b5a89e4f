#!/bin/bash
# A way back in a real terminal (tmux, 80x24): on the selection screen
# Home, End, PgUp and PgDn move the arrow, * chooses every file and Escape
# leaves with nothing chosen; Escape at a line prompt ends the command and
# the menu comes back, with nothing written. The status line stays below
# the selection screen.
source "$(dirname "$0")/lib/common.sh"
e2e_start wayback "$1"

numbered_files "$dir/disk.mgt" 30
cp "$dir/disk.mgt" "$dir/disk.orig"
e2e_run "'$bin' disk.mgt; echo EXITED \$?" 80 24

marker_on() { # row, text at the start of the left list's row
    local i
    for i in $(seq 1 200); do
        [[ "$(row "$1" | cut -c1-10)" == "$2" ]] && return 0
        sleep 0.05
    done
    screen
    fail "row $1 never began with '$2'"
}

wait_for "X) Exit utility."
keys 2
wait_for "Select files using cursor keys to move arrow"
marker_on 4 "> 1 FILE01"
# The screen's 23 rows leave the terminal's last row to the status line.
[[ "$(row 24)" == "$(status_row "A: disk.mgt  B: no disk  C: $dir")" ]] || fail "no status line on the selection screen"
keys End
marker_on 23 ">30 FILE30"
keys Home
marker_on 4 "> 1 FILE01"
keys NPage
marker_on 14 ">21 FILE21"
keys NPage
marker_on 23 ">30 FILE30"
keys PPage
marker_on 13 ">10 FILE10"
# Escape: back to the menu, no file asked for.
keys Enter Escape
wait_for "X) Exit utility."
screen | grep -q "Enter output name" && fail "Escape on the selection screen went on with the copy"

# * chooses all 30, in their order; Escape at the first name ends the copy.
keys 2
wait_for "Select files using cursor keys to move arrow"
keys '*'
wait_for "> 1 FILE01     Opentype"
[[ "$(row 23 | cut -c40-49)" == " 20 FILE20" ]] || fail "the right list is not every file"
keys X
wait_for "Enter output name for 'FILE01    ' :"
keys a b Escape
wait_for "X) Exit utility."

# Escape at the PC file name of menu 3 and at the archive name of menu 5.
keys 3
wait_for "Enter file(s) to be copied to +D/Disciple disk :"
keys Escape
wait_for "X) Exit utility."
keys 5
wait_for "Select files using cursor keys to move arrow"
keys Enter X
wait_for "Enter filename to pack +D/Disciple files into :"
keys x Escape
wait_for "X) Exit utility."
keys X
wait_for "EXITED 0"
[[ -z "$(cd "$dir" && ls | grep -v '^disk\.')" ]] || fail "a PC file was made: $(ls "$dir")"
cmp -s "$dir/disk.mgt" "$dir/disk.orig" || fail "the image changed"
echo "PASS"
