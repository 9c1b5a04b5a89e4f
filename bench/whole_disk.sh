#!/usr/bin/env bash
# Whole-disk jobs of tarnwick against the tools that do the same job on the
# same bytes, as whole processes in alternating pairs (the one that goes
# first changes from pair to pair), and the ratio of the medians:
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
# (TARNWICK default build/tarnwick, PAIRS default 15; mtools, zmakebas come
# with scripts/setup.sh; the work folder is made under $TMPDIR.)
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
nosync=$work/nosync.so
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
mkdir m2
# The menus with keys from a file, in a folder (C:).
menu_in() { # DIR IMAGE KEYS
  cd "$1" && "$bin" "$2" < "$3"
}
menu_in_nosync() { # DIR IMAGE KEYS
  cd "$1" && LD_PRELOAD=$nosync "$bin" "$2" < "$3"
}
put_nosync() { LD_PRELOAD=$nosync "$bin" put put.mgt files/*; }

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The jobs: a setting-up step that is not timed (a copy goes to an empty
# folder or a blank disk), then the timed command.
prepare() {
  case "$1" in
    put_ours | putnosync_ours) cp blank.mgt put.mgt ;;
    put_theirs | putnosync_theirs) cp blankfat.img put.img ;;
    ten_*) rm -f big/f??.bin empty/f??.bin ;;
    menu2_ours) rm -f m2/* ;;
    menu2_theirs | get_*) rm -f out/* ;;
    menu3_ours | menu3nosync_ours) cp blank.mgt m3.mgt ;;
    menu3_theirs | menu3nosync_theirs) cp blankfat.img put.img ;;
    # The folder as it is found, not changed the moment before: a folder
    # read within a clock step of a change is read once more.
    menu2ten_*) rm -f big/F??.BIN empty/F??.BIN && sleep 0.05 ;;
    *) ;;
  esac
}
run() {
  case "$1" in
    get_ours) elapsed "$bin" get plusd.mgt '*' -d out ;;
    get_theirs) elapsed mcopy -i fat.img '::*' out/ ;;
    put_ours) elapsed "$bin" put put.mgt files/* ;;
    put_theirs | putnosync_theirs) elapsed mcopy -i put.img files/* ::/ ;;
    putnosync_ours) elapsed put_nosync ;;
    pack_ours) elapsed "$bin" pack plusd.mgt out.pak '*' --force ;;
    pack_theirs) elapsed tar cf out.tar files ;;
    format_ours) elapsed "$bin" format format.mgt ;;
    format_theirs) elapsed dd if=/dev/zero of=dd.img bs=512 count=1600 conv=notrunc,fsync status=none ;;
    format_whole) elapsed dd if=/dev/zero of=dd.img bs=819200 count=1 conv=notrunc,fsync status=none ;;
    basic_ours) elapsed "$bin" put basic.mgt prog.bas --force ;;
    basic_theirs) elapsed zmakebas -o prog.tap prog.bas ;;
    ten_ours) elapsed "$bin" get plusd.mgt $ten -d big ;;
    ten_theirs) elapsed "$bin" get plusd.mgt $ten -d empty ;;
    menu2_ours) elapsed menu_in m2 ../plusd.mgt ../keys2 ;;
    menu2_theirs) elapsed mcopy -i fat.img '::*' out/ ;;
    menu3_ours) elapsed menu_in files ../m3.mgt ../keys3 ;;
    menu3_theirs | menu3nosync_theirs) elapsed mcopy -i put.img files/* ::/ ;;
    menu3nosync_ours) elapsed menu_in_nosync files ../m3.mgt ../keys3 ;;
    menu2ten_ours) elapsed menu_in big ../plusd.mgt ../keys10 ;;
    menu2ten_theirs) elapsed menu_in empty ../plusd.mgt ../keys10 ;;
  esac
}

# WHAT OURS THEIRS: PAIRS alternating pairs, the medians and their ratio.
compare() {
  local what=$1 ours=$2 theirs=$3 i side a=() b=()
  mkdir -p out
  for ((i = 0; i < pairs + 1; i++)); do
    for side in $( ((i % 2)) && echo "$theirs $ours" || echo "$ours $theirs"); do
      prepare "$side"
      t=$(run "$side")
      # The first pair warms the caches and is not counted.
      ((i == 0)) && continue
      if [ "$side" = "$ours" ]; then a+=("$t"); else b+=("$t"); fi
    done
  done
  local ma mb
  ma=$(printf '%s\n' "${a[@]}" | median)
  mb=$(printf '%s\n' "${b[@]}" | median)
  awk -v what="$what" -v a="$ma" -v b="$mb" 'BEGIN {
    printf "%-46s %8.2f ms %8.2f ms   ratio %.2f\n", what, a / 1e6, b / 1e6, a / b }'
}

# JOBS (default all) names the lines to run: menu2 get menu3 put pack
# format basic menu2ten ten menu3nosync putnosync.
echo "$pairs pairs each, medians (tarnwick, peer) and their ratio:"
for job in ${JOBS:-menu2 get menu3 put pack format basic menu2ten ten menu3nosync putnosync}; do
  case $job in
    menu2) compare "menu 2 headless, 80 files / mcopy" menu2_ours menu2_theirs ;;
    get) compare "menu 2's job: get 80 files / mcopy" get_ours get_theirs ;;
    menu3) compare "menu 3 headless, 80 files on a blank / mcopy" menu3_ours menu3_theirs ;;
    put) compare "menu 3's job: put 80 files on a blank / mcopy" put_ours put_theirs ;;
    pack) compare "pack 80 files / tar cf" pack_ours pack_theirs ;;
    format)
      compare "format / dd bs=512 conv=fsync" format_ours format_theirs
      compare "format / dd bs=800K conv=fsync" format_ours format_whole
      ;;
    basic) compare "tokenise 38 KB (put .bas) / zmakebas" basic_ours basic_theirs ;;
    menu2ten) compare "menu 2, 10 files into 20,000 / into empty" menu2ten_ours menu2ten_theirs ;;
    ten) compare "get 10 files into 20,000 / into empty" ten_ours ten_theirs ;;
    menu3nosync) compare "menu 3 as above, fsync a no-op / mcopy" menu3nosync_ours menu3nosync_theirs ;;
    putnosync) compare "put as above, fsync a no-op / mcopy" putnosync_ours putnosync_theirs ;;
    *) echo "no such job: $job" >&2; exit 2 ;;
  esac
done
