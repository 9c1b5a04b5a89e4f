#!/bin/bash
# The bash completion: commands, a command's options and their values,
# and the +D names inside the image (the erased ones for undelete), names
# with blanks quoted.
set -euo pipefail
bin=$(realpath "$1")
src=$(dirname "$(realpath "$0")")/../..
dir=$(mktemp -d /tmp/tarnwick-completion-XXXXXX)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir "$dir/bin"
ln -s "$bin" "$dir/bin/tarnwick"
export PATH="$dir/bin:$PATH"
cd "$dir"

tarnwick new g.mgt >/dev/null
printf 'a' >hello.bin
printf 'b' >help.bin
printf 'c' >game.bin
tarnwick put g.mgt hello.bin help.bin game.bin
tarnwick put g.mgt game.bin --name 'my game'
tarnwick rm g.mgt help.bin

# shellcheck source=/dev/null
source "$src/completion/tarnwick"
# The completions of the words given, the last one being completed.
complete_words() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _tarnwick
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}
expect() { # words..., '=>', expected
    local words=() got want
    while [[ $1 != '=>' ]]; do words+=("$1"); shift; done
    want=$2
    got=$(complete_words "${words[@]}")
    [[ "$got" == "$want" ]] || fail "'${words[*]}' completes to '$got', not '$want'"
}

expect tarnwick un '=>' 'undelete unpack '
expect tarnwick ls g.mgt he '=>' 'hello.bin '
expect tarnwick get g.mgt '' '=>' 'game.bin hello.bin my\ game '
expect tarnwick get g.mgt -d out h '=>' 'hello.bin '
expect tarnwick undelete g.mgt '' '=>' 'help.bin '
expect tarnwick undelete g.mgt old --as sn '=>' 'snap128 snap48 '
expect tarnwick get g.mgt x --as p '=>' 'png '
expect tarnwick ls g.mgt --type ra '=>' 'raw rawob rawoo '
expect tarnwick ls --j '=>' '--json '
expect tarnwick put g.mgt he '=>' 'hello.bin help.bin '
expect tarnwick pack g.mgt out.pak '' '=>' 'game.bin hello.bin my\ game '
echo ok
