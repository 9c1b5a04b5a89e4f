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
for tool in mformat mcopy mdir; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/setup.sh installs mtools" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# 80 files of 1 to 9 KB under 8.3 names, so that both disks name them alike.
mkdir files
for i in $(seq -w 1 80); do
  head -c $(( (10#$i * 1237) % 8192 + 1024 )) /dev/urandom > "files/f$i.bin"
done
"$bin" new plusd.mgt
"$bin" put plusd.mgt files/*
mformat -C -i fat.img -f 1440 ::
mcopy -i fat.img files/* ::

# Both copies must hold the files as they were.
mkdir got_plusd got_fat
"$bin" get plusd.mgt '*' -d got_plusd
mcopy -i fat.img '::*' got_fat/
for f in files/*; do
  name=$(basename "$f")
  cmp -s "$f" "got_plusd/$name" || { echo "tarnwick get: $name differs" >&2; exit 1; }
  cmp -s "$f" "got_fat/$name" || { echo "mcopy: $name differs" >&2; exit 1; }
done
[ "$("$bin" ls plusd.mgt | wc -l)" -eq 80 ] || { echo "tarnwick ls does not list 80 files" >&2; exit 1; }

# Nanoseconds that a command takes, its output thrown away; a directory
# for a copy is made empty before the clock starts.
elapsed() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $((end - start))
}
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
