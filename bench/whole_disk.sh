#!/usr/bin/env bash
# Whole-disk jobs of tarnwick against the tools that do the same job on the
# same bytes, as whole processes in alternating pairs (bench/paired_runs:
# the one that goes first changes from pair to pair, the clock is read
# around the processes alone), each line the two medians and the median of
# the pair ratios with their least and greatest:
#   copy 80 files to the PC        tarnwick get        / mcopy (FAT image)
#   copy 80 PC files onto a blank  tarnwick put        / mcopy
#   pack the 80 files              tarnwick pack       / tar cf
#   format an 800 KB image         tarnwick format     / dd (sector and whole)
#   tokenise a 38 KB listing       tarnwick put .bas   / zmakebas
#   10 files into a 20,000-file folder / the same into an empty one
# and menu 3 and put once more with fsync() made a no-op (a preloaded
# library), since mcopy does not sync the image it writes: how far the
# rest of the work is from the peer's.
# Menus 2 and 3 run headless (keys from a file, standard input not a
# terminal), and also as the CLI commands that do their jobs (get, put);
# pack, format and the tokenising are the CLI commands.
#   [JOBS="menu2 get ..."] bench/whole_disk.sh [TARNWICK] [PAIRS]
# (TARNWICK default build/tarnwick, PAIRS default 15; build/paired_runs is
# built with the project; mtools, zmakebas come with scripts/setup.sh; the
# work folder is made under $TMPDIR.)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=$(realpath "${1:-$top/build/tarnwick}")
pairs=${2:-15}
. "$top/bench/common.sh"
need_tools mformat mcopy tar dd zmakebas cc
enter_scratch
# fsync() and fdatasync() that return at once, for the no-sync lines.
cat > nosync.c <<'C'
int fsync(int fd) { (void)fd; return 0; }
int fdatasync(int fd) { (void)fd; return 0; }
C
cc -O2 -shared -fPIC -o nosync.so nosync.c
# 80 files of 2 to 16 KB (about 740 KB).
make_disks 14336 2048
cp blank.mgt format.mgt
head -c 819200 /dev/zero > dd.img

# A BASIC listing of about 38 KB in the forms a program has.
bodies=(
  'PRINT AT 10,5;INK 2;PAPER 6;"Score: ";score;TAB 20;"Lives ";lives'
  'FOR i=1 TO 100 STEP 5: LET total=total+i*1.5: NEXT i'
  'IF a<=b AND c>=d OR x<>y THEN GO TO 100'
  'REM the main loop starts here, 10 PRINT is not tokenised'
  'LET x=3.14159*r*r: LET y=1E5/2.5E-3: LET z=65536+0.1'
  'GO SUB 9000: POKE 23692,255: BEEP .1,12: PAUSE 0'
  'DATA "alpha","beta","gamma",1,2,65535'
  'PLOT 0,0: DRAW 255,175: CIRCLE 128,88,50: BORDER 1'
  'INPUT "Name? ";n$: PRINT "Hello, ";n$;"!"'
  'RANDOMIZE USR 32768: CLEAR 24999: LOAD "" CODE'
)
n=1
: > prog.bas
while [ "$(stat -c %s prog.bas)" -lt $((38 * 1024)) ]; do
  echo "$n ${bodies[$((n % 10))]}" >> prog.bas
  n=$((n + 1))
done
cp blank.mgt basic.mgt

# A folder of 20,000 files and an empty one, for 10 new files each.
mkdir big empty
(cd big && seq -f 'other%05g.dat' 1 20000 | xargs touch)
ten=$(seq -f 'f%02g.bin' 1 10)

# Keys for the menus: menu 2 selects the first N files (Enter on each, X),
# takes each offered name and details (Enter, X), passes the closing
# tally (a space) and leaves (X); menu 3 copies f*.bin with the names and
# details offered, and the same.
menu2_keys() { # N
  printf '2'
  for i in $(seq "$1"); do printf '\r'; done
  printf 'X'
  for i in $(seq "$1"); do printf '\rX'; done
  printf ' X'
}
menu2_keys 80 > keys2
menu2_keys 10 > keys10
{ printf '3f*.bin\n'; for i in $(seq 80); do printf '\nX'; done; printf ' X'; } > keys3
mkdir m2 out

