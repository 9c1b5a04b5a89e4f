#!/usr/bin/env bash
# tarnwick ls and get against mdir and mcopy, on a +D disk and a FAT disk
# holding the same 80 files: paired runs, the one that goes first
# alternating from pair to pair, and the ratio of the total times.
#   bench/commands_vs_mtools.sh [TARNWICK] [PAIRS]
# (TARNWICK default build/tarnwick, PAIRS default 20; mtools comes with
# scripts/setup.sh.)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=$(realpath "${1:-$top/build/tarnwick}")
pairs=${2:-20}
. "$top/bench/common.sh"
need_tools mformat mcopy mdir
enter_scratch
# 80 files of 1 to 9 KB, so that both disks name them alike.
make_disks 8192 1024
[ "$("$bin" ls plusd.mgt | wc -l)" -eq 80 ] || { echo "tarnwick ls does not list 80 files" >&2; exit 1; }

# A directory for a copy is made empty before the clock starts.
fresh() { rm -rf "$1" && mkdir "$1"; }

ls_ours=0 ls_theirs=0 get_ours=0 get_theirs=0
for ((i = 0; i < pairs; i++)); do
  for side in $( ((i % 2)) && echo "theirs ours" || echo "ours theirs"); do
    if [ "$side" = ours ]; then
      ls_ours=$((ls_ours + $(elapsed "$bin" ls plusd.mgt)))
      fresh out
      get_ours=$((get_ours + $(elapsed "$bin" get plusd.mgt '*' -d out)))
    else
      ls_theirs=$((ls_theirs + $(elapsed mdir -i fat.img ::)))
      fresh out
      get_theirs=$((get_theirs + $(elapsed mcopy -i fat.img '::*' out/)))
    fi
  done
done

report() { # WHAT OURS THEIRS THEIR_NAME
  awk -v what="$1" -v ours="$2" -v theirs="$3" -v name="$4" -v n="$pairs" 'BEGIN {
    printf "%-28s tarnwick %7.2f ms, %-5s %7.2f ms a run; ratio tarnwick/%s %.2f\n",
           what, ours / n / 1e6, name, theirs / n / 1e6, name, ours / theirs }'
}
echo "$pairs pairs of runs, 80 files:"
report "ls / mdir" "$ls_ours" "$ls_theirs" mdir
report "get '*' -d DIR / mcopy" "$get_ours" "$get_theirs" mcopy
