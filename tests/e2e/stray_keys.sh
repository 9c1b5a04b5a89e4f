#!/bin/bash
# Keys in a real terminal (tmux) that the terminal description does not
# know, such as modifier combinations (ESC [ 1 ; 8 B), do nothing: they do
# not arrive as Escape and the keys of their letters, which would run menu
# items. A resize while the F2 line is open draws the line again, with
# what was typed so far, and an answer too long for the line shows its end.
source "$(dirname "$0")/lib/common.sh"
e2e_start stray "$1"

numbered_files "$dir/disk.mgt" 3
cp "$dir/disk.mgt" "$dir/disk.orig"
e2e_run "'$bin' disk.mgt; echo EXITED \$?" 80 25
wait_for "X) Exit utility."
# The listing of the disk from the main menu, as the program shows it.
keys 1
wait_for "Press any key"
listing=$(screen)
keys Space
wait_for "X) Exit utility."

# At the main menu: as their letters, these would list the disk (1) and
# open the utilities (8), or the drive settings (9). Keys are taken in
# order: once the 1 after them has shown the listing as it was, they have
# all been read, and must have done nothing, and keys still work.
for sequence in $'\e[1;8B' $'\e[15;8~' $'\e[99~' $'\eO5R'; do
    keys -l "$sequence"
done
keys 1
wait_for "Press any key"
[[ "$(screen)" == "$listing" ]] || { screen; fail "a key the terminal does not know did something"; }
keys Space
wait_for "X) Exit utility."

# F2, two letters, then resizes: the line comes back each time.
keys F2
wait_for "Disk image for drive A:"
keys -l ab
wait_for "Disk image for drive A: ab"
resize 100 30
wait_for "Disk image for drive A: ab"
resize 80 25
wait_for "Disk image for drive A: ab"
# An answer too long for the line shows its end, after a '<'.
keys -l "$(printf 'c%.0s' $(seq 100))z"
wait_for "Disk image for drive A: <"
[[ "$(row 25)" == *cccz ]] || { screen; fail "the end of a long answer is not shown"; }
keys Escape
wait_for "X) Exit utility."
keys X
wait_for "EXITED 0"
cmp -s "$dir/disk.mgt" "$dir/disk.orig" || fail "the image changed"
echo "PASS"
