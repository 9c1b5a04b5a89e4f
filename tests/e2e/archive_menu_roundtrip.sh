#!/bin/bash
# Every kind of file through the menus of the real program (keys piped in):
# BASIC, code, opentype, 48K and 128K snapshots imported with item 3, an
# array and a file with flag bits laid on the image beforehand; item 5
# packs them all, item 6 unpacks the archive onto a blank image put in
# with F2, and item 7 lists it. The new image equals the old one byte for
# byte (same entries, same sectors, same links).
source "$(dirname "$0")/lib/common.sh"
e2e_start roundtrip "$1"
cd "$dir"

truncate -s 819200 source.mgt target.mgt
# Entry 1: a numeric array of one sector at 4/1; entry 2: a screen with
# flag bits (0x47) of two sectors at 4/2, 4/3. Track 4 starts at sector
# 80 of the image (the tracks of both sides alternate in a .mgt image).
put source.mgt 0 '\002NUMBERS   \000\001\004\001\001'
put source.mgt 211 '\001\005\000\000\000\000\000\000\000'
put source.mgt 256 '\107SCREEN    \000\002\004\002\006'
put source.mgt 466 'flag bits keep their area'
head -c 510 /dev/urandom | dd of=source.mgt bs=1 seek=$((80 * 512)) conv=notrunc status=none
# The array's data open with the header its entry keeps.
put source.mgt $((80 * 512)) '\001\005\000\000\000\000\000\000\000'
head -c 510 /dev/urandom | dd of=source.mgt bs=1 seek=$((81 * 512)) conv=notrunc status=none
put source.mgt $((81 * 512 + 510)) '\004\003'
head -c 510 /dev/urandom | dd of=source.mgt bs=1 seek=$((82 * 512)) conv=notrunc status=none

printf '10 REM every kind\n20 FOR i=1 TO 10: PRINT i*1.5;" ";: NEXT i\n30 GO TO 10\n' >prog.bas
head -c 3000 /dev/urandom >code.bin
head -c 70000 /dev/urandom >open.bin
# A 48K .SNA: SP 0x8000 with the PC on the stack; memory random.
{
    printf '\077'
    head -c 18 /dev/urandom
    printf '\004\125\104\063\000\200\001\007'
    head -c 49152 /dev/urandom
} >s48.sna
# A 128K .Z80 of version 3 (hardware mode 4) with its pages stored raw.
{
    printf '\021\042\063\104\000\000\000\000\000\220\376\022\007'
    head -c 14 /dev/zero
    printf '\001\001\002\066\000\315\253\004\023'
    head -c 50 /dev/zero
    for page in 3 4 5 6 7 8 9 10; do
        printf "\\377\\377\\$(printf %03o $page)"
        head -c 16384 /dev/urandom
    done
} >s128.z80

# Item 3 five times, each ended by a key for its closing line: BASIC
# (not case sensitive), code at 32768 and opentype (both offered as code,
# the data not being text), and the two snapshots; then item 1.
keys='3prog.bas\r\rXN '
keys+='3code.bin\r\r11X32768\r '
keys+='3open.bin\r\rX '
keys+='3s48.sna\r\r 3s128.z80\r\r '
keys+='1 X'
printf "$keys" | "$bin" source.mgt >import.out 2>&1 || fail "the import ended with status $?"
tr '\f' '\n' <import.out | grep -q ' 7 s128.z80    258 128K Snapshot' || fail "the import did not make seven files"
cp source.mgt source.before

# Item 5 with every file chosen, then the blank image in drive A: (F2),
# item 6 onto it (answering the disk change), item 7, and item 1.
keys='5\r\r\r\r\r\r\rXall.pak\r '
keys+='\033OQtarget.mgt\n'
keys+='6all.pak\ry '
keys+='7all.pak\r '
keys+='1 X'
printf "$keys" | "$bin" source.mgt >pack.out 2>&1 || fail "packing ended with status $?"
out=$(tr '\f' '\n' <pack.out)

cmp -s source.mgt source.before || fail "packing changed the source image"
[[ -s all.pak ]] || fail "no archive"
cmp -s source.mgt target.mgt || fail "the unpacked image differs from the source: $(cmp source.mgt target.mgt)"
grep -qF "Unpacking 's128.z80  ' from all.pak :" <<<"$out" || fail "item 6 did not unpack"
for line in "NUMBERS       1 Numeric Array   " "SCREEN        2 Screen Snapshot " "prog.bas      1 Basic           " \
    "code.bin      6 Code 32768,3000 " "open.bin    138 Opentype 70000  " "s48.sna      97 48K Snapshot    " \
    "s128.z80    258 128K Snapshot   "; do
    grep -qxF -- "$line" <<<"$out" || fail "item 7 lacks the line: $line"
done
echo "PASS"
