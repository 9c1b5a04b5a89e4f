#!/bin/bash
# Builds the fuzz targets with clang, libFuzzer, ASan and UBSan into
# fuzz/build/ (not part of the CMake build or of the tests):
#   fuzz/build.sh            all targets (one per fuzz/*.cpp) and the seeds
#   fuzz/build.sh NAME...    only these
# Run one, for instance:
#   fuzz/build/snapshot_import -max_total_time=300 -timeout=5 -rss_limit_mb=2048 \
#     fuzz/corpus/snapshot_import fuzz/seeds/snapshot_import
# The targets link the core library alone (the disk context, the formats,
# the operations and the platform's back ends): no front end, no console,
# no terminal library. JOBS compilers run at once (2 unless set).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=$top/fuzz/build
mkdir -p "$out/obj"
CXX=${CXX:-clang++}
FLAGS="-std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined"
FLAGS="$FLAGS -Wall -Wextra -Wconversion -Wno-sign-conversion -Wshadow -I$top/src -I$top/fuzz $(pkg-config --cflags libspectrum libpng)"
# The tape reader opens libspectrum by its soname, as the CMake build
# does; linking it as well changes nothing for the fuzzer.
soname=$(LC_ALL=C readelf -d "$(pkg-config --variable=libdir libspectrum)/libspectrum.so" |
  sed -n 's/.*Library soname: \[\(.*\)\].*/\1/p')
[[ -n $soname ]] || { echo "libspectrum.so names no SONAME" >&2; exit 1; }
FLAGS="$FLAGS -DTARNWICK_LIBSPECTRUM_SONAME=\"$soname\""
LIBS="-ldsk $(pkg-config --libs libspectrum libpng) -ldl"
export CXX FLAGS

# The core's sources, compiled with coverage for the fuzzer; everything is
# rebuilt when a source or header is newer than the library.
core_dirs=("$top/src/core" "$top/src/formats" "$top/src/ops" "$top/src/platform")
lib=$out/libtarnwick_core_fuzz.a
if [[ ! -e $lib || -n $(find "${core_dirs[@]}" -newer "$lib" -print -quit) ]]; then
  rm -f "$out"/obj/*.o "$lib"
  find "${core_dirs[@]}" -name '*.cpp' | sort |
    xargs -P "${JOBS:-2}" -I{} sh -c 'o="$1/obj/$(echo "${2#$3/src/}" | tr / _).o"; $CXX $FLAGS -fsanitize=fuzzer-no-link -c "$2" -o "$o"' \
      sh "$out" {} "$top"
  ar rcs "$lib" "$out"/obj/*.o
fi

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for f in "$top"/fuzz/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
  # The starting inputs, made with the snapshot tests' file builders.
  $CXX $FLAGS -I"$top/tests" "$top/fuzz/seeds/make_seeds.cpp" "$top/tests/support/snapshot_fixture.cpp" "$lib" \
    $LIBS -o "$out/make_seeds"
  ASAN_OPTIONS=detect_leaks=0 "$out/make_seeds" "$top/fuzz/seeds" "$top"
fi
for t in "${targets[@]}"; do
  $CXX $FLAGS -fsanitize=fuzzer "$top/fuzz/$t.cpp" "$lib" $LIBS -o "$out/$t"
  echo "built $out/$t"
done
