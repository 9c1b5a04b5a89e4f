#!/bin/bash
# The screen on terminals of other sizes (tmux): on 80x24 and on 100x40
# every prompt of the listing and of the integrity check is seen and no
# line goes by unseen; below 80x24 one line says the terminal is too small
# until it is made larger, and keys typed meanwhile do nothing; the status
# line names the images and the PC directory, also after F2.
source "$(dirname "$0")/lib/common.sh"
e2e_start size "$1"

image=$dir/disk.mgt
numbered_files "$image" 60
cp "$image" "$dir/other.mgt"

# Goes through the pages of a command: at each new screen that ends a
# page ("Press any key to scroll" on row PROMPT_ROW) or the command (the
# line LAST), keeps the screen and presses a key. Sets `seen` (every screen
# kept) and `page` (the last).
pages() { # columns, rows, prompt_row, last
    local i last
    seen=""
    page=""
    while :; do
        for i in $(seq 1 200); do
            last=$(screen)
            [[ "$last" != "$page" ]] && grep -qE "Press any key to scroll$|^$4$" <<<"$last" && break
            sleep 0.05
        done
        ((i < 200)) || fail "$1x$2: the next page never came"
        page=$last
        seen+=$page
        grep -qE "^$4$" <<<"$page" && break
        [[ "$(row "$3")" == "Press any key to scroll" ]] || { screen; fail "$1x$2: the pause is not on row $3"; }
        keys Space
    done
}

# Lists the disk and checks every file on a COLUMNS x ROWS terminal, with
# the pause prompt expected on row PROMPT_ROW. Every file name must be seen
# at some pause of the listing, and every "Checking" line at some pause
# of the check.
both_commands() { # columns, rows, prompt_row
    wait_for "X) Exit utility."
    keys 1
    pages "$@" "Press any key to continue\\."
    grep -q "free Kbytes left." <<<"$page" || fail "$1x$2: no free space with the last prompt"
    for n in $(seq -w 1 60); do
        grep -q "FILE$n" <<<"$seen" || fail "$1x$2: FILE$n of the listing was never on the screen"
    done
    keys Space
    wait_for "X) Exit utility."

    keys 8
    wait_for "4) File integrity check."
    keys 4
    wait_for "Select files using cursor keys to move arrow"
    keys '*' X
    pages "$@" "Press any key\\."
    for n in $(seq -w 1 60); do
        grep -qF "Checking 'FILE$n    '...." <<<"$seen" || fail "$1x$2: the check of FILE$n was never on the screen"
    done
    grep -qxF "60 file(s) checked, 0 damaged." <<<"$page" || fail "$1x$2: no summary with the last prompt"
    grep -qxF "All done." <<<"$page" || fail "$1x$2: no 'All done.' with the last prompt"
    keys Space
    wait_for "4) File integrity check."
    keys X
    wait_for "X) Exit utility."
}

e2e_run "'$bin' disk.mgt -b other.mgt; echo EXITED \$?" 80 24
both_commands 80 24 24
# The menu leaves the bottom row free: the status line is there.
[[ "$(row 24)" == "$(status_row "A: disk.mgt  B: other.mgt  C: $dir")" ]] || fail "status line is '$(row 24)'"

# Smaller than 80x24, either way: the one line, and keys do nothing.
for size in "79 24" "80 23" "40 10"; do
    read -r c r <<<"$size"
    resize "$c" "$r"
    wait_for "terminal too small: 80x24 needed"
    [[ "$(screen | grep -c .)" == 1 ]] || fail "${c}x$r: more than the one line"
    keys 9
    sleep 0.3
done
resize 80 24
wait_for "X) Exit utility."
wait_for "A: disk.mgt"
[[ "$(row 1)" == "                                    TARNWICK" ]] || fail "the menu did not come back whole"
screen | grep -q "Select disk options" && fail "a key typed on the small terminal was taken"

# Larger: the 25 rows at the top, the status line on the bottom row.
resize 100 40
for _ in $(seq 1 100); do
    [[ "$(row 40)" == "$(status_row "A: disk.mgt  B: other.mgt  C: $dir" 100)" ]] && break
    sleep 0.05
done
[[ "$(row 40)" == "$(status_row "A: disk.mgt  B: other.mgt  C: $dir" 100)" ]] || fail "status line is '$(row 40)'"
both_commands 100 40 25

# F2 puts another image in A:; the status line says so.
cp "$image" "$dir/third.mgt"
keys F2
wait_for "Disk image for drive A:"
keys -l third.mgt
keys Enter
wait_for "A: third.mgt  B: other.mgt"
keys X
wait_for "EXITED 0"

# Paths too long for the line: each cut from the left, the ends kept.
tmux -L "$sock" kill-session -t e2e
long=$dir/a_directory_with_a_long_name/and_another_one_below_it
mkdir -p "$long"
cp "$image" "$long/the_image_in_drive_a_with_a_long_name.mgt"
cp "$image" "$long/the_image_in_drive_b_with_a_long_name.mgt"
e2e_run "cd '$long' && '$bin' the_image_in_drive_a_with_a_long_name.mgt -b the_image_in_drive_b_with_a_long_name.mgt" 80 24
wait_for "X) Exit utility."
wait_for "A: ..."
status=$(screen | sed -n 24p)
[[ ${#status} == 80 ]] || fail "the status line is ${#status} columns: '$status'"
[[ "$status" =~ ^A:\ \.\.\.[a-z_]*_long_name\.mgt\ \ B:\ \.\.\.[a-z_]*_long_name\.mgt\ \ C:\ \.\.\.[a-z_]*_below_it$ ]] ||
    fail "the status line is '$status'"
echo "PASS"
