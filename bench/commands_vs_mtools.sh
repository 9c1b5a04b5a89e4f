#!/usr/bin/env bash
# tarnwick ls and get against mdir and mcopy, on a +D disk and a FAT disk
# holding the same 80 files: paired runs (bench/paired_runs), the one that
# goes first alternating from pair to pair, the clock read around the
# processes alone; the medians and the median of the pair ratios with
# their least and greatest.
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

mkdir out
echo "$pairs pairs each, 80 files: medians (tarnwick, peer), median pair ratio (least-greatest)"
printf '%-28s %s\n' "ls / mdir" "$("$runs" -n "$pairs" -a "$bin ls plusd.mgt" -b "mdir -i fat.img ::")"
# The folder for a copy is emptied before the clock starts.
printf '%-28s %s\n' "get '*' -d DIR / mcopy" "$("$runs" -n "$pairs" --before-a "rm -f out/*" -a "$bin get plusd.mgt * -d out" \
  --before-b "rm -f out/*" -b "mcopy -i fat.img ::* out/")"
