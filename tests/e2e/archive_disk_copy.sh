#!/bin/bash
# Menu item 4 in a real terminal (tmux): two of three files copied from one
# image to another, the image changed with F2 at the change prompt; then an
# MS-DOS image as target refused. The change prompt has the F2 hint and
# the status line follows the change. No temporary archive is left behind, the
# target gets the files' entries and data, the MS-DOS image is untouched.
source "$(dirname "$0")/lib/common.sh"
e2e_start diskcopy "$1"

# Byte offset of (track code, sector) in a .mgt image: sides alternate.
offset_of() {
    local t=$1 s=$2
    echo $(((((t & 127) * 2 + (t >> 7)) * 10 + s - 1) * 512))
}
# Entry n (1-based) of an image: type, name, count, first sector, map bit.
entry_offset() {
    local n=$1
    echo $((((n - 1) / 20) * 20 * 512 + (((n - 1) / 2) % 10) * 512 + ((n - 1) % 2) * 256))
}
# A data sector of 510 random bytes and the link to the next one.
sector() { # image, track, sector, next track, next sector
    local at
    at=$(offset_of "$2" "$3")
    head -c 510 /dev/urandom | dd of="$1" bs=1 seek="$at" conv=notrunc status=none
    put "$1" $((at + 510)) "\\$(printf %03o "$4")\\$(printf %03o "$5")"
}

src=$dir/source.mgt
truncate -s 819200 "$src" "$dir/target.mgt" "$dir/dos.mgt"
# Entry 1: code ALPHA, 2 sectors at 4/1, 4/2 (map bits 0, 1).
e=$(entry_offset 1)
put "$src" "$e" '\004ALPHA     \000\002\004\001\003'
put "$src" $((e + 211)) '\003\020\002\000\200\000\000\000\000'
sector "$src" 4 1 4 2
sector "$src" 4 2 0 0
# Entry 2: BASIC BETA, 1 sector at 4/3 (bit 2).
e=$(entry_offset 2)
put "$src" "$e" '\001BETA      \000\001\004\003\004'
put "$src" $((e + 211)) '\000\100\000\313\134\100\000\012\000'
sector "$src" 4 3 0 0
# Entry 3: opentype GAMMA, 1 sector on side 1 at 130/5 (bit 784).
e=$(entry_offset 3)
put "$src" "$e" '\012GAMMA     \000\001\202\005'
put "$src" $((e + 15 + 98)) '\001'
put "$src" $((e + 210)) '\000\000\144\000'
sector "$src" 130 5 0 0
printf '\353' | dd of="$dir/dos.mgt" bs=1 conv=notrunc status=none
cp "$dir/dos.mgt" "$dir/dos.orig"

e2e_run "'$bin' source.mgt; echo EXITED \$?"

wait_for "TARNWICK"
keys 4
wait_for "Select files using cursor keys to move arrow"
wait_for "> 1 ALPHA"
# ALPHA, then GAMMA (BETA stays behind).
keys Enter
wait_for "> 2 BETA"
keys Down
wait_for "> 3 GAMMA"
keys Enter
keys X
wait_for "Change disk in A: then press any key."
# The terminal tells, beside the prompt, how to change the image; the
# status line names the image in A:.
screen | grep -qE "^Change disk in A: then press any key\. +F2: choose another image$" ||
    fail "no F2 hint at the end of the prompt's row"
wait_for "A: source.mgt  B: no disk"
ls "$dir"/VORN* >/dev/null 2>&1 || fail "no temporary archive while the disk is changed"
keys F2
wait_for "Disk image for drive A:"
keys -l target.mgt
keys Enter
# Back at the change prompt: the new image named, the hint still there.
wait_for "A: target.mgt  B: no disk"
screen | grep -q "F2: choose another image" || fail "the hint went with F2"
keys Space
wait_for "Disk has changed. Ignore (Y/N)?"
screen | grep -q "F2: choose another image" && fail "the hint stays after the key"
keys y
wait_for "2 files copied, 0 skipped, 0 failed."
keys Space
wait_for "TARNWICK"
if ls "$dir"/VORN* >/dev/null 2>&1; then
    fail "a temporary archive is left: $(ls "$dir"/VORN*)"
fi

# An MS-DOS image as target: refused, and nothing is written to it.
keys 4
wait_for "> 1 ALPHA"
keys Enter X
wait_for "Change disk in A: then press any key."
keys F2
wait_for "Disk image for drive A:"
keys -l dos.mgt
keys Enter
keys Space
wait_for "This is a MSDOS disk!"
keys Space
wait_for "0 files copied, 0 skipped, 1 failed."
keys Space
wait_for "TARNWICK"
keys X
wait_for "EXITED 0"
if ls "$dir"/VORN* >/dev/null 2>&1; then
    fail "a temporary archive is left after the refusal"
fi
cmp -s "$dir/dos.mgt" "$dir/dos.orig" || fail "the MS-DOS image was written"

# The target: ALPHA in entry 1 and GAMMA in entry 2, their entries' own
# bytes as on the source, their data on the first free sectors 4/1, 4/2
# and 4/3, each chain ending in 0, 0.
tgt=$dir/target.mgt
bytes() { # image, offset, count
    od -An -tx1 -v -j "$2" -N "$3" "$1" | tr -d ' \n'
}
same() { # what, source offset, target offset, count
    [[ "$(bytes "$src" "$2" "$4")" == "$(bytes "$tgt" "$3" "$4")" ]] || fail "$1 differs"
}
s1=$(entry_offset 1) s3=$(entry_offset 3) t1=$(entry_offset 1) t2=$(entry_offset 2)
same "ALPHA's entry" "$s1" "$t1" 13
same "ALPHA's type-specific area" $((s1 + 210)) $((t1 + 210)) 46
same "GAMMA's entry" "$s3" "$t2" 13
same "GAMMA's type-specific area" $((s3 + 210)) $((t2 + 210)) 46
[[ "$(bytes "$tgt" $((t1 + 13)) 2)" == "0401" ]] || fail "ALPHA does not start at 4/1"
[[ "$(bytes "$tgt" $((t2 + 13)) 2)" == "0403" ]] || fail "GAMMA does not start at 4/3"
[[ "$(bytes "$tgt" $((t1 + 15)) 1)" == "03" ]] || fail "ALPHA's map is not sectors 4/1, 4/2"
[[ "$(bytes "$tgt" $((t2 + 15)) 1)" == "04" ]] || fail "GAMMA's map is not sector 4/3"
same "ALPHA's first sector" "$(offset_of 4 1)" "$(offset_of 4 1)" 510
same "ALPHA's second sector" "$(offset_of 4 2)" "$(offset_of 4 2)" 510
same "GAMMA's sector" "$(offset_of 130 5)" "$(offset_of 4 3)" 510
[[ "$(bytes "$tgt" $(($(offset_of 4 1) + 510)) 2)" == "0402" ]] || fail "ALPHA's chain is broken"
[[ "$(bytes "$tgt" $(($(offset_of 4 2) + 510)) 2)" == "0000" ]] || fail "ALPHA's chain does not end"
[[ "$(bytes "$tgt" $(($(offset_of 4 3) + 510)) 2)" == "0000" ]] || fail "GAMMA's chain does not end"
[[ "$(bytes "$tgt" "$(entry_offset 3)" 1)" == "00" ]] || fail "BETA was copied too"
echo "PASS"
