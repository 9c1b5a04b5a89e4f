# Shared by the end-to-end scripts (sourced, not run): the program under
# test, a scratch directory, a tmux server of its own, and helpers to
# write image bytes and to watch and drive the screen.
#   e2e_start NAME BINARY   sets bin, dir (removed at exit) and sock
#   e2e_run COMMAND [COLUMNS ROWS]
#                           runs COMMAND in dir in a tmux pane (80x25)
set -euo pipefail

e2e_start() {
    bin=$(realpath "$2")
    dir=$(mktemp -d "/tmp/tarnwick-$1-XXXXXX")
    sock=tarnwick-$1-$$
    trap e2e_cleanup EXIT
}
e2e_cleanup() {
    tmux -L "$sock" kill-server 2>/dev/null || true
    rm -rf "$dir"
}
e2e_run() {
    tmux -L "$sock" new-session -d -x "${2:-80}" -y "${3:-25}" -s e2e "cd '$dir' && $1; sleep 30"
}
# Makes the pane COLUMNS x ROWS, as a terminal window being resized.
resize() { tmux -L "$sock" resize-window -t e2e -x "$1" -y "$2"; }
fail() {
    echo "FAIL: $*"
    exit 1
}
# Writes printf-formatted bytes into an image at a byte offset.
put() { # image, offset, printf format, arguments...
    local image=$1 offset=$2
    shift 2
    # shellcheck disable=SC2059
    printf "$@" | dd of="$image" bs=1 seek="$offset" conv=notrunc status=none
}
# Opentype files FILE01..FILEnn in entries 1..COUNT of a blank 800 KB image,
# one sector each (4/1, 4/2, ... in turn), each sound for the check.
numbered_files() { # image, count
    local n e b first
    truncate -s 819200 "$1"
    for n in $(seq 1 "$2"); do
        b=$((n - 1))
        e=$((b / 20 * 10240 + b / 2 % 10 * 512 + b % 2 * 256))
        first=$(printf '\\%03o\\%03o' $((4 + b / 10)) $((b % 10 + 1)))
        put "$1" "$e" "\\012FILE%02d    \\000\\001$first" "$n"
        put "$1" $((e + 15 + b / 8)) "$(printf '\\%03o' $((1 << (b % 8))))"
    done
}
screen() { tmux -L "$sock" capture-pane -p -t e2e; }
# One row of the pane (1-based), without trailing blanks.
row() { screen | sed -n "${1}p" | sed 's/ *$//'; }
keys() { tmux -L "$sock" send-keys -t e2e "$@"; }
# Waits until the screen shows the text (a fixed string), or fails.
wait_for() {
    local i
    for i in $(seq 1 200); do
        if screen | grep -qF -- "$1"; then
            return 0
        fi
        sleep 0.05
    done
    screen
    fail "the screen never showed: $1"
}
# The status row of a terminal of COLUMNS (80) with this text: the text,
# and "F1 help" at the right end.
status_row() { printf '%-*sF1 help' $((${2:-80} - 7)) "$1"; }
