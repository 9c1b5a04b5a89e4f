#!/usr/bin/env bash
# Costs that should stay flat as disks, folders and collections grow, as
# whole processes in alternating pairs (bench/paired_runs: the clock read
# around the processes alone), each line the two medians and the median
# of the pair ratios with their least and greatest:
#   put780   780 files onto a blank disk of 39 directory tracks / mcopy + sync
#   ls20k    ls of an image beside 20,000 files / beside none
#   ls1000   ls of 1,000 images one after another / mdir of as many
#   get1000  get of 1,000 images one after another / mcopy of as many
#   memory   peak memory of ls, get and put (/usr/bin/time), the median
#            of 5 runs, against mdir and mcopy
# (10 files into a folder of 20,000 against an empty one are whole_disk.sh's
# lines ten and menu2ten.)
#   [JOBS="put780 ls20k ..."] bench/flat_costs.sh [TARNWICK] [PAIRS]
# (TARNWICK default build/tarnwick, PAIRS default 11; build/paired_runs is
# built with the project; mtools comes with scripts/setup.sh; the work
# folder is made under $TMPDIR.)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=$(realpath "${1:-$top/build/tarnwick}")
pairs=${2:-11}
. "$top/bench/common.sh"
need_tools mformat mcopy mdir sync /usr/bin/time
enter_scratch

paired() { # WHAT ARGS...
  local what=$1
  shift
  printf '%-50s %s\n' "$what" "$("$runs" -n "$pairs" "$@")"
}

# 80 files on a +D disk and a FAT disk (make_disks), and 780 files of 100
# to 500 bytes (one sector each), a blank +D disk with 39
# directory tracks (780 entries) and a FAT disk whose root holds as many.
mkdir many
for i in $(seq -w 1 780); do head -c $(( (10#$i * 37) % 400 + 100 )) /dev/urandom > "many/f$i.bin"; done
make_disks 8192 1024
mformat -C -i blank780.img -f 1440 -r 49 ::

# An image alone in a folder and one beside 20,000 files (the 80-file disk
# of make_disks).
mkdir alone beside out
cp plusd.mgt alone/a.mgt
cp plusd.mgt beside/a.mgt
(cd beside && seq -f 'other%05g.dat' 1 20000 | xargs touch)

# 1,000 images in one folder, each with 3 files of its own names, and the
# same files on as many FAT images.
mkdir coll
for i in $(seq 0 999); do
  for k in a b c; do head -c $(( (i * 131 + 700) % 3000 + 200 )) /dev/urandom > "$k$i.bin"; done
  cp blank.mgt "coll/d$i.mgt"
  "$bin" put "coll/d$i.mgt" "a$i.bin" "b$i.bin" "c$i.bin" >/dev/null
  cp blankfat.img "coll/d$i.img"
  mcopy -i "coll/d$i.img" "a$i.bin" "b$i.bin" "c$i.bin" ::/
  rm "a$i.bin" "b$i.bin" "c$i.bin"
done

# Peak memory (KB) of a command, the median of 5 runs.
peak() {
  for i in 1 2 3 4 5; do
    rm -rf peak_out && mkdir peak_out
    cp blank.mgt peak.mgt
    cp blankfat.img peak.img
    /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1
  done | sort -n | sed -n 3p
}

echo "$pairs pairs each: medians (tarnwick, peer), median pair ratio (least-greatest)"
for job in ${JOBS:-put780 ls20k ls1000 get1000 memory}; do
  case $job in
    put780)
      paired "put 780 files, 39 dir tracks / mcopy + sync" \
        --before-a "cp blank.mgt p.mgt" -a "$bin put --dir-tracks 39 p.mgt $(echo many/*)" \
        --before-b "cp blank780.img p.img" -b "mcopy -i p.img $(echo many/*) ::/" -b "sync p.img"
      ;;
    ls20k) paired "ls beside 20,000 files / beside none" -a "$bin ls beside/a.mgt" -b "$bin ls alone/a.mgt" ;;
    ls1000) paired "ls of 1,000 images in turn / mdir" --loop 1000 -a "$bin ls coll/d{}.mgt" -b "mdir -i coll/d{}.img ::" ;;
    get1000)
      paired "get of 1,000 images in turn / mcopy" --loop 1000 \
        --before-a "rm -rf out && mkdir out" -a "$bin get coll/d{}.mgt * -d out" \
        --before-b "rm -rf out && mkdir out" -b "mcopy -i coll/d{}.img ::* out/"
      ;;
    memory)
      printf '%-50s %s KB / %s KB\n' "peak memory: ls / mdir" "$(peak "$bin" ls plusd.mgt)" "$(peak mdir -i fat.img ::)"
      printf '%-50s %s KB / %s KB\n' "peak memory: get 80 files / mcopy" \
        "$(peak "$bin" get plusd.mgt '*' -d peak_out)" "$(peak mcopy -i fat.img '::*' peak_out/)"
      printf '%-50s %s KB / %s KB\n' "peak memory: put 80 files / mcopy" \
        "$(peak "$bin" put peak.mgt files/*)" "$(peak mcopy -i peak.img files/* ::/)"
      ;;
    *) echo "no such job: $job" >&2; exit 2 ;;
  esac
done
