#!/bin/bash
# The file selection screen in a real terminal (tmux), reached through menu
# item 2: the window of 20 rows over a list of 30, the cursor at the ends,
# records moved between the lists, and X handing them over in the order
# chosen (the copy then asks for their PC names in that order).
source "$(dirname "$0")/lib/common.sh"
e2e_start select "$1"

# A blank 800 KB image with 30 code files FILE01..FILE30 (entries 1-30) of
# length 0, all on sector 4/1, and a numeric array that the copy to the PC
# does not offer (entry 31).
image=$dir/disk.mgt
truncate -s 819200 "$image"
for n in $(seq 1 31); do
    t=$(((n - 1) / 20))
    s=$((((n - 1) / 2) % 10 + 1))
    e=$((t * 10240 + (s - 1) * 512 + ((n - 1) % 2) * 256))
    if ((n <= 30)); then
        put "$image" "$e" '\004FILE%02d    \000\001\004\001\001' "$n"
        put "$image" $((e + 211)) '\003\000\000\000\200'
    else
        put "$image" "$e" '\002ARRAY     \000\001\004\002\002'
        put "$image" $((e + 211)) '\001'
    fi
done

e2e_run "'$bin' disk.mgt"

left() { screen | sed -n "${1}p" | cut -c1-33 | sed 's/ *$//'; }
right() { screen | sed -n "${1}p" | cut -c40-72 | sed 's/ *$//'; }
expect_row() { # side, row, text
    local got
    got=$("$1" "$2")
    if [[ "$got" != "$3" ]]; then
        echo "FAIL: $1 row $2 is '$got', not '$3'"
        screen
        exit 1
    fi
}
repeat() { # count, key
    local i
    for i in $(seq 1 "$1"); do keys "$2"; done
}

wait_for "TARNWICK"
keys 2
wait_for "Select files using cursor keys to move arrow"
expect_row left 3 "Source files:"
expect_row right 3 "Files to copy:"
expect_row left 4 "> 1 FILE01     Code 32768,0"
expect_row left 23 " 20 FILE20     Code 32768,0"
if screen | grep -q ARRAY; then
    echo "FAIL: an array is offered for copying to the PC"
    exit 1
fi

# Up on the first record does nothing; Right with nothing chosen neither.
keys Up Right
repeat 25 Down
wait_for ">26 FILE26"
expect_row left 4 " 11 FILE11     Code 32768,0"
expect_row left 19 ">26 FILE26     Code 32768,0"
expect_row left 23 " 30 FILE30     Code 32768,0"

# Down past the last record stops on it; Enter there moves the cursor up.
repeat 10 Down
wait_for ">30 FILE30"
keys Enter
wait_for ">29 FILE29"
expect_row left 4 " 10 FILE10     Code 32768,0"
expect_row left 23 ">29 FILE29     Code 32768,0"
expect_row right 4 " 30 FILE30     Code 32768,0"

# Choose FILE01, then FILE06.
repeat 40 Up
wait_for "> 1 FILE01"
keys Enter
wait_for "> 2 FILE02"
repeat 4 Down
wait_for "> 6 FILE06"
keys Enter
wait_for "> 7 FILE07"
expect_row right 5 "  1 FILE01     Code 32768,0"
expect_row right 6 "  6 FILE06     Code 32768,0"

# Into the right list, take FILE01 back: it goes to the end of the left list.
keys Right
wait_for ">30 FILE30"
keys Down Enter
wait_for "> 6 FILE06"
expect_row right 4 " 30 FILE30     Code 32768,0"
expect_row right 5 "> 6 FILE06     Code 32768,0"
keys Down Left
wait_for "> 2 FILE02"
expect_row right 5 "  6 FILE06     Code 32768,0"
repeat 30 Down
wait_for "> 1 FILE01"
expect_row left 23 "> 1 FILE01     Code 32768,0"

# X: the copy asks for the chosen files' names in the order chosen.
keys X
wait_for "Enter output name for 'FILE30    ' :"
keys Enter
wait_for "Select details for 'FILE30    '"
keys X
wait_for "Enter output name for 'FILE06    ' :"
keys Enter
wait_for "Select details for 'FILE06    '"
keys X
wait_for "2 files copied, 0 skipped, 0 failed."
keys Space
wait_for "TARNWICK"
keys X
for i in $(seq 1 200); do
    [[ -e "$dir/FILE06" ]] && break
    sleep 0.05
done
got=$(cd "$dir" && ls FILE* | tr '\n' ' ')
if [[ "$got" != "FILE06 FILE30 " ]]; then
    echo "FAIL: the PC files made are '$got'"
    exit 1
fi
echo "PASS"