nosync=(--env-a "LD_PRELOAD=$work/nosync.so")
# WHAT ARGS...: PAIRS alternating pairs through paired_runs, the clock
# read around the two commands' own processes; the setting-up steps
# (--before) are not timed.
compare() {
  local what=$1
  shift
  printf '%-46s %s\n' "$what" "$("$runs" -n "$pairs" "$@")"
}
files=$(echo files/*)
blank_put=(--before-a "cp blank.mgt put.mgt" --before-b "cp blankfat.img put.img")
# Menu 3 with the names and details offered; C: is files/.
menu3=(--stdin "$work/keys3" --cwd-a files --before-a "cp blank.mgt m3.mgt" -a "$bin ../m3.mgt"
       --before-b "cp blankfat.img put.img" -b "mcopy -i put.img $files ::/")
# A folder is emptied a moment before: one read within a clock step of a
# change is read once more.
ten_in() { # DIR
  echo "rm -f $1/f??.bin $1/F??.BIN && sleep 0.05"
}

# JOBS (default all) names the lines to run: menu2 get menu3 put pack
# format basic menu2ten ten menu3nosync putnosync.
echo "$pairs pairs each: medians (tarnwick, peer), median pair ratio (least-greatest):"
for job in ${JOBS:-menu2 get menu3 put pack format basic menu2ten ten menu3nosync putnosync}; do
  case $job in
    menu2)
      compare "menu 2 headless, 80 files / mcopy" --stdin "$work/keys2" --cwd-a m2 \
        --before-a "rm -f m2/*" -a "$bin ../plusd.mgt" --before-b "rm -f out/*" -b "mcopy -i fat.img ::* out/"
      ;;
    get)
      compare "menu 2's job: get 80 files / mcopy" --before-a "rm -f out/*" -a "$bin get plusd.mgt * -d out" \
        --before-b "rm -f out/*" -b "mcopy -i fat.img ::* out/"
      ;;
    menu3) compare "menu 3 headless, 80 files on a blank / mcopy" "${menu3[@]}" ;;
    put)
      compare "menu 3's job: put 80 files on a blank / mcopy" "${blank_put[@]}" -a "$bin put put.mgt $files" \
        -b "mcopy -i put.img $files ::/"
      ;;
    pack) compare "pack 80 files / tar cf" -a "$bin pack plusd.mgt out.pak * --force" -b "tar cf out.tar files" ;;
    format)
      compare "format / dd bs=512 conv=fsync" -a "$bin format format.mgt" \
        -b "dd if=/dev/zero of=dd.img bs=512 count=1600 conv=notrunc,fsync status=none"
      compare "format / dd bs=800K conv=fsync" -a "$bin format format.mgt" \
        -b "dd if=/dev/zero of=dd.img bs=819200 count=1 conv=notrunc,fsync status=none"
      ;;
    basic) compare "tokenise 38 KB (put .bas) / zmakebas" -a "$bin put basic.mgt prog.bas --force" -b "zmakebas -o prog.tap prog.bas" ;;
    menu2ten)
      compare "menu 2, 10 files into 20,000 / into empty" --stdin "$work/keys10" \
        --before-a "$(ten_in big)" --cwd-a big -a "$bin ../plusd.mgt" \
        --before-b "$(ten_in empty)" --cwd-b empty -b "$bin ../plusd.mgt"
      ;;
    ten)
      compare "get 10 files into 20,000 / into empty" --before-a "$(ten_in big)" -a "$bin get plusd.mgt $ten -d big" \
        --before-b "$(ten_in empty)" -b "$bin get plusd.mgt $ten -d empty"
      ;;
    menu3nosync) compare "menu 3 as above, fsync a no-op / mcopy" "${nosync[@]}" "${menu3[@]}" ;;
    putnosync)
      compare "put as above, fsync a no-op / mcopy" "${nosync[@]}" "${blank_put[@]}" -a "$bin put put.mgt $files" \
        -b "mcopy -i put.img $files ::/"
      ;;
    *) echo "no such job: $job" >&2; exit 2 ;;
  esac
done
