# What the benchmark scripts share: the tools they need, a scratch folder,
# 80 files on a +D disk and on a FAT disk, the check that both give the
# files back. Sourced, with $bin set; the timing is bench/paired_runs's.

# The pair timer, built beside the program.
runs=$(realpath "$(dirname "$bin")/paired_runs")

# Ends the script when one of the tools is not on the PATH.
need_tools() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/setup.sh installs it" >&2; exit 1; }
  done
}

# Works in a new folder, removed at the end.
enter_scratch() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cd "$work"
}

# 80 files under 8.3 names in files/, of BASE to BASE+SPAN-1 bytes, on a
# blank +D disk plusd.mgt and a FAT disk fat.img (blank.mgt and
# blankfat.img stay blank).
make_disks() { # SPAN BASE
  mkdir files
  for i in $(seq -w 1 80); do
    head -c $(( (10#$i * 1237) % $1 + $2 )) /dev/urandom > "files/f$i.bin"
  done
  "$bin" new blank.mgt
  cp blank.mgt plusd.mgt
  "$bin" put plusd.mgt files/* >/dev/null
  mformat -C -i blankfat.img -f 1440 ::
  cp blankfat.img fat.img
  mcopy -i fat.img files/* ::
  # Both copies must hold the files as they were.
  mkdir got_plusd got_fat
  "$bin" get plusd.mgt '*' -d got_plusd >/dev/null
  mcopy -i fat.img '::*' got_fat/
  for f in files/*; do
    name=$(basename "$f")
    cmp -s "$f" "got_plusd/$name" || { echo "tarnwick get: $name differs" >&2; exit 1; }
    cmp -s "$f" "got_fat/$name" || { echo "mcopy: $name differs" >&2; exit 1; }
  done
}
