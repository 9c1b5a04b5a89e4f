#!/usr/bin/env bash
# check of a full directory against fsck.vfat -n of a FAT image holding
# the same files, as whole processes in alternating pairs (bench/paired_runs):
# 780 files of 20 to 919 bytes, on a +D disk of 39 directory tracks (every
# entry in use) and on an 800 KB FAT image of one sector a cluster whose
# root takes 800 entries.
#   bench/check_vs_fsck.sh [TARNWICK] [PAIRS]
# (TARNWICK default build/tarnwick, PAIRS default 31; mtools and dosfstools
# come with scripts/setup.sh; the work folder is made under $TMPDIR.)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=$(realpath "${1:-$top/build/tarnwick}")
pairs=${2:-31}
. "$top/bench/common.sh"
PATH=$PATH:/usr/sbin:/sbin
need_tools mkfs.vfat fsck.vfat mcopy
enter_scratch

mkdir files
for i in $(seq -w 1 780); do head -c $(( (10#$i * 389) % 900 + 20 )) /dev/urandom > "files/f$i.bin"; done
"$bin" new full.mgt
"$bin" put --dir-tracks 39 full.mgt files/* >/dev/null
mkfs.vfat -C -s 1 -r 800 fat.img 800 >/dev/null
mcopy -i fat.img files/* ::
# Both must find every file sound before they are timed.
[[ $("$bin" check --dir-tracks 39 full.mgt) == "780 files checked, 0 damaged" ]] || { echo "check found damage" >&2; exit 1; }
fsck.vfat -n fat.img >/dev/null || { echo "fsck.vfat found damage" >&2; exit 1; }

echo "$pairs pairs: medians (tarnwick, peer), median pair ratio (least-greatest)"
printf '%-50s %s\n' "check 780 files, 39 dir tracks / fsck.vfat -n" \
  "$("$runs" -n "$pairs" -a "$bin check --dir-tracks 39 full.mgt" -b "$(command -v fsck.vfat) -n fat.img")"
