#!/usr/bin/env bash
# The real program in a real terminal (tmux): the main menu is drawn, 9
# shows the drive settings, F2 asks on the bottom line, X leaves with exit
# status 0 and the terminal as it was.
set -euo pipefail
bin=$(realpath "$1")
command -v tmux >/dev/null || { echo "tmux missing: skipped"; exit 0; }

work=$(mktemp -d /tmp/tarnwick-e2e-XXXXXX)
sock="tarnwick-e2e-$$"
tm() { tmux -L "$sock" "$@"; }
cleanup() {
  tm kill-server 2>/dev/null || true
  # The pane's shell may still be closing its files.
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    rm -rf "$work" 2>/dev/null
    [ -e "$work" ] || break
    sleep 0.2
  done
  return 0
}
trap cleanup EXIT

screen() { tm capture-pane -p -t e2e; }
# Waits until the pane shows a line matching the pattern.
wait_for() {
  for _ in $(seq 1 100); do
    screen | grep -qE -- "$1" && return 0
    sleep 0.1
  done
  echo "FAIL: never saw: $1"; screen; exit 1
}
fail() { echo "FAIL: $1"; screen; exit 1; }

head -c 819200 /dev/zero > "$work/d.mgt"
tm new-session -d -s e2e -x 100 -y 30 "env -i PATH=/usr/bin:/bin TERM=screen HOME=$work HISTFILE= bash --norc --noprofile +o history"
tm send-keys -t e2e "cd '$work' && PS1='READY> '" Enter
wait_for '^READY>$'
tm send-keys -t e2e "stty -g > before; '$bin' d.mgt; echo \"STATUS=\$?\"; stty -g > after" Enter

wait_for '^ +TARNWICK$'
menu=$(screen)
for line in "1) Directory of +D/Disciple disc." "2) Copy +D/Disciple file(s) to C:" \
            "3) Copy file(s) from C: to +D/Disciple disc." "9) Disk drive settings." "X) Exit utility."; do
  grep -qxF -- "$line" <<<"$menu" || fail "menu line missing: $line"
done
[ "$(sed -n 1p <<<"$menu")" = "                                    TARNWICK" ] || fail "title not on row 1"
[ "$(sed -n 3p <<<"$menu")" = "1) Directory of +D/Disciple disc." ] || fail "menu not at row 3"

tm send-keys -t e2e 9
wait_for '^Select disk options:$'
grep -qxF "3) Change number of tracks per side (currently 80)." <<<"$(screen)" || fail "settings not shown"
tm send-keys -t e2e 3
wait_for 'currently 40\)\.$'
tm send-keys -t e2e x
wait_for '^X\) Exit utility\.$'

# F2: the question on the terminal's bottom line (row 30), in place of the
# status line; Escape cancels and the menu is as it was.
tm send-keys -t e2e F2
wait_for '^Disk image for drive A:'
[ "$(screen | sed -n 30p)" = "Disk image for drive A:" ] || fail "F2 question not on row 30"
tm send-keys -t e2e Escape
for _ in $(seq 1 50); do screen | grep -q 'Disk image for drive' || break; sleep 0.1; done
screen | grep -q 'Disk image for drive' && fail "F2 question not removed"

tm send-keys -t e2e X
wait_for '^STATUS='
screen | grep -qx 'STATUS=0' || fail "exit status not 0"
screen | grep -q 'TARNWICK' && fail "menu still on the screen after leaving"
for _ in $(seq 1 50); do [ -s "$work/after" ] && break; sleep 0.1; done
cmp -s "$work/before" "$work/after" || fail "terminal settings not restored"
cmp -s "$work/d.mgt" <(head -c 819200 /dev/zero) || fail "image changed"
echo "ok"
