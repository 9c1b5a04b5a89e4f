#!/bin/bash
# Installing: `cmake --install` puts the program, the man page and the bash
# completion under the prefix, the completion in bash-completion's
# directory; `cpack -G DEB` in the build folder makes a Debian package
# holding the same three, which runs.
set -euo pipefail
bin=$(realpath "$1")
build=$(dirname "$bin")
dir=$(mktemp -d /tmp/tarnwick-packaging-XXXXXX)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
[[ -f "$build/CPackConfig.cmake" ]] || fail "no CPack configuration in $build"

wanted=(bin/tarnwick share/man/man1/tarnwick.1 share/bash-completion/completions/tarnwick)
cmake --install "$build" --prefix "$dir/prefix" >/dev/null
for f in "${wanted[@]}"; do
    [[ -f "$dir/prefix/$f" ]] || fail "cmake --install left out $f"
done
grep -q "^\.SH MENU KEYS" "$dir/prefix/share/man/man1/tarnwick.1" || fail "the man page has no menu keys"
"$dir/prefix/bin/tarnwick" --version | grep -q '^tarnwick ' || fail "the installed program does not run"

command -v dpkg-deb >/dev/null || { echo "dpkg-deb missing: package not checked"; exit 0; }
(cd "$build" && cpack -G DEB -B "$dir/pack" >/dev/null) || fail "cpack -G DEB failed"
deb=$(ls "$dir"/pack/*.deb)
contents=$(dpkg-deb -c "$deb")
for f in "${wanted[@]}"; do
    grep -q " \./usr/$f\$" <<<"$contents" || fail "the package holds no /usr/$f"
done
[[ "$(dpkg-deb -f "$deb" Package)" == tarnwick ]] || fail "the package is not named tarnwick"
dpkg-deb -x "$deb" "$dir/root"
"$dir/root/usr/bin/tarnwick" --version | grep -q '^tarnwick ' || fail "the packaged program does not run"
echo ok
