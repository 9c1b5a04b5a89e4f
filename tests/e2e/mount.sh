#!/bin/bash
# The disk as a folder: a mount lists the files under get's names and reads
# them as get writes them; files copied in are stored as put stores them;
# mv renames, rm erases, df tells the disk's space; after the unmount the
# image checks clean and holds what was done. A kill -9 of the mount in
# the middle of a copy leaves the image as after the last finished change.
source "$(dirname "$0")/lib/common.sh"
e2e_start mount "$1"

[ -e /dev/fuse ] || fail "/dev/fuse is missing: the mount cannot be tested here"
[ -r /dev/fuse ] && [ -w /dev/fuse ] || fail "/dev/fuse cannot be opened by $(id -un): the mount cannot be tested here"
command -v fusermount3 >/dev/null || fail "fusermount3 is missing (Debian's fuse3)"

mnt="$dir/mnt"
mkdir -p "$mnt" "$dir/got" "$dir/pc"
unmount() { fusermount3 -u "$mnt" 2>/dev/null || umount -l "$mnt" 2>/dev/null || true; }
trap 'unmount; e2e_cleanup' EXIT
# Waits until the mount point is (1) or is not (0) a mount.
wait_mounted() {
    local i
    for i in $(seq 1 200); do
        if mountpoint -q "$mnt"; then [ "$1" = 1 ] && return 0; else [ "$1" = 0 ] && return 0; fi
        sleep 0.05
    done
    fail "the mount point never became $([ "$1" = 1 ] && echo mounted || echo unmounted)"
}

# A disk with a BASIC program, a code file and an opentype file on it.
cd "$dir"
"$bin" new disk.mgt
printf '10 PRINT "HELLO"\n20 GO TO 10\n' > pc/hello.bas
head -c 3000 /dev/urandom > pc/blob.bin
printf 'plain text\n' > pc/notes.txt
printf 'not basic' > pc/w.bas
"$bin" put disk.mgt pc/hello.bas --as basic
"$bin" put disk.mgt pc/blob.bin --as code --start 40000
"$bin" put disk.mgt pc/notes.txt
"$bin" put disk.mgt pc/w.bas --as opentype
"$bin" get disk.mgt '*' -d got

"$bin" mount disk.mgt "$mnt" || fail "the mount failed"
mountpoint -q "$mnt" || fail "mount returned before the folder was mounted"
# The image is locked as any use of it is.
"$bin" put disk.mgt pc/notes.txt --name other 2>/dev/null && fail "a second program used the mounted image"

