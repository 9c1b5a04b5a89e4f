#!/usr/bin/env bash
# Builds TARNWICK and runs it; arguments go to the program (default disk
# image: tarnwick.mgt in the current directory).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build" -DTARNWICK_TESTS=OFF >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target tarnwick >/dev/null
exec "$top/build/tarnwick" "$@"
