#!/usr/bin/env bash
# Builds TARNWICK and runs it; arguments go to the program (default disk
# image: tarnwick.mgt in the current directory). Each step is named on
# standard error as it starts, since the first build takes a while.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
step() { echo "tarnwick: $*" >&2; }
step "checking packages (installing any that are missing)..."
"$top/scripts/setup.sh"
step "configuring..."
cmake -S "$top" -B "$top/build" -DTARNWICK_TESTS=OFF >/dev/null
step "building..."
cmake --build "$top/build" -j"$(nproc)" --target tarnwick >/dev/null
if [ $# -eq 0 ]; then
  step "starting on tarnwick.mgt"
else
  step "starting: tarnwick $*"
fi
exec "$top/build/tarnwick" "$@"