# The listing is get's names, and every file reads as get wrote it.
[ "$(ls "$mnt")" = "$(ls got)" ] || fail "ls gives $(ls "$mnt" | tr '\n' ' '), get $(ls got | tr '\n' ' ')"
for f in got/*; do
    cmp "$f" "$mnt/$(basename "$f")" || fail "$(basename "$f") reads otherwise than get writes it"
    [ "$(stat -c %s "$mnt/$(basename "$f")")" = "$(stat -c %s "$f")" ] || fail "ls -l gives another size for $f"
done

# Files copied in: a BASIC text and a binary.
printf '10 REM in\n20 PRINT 1+2\n' > pc/loader.bas
head -c 5000 /dev/urandom > pc/data.bin
cp pc/loader.bas pc/data.bin "$mnt"/ || fail "cp into the mount failed"
[ -e "$mnt/data.bin" ] || fail "data.bin is not listed after the copy"
cmp pc/data.bin "$mnt/data.bin" || fail "data.bin reads otherwise than it was written"
# A file that cannot be stored fails the close, and nothing of it stays.
cp pc/data.bin "$mnt/blob.bin" 2>/dev/null && [ "$(ls "$mnt" | grep -c '^blob')" != 1 ] && fail "a name twin was stored"
head -c 900000 /dev/zero > pc/huge.bin
cp pc/huge.bin "$mnt/huge.bin" 2>"$dir/cp.err" && fail "a file larger than the disk was stored"
grep -q "No space left on device" "$dir/cp.err" || fail "a full disk's copy failed with: $(cat "$dir/cp.err")"
[ -e "$mnt/huge.bin" ] && fail "the refused file is listed"

# mv renames, rm erases, folders and links are refused, df tells the space.
mv "$mnt/notes.txt" "$mnt/memo.txt" || fail "mv failed"
# No rename onto a listed name: the program hello.bas stays, the code stays.
mv "$mnt/data.bin" "$mnt/hello.bas" 2>/dev/null && fail "mv replaced a listed file"
cmp pc/data.bin "$mnt/data.bin" || fail "a refused mv changed data.bin"
# A copy over a listed file replaces it, under another +D name too: BASIC
# text over the opentype file named w.bas becomes the program w.
cp pc/loader.bas "$mnt/w.bas" || fail "cp over a listed file failed"
[ "$(ls "$mnt" | grep -c '^w')" = 1 ] || fail "w.bas is listed $(ls "$mnt" | grep -c '^w') times"
grep -q 'PRINT 1+2' "$mnt/w.bas" || fail "w.bas was not replaced by the program"
[ -e "$mnt/memo.txt" ] && [ ! -e "$mnt/notes.txt" ] || fail "mv did not rename"
rm "$mnt/blob.bin" || fail "rm failed"
[ ! -e "$mnt/blob.bin" ] || fail "rm did not erase"
mkdir "$mnt/sub" 2>/dev/null && fail "a folder was made"
ln -s memo.txt "$mnt/link" 2>/dev/null && fail "a link was made"
read -r size avail < <(df -B512 --output=size,avail "$mnt" | tail -1)
[ "$size" = 1560 ] || fail "df gives $size sectors of data area, not 1560"
[ "$avail" -lt 1560 ] && [ "$avail" -gt 1500 ] || fail "df gives $avail free sectors"

fusermount3 -u "$mnt" || fail "the unmount failed"
wait_mounted 0
# Unmounted: the image is whole, unlocked, and holds the changes.
"$bin" check disk.mgt >/dev/null || fail "the image does not check clean after the unmount"
"$bin" ls disk.mgt > ls.out
grep -q "loader .*basic" ls.out || fail "loader.bas is not a BASIC program: $(cat ls.out)"
grep -q "memo" ls.out || fail "the renamed file is missing"
grep -q "w .*basic" ls.out && ! grep -q "w.bas" ls.out || fail "w.bas was not replaced by the program w: $(cat ls.out)"
grep -q "blob" ls.out && fail "the erased file is still listed"
"$bin" get disk.mgt data.bin -d - > data.back
cmp pc/data.bin data.back || fail "data.bin is not on the disk byte for byte"
"$bin" get disk.mgt loader -d - --as listing | grep -q 'PRINT 1+2' || fail "loader was not tokenised"

# A read-only mount refuses writes.
"$bin" mount disk.mgt "$mnt" -o ro || fail "the read-only mount failed"
cp pc/notes.txt "$mnt/x.txt" 2>/dev/null && fail "a read-only mount took a file"
fusermount3 -u "$mnt"
wait_mounted 0

# kill -9 in the middle of a copy: the image is as after the last finished
# change, every earlier file intact.
mkdir kept back
"$bin" get disk.mgt '*' -d kept
"$bin" mount disk.mgt "$mnt" -f &
pid=$!
wait_mounted 1
cp pc/notes.txt "$mnt/last.txt"
cp pc/notes.txt kept/last.txt
# One descriptor, written in part and held open: a close of any
# descriptor of the file would store what it holds by then.
python3 -c 'import os, sys, time
f = os.open(sys.argv[1], os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
os.write(f, os.urandom(4000))
print("written", flush=True)
time.sleep(30)' "$mnt/slow.bin" > writer.out &
writer=$!
for i in $(seq 1 200); do grep -q written writer.out && break; sleep 0.05; done
grep -q written writer.out || fail "the writer never wrote"
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
kill "$writer" 2>/dev/null || true
wait "$writer" 2>/dev/null || true
unmount
wait_mounted 0
"$bin" check disk.mgt >/dev/null || fail "the image does not check clean after the kill"
"$bin" get disk.mgt '*' -d back
diff -r kept back >/dev/null || fail "after the kill the disk holds $(ls back | tr '\n' ' '), not $(ls kept | tr '\n' ' ')"
echo PASS
