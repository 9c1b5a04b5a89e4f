#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when any
# is missing.
set -euo pipefail
packages=(g++ cmake make pkg-config libdsk4-dev libncurses-dev libgtest-dev googletest
          tmux libdsk-utils zmakebas fuse-emulator-utils strace gzip ccache
          libspectrum-dev libpng-dev zlib1g-dev mtools dosfstools dpkg-dev libfuse3-dev fuse3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
