#!/usr/bin/env bash
# Builds TARNWICK and runs every test: once in a plain build and once
# built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
for kind in plain sanitize; do
  dir="$top/build-test-$kind"
  flag=OFF
  [ "$kind" = sanitize ] && flag=ON
  cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_SANITIZE=$flag >/dev/null
  cmake --build "$dir" -j"$jobs"
  (cd "$dir" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
     ctest --output-on-failure -j"$jobs")
done
