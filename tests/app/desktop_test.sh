#!/usr/bin/env bash
# The tray program on a real desktop of its own (desktop_session.sh: 1280x900, openbox, trayer,
# dunst), driven as an operator would, with xdotool:
#   - a cycle that cannot run opens its "Aviso" box and sends one notification to dunst;
#   - with that box open the tray menu opens; a left click shows the log window, the box stays
#     in front of it; the menu opens over the log too, its first "Sair" closes the log, the second
#     ends the program;
#   - at QT_SCALE_FACTOR=2 the window lies inside the screen and its On/Off button inside it.
#
#   desktop_test.sh <quorvel-integracao> <erp-sample>
# Exit status 77 (skipped) only when a desktop program is missing: scripts/setup installs them.
set -euo pipefail

program=$1
sample=$2

source "$(dirname "$0")/desktop_session.sh"
missing=($(missing_desktop_programs))
command -v isql-fb >/dev/null || missing+=(isql-fb)
if ((${#missing[@]} > 0)); then
  echo "SKIPPED: missing ${missing[*]} (scripts/setup installs them)"
  exit 77
fi
start_desktop

notifications() {
  echo $(($(dunstctl count displayed) + $(dunstctl count waiting) + $(dunstctl count history)))
}

# --- a program folder whose settings lack the service's address: each cycle stops at its check
folder=$work/programa/
make_folder_without_url "$folder" "$sample"

QUORVEL_DIR=$folder "$program" >"$work/program.out" 2>&1 &
pid=$!
started+=("$pid")

box=$(timeout 30 xdotool search --sync --onlyvisible --name '^Aviso$' | head -n 1) || fail "no Aviso box"
echo "ok: the Aviso box is open"
wait_for 10 test "$(notifications)" -ge 1 || fail "no notification reached dunst"
sleep 1
[[ $(notifications) == 1 ]] || fail "$(notifications) notifications in dunst, expected 1"
echo "ok: one notification in dunst"

# The icon is the program's window that trayer holds: its only small visible window.
icon=""
for id in $(xdotool search --onlyvisible --pid "$pid"); do
  read -r w h < <(xwininfo -id "$id" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
  if ((w <= 64 && h <= 64)); then icon=$id; fi
done
[[ -n $icon ]] || fail "no tray icon in trayer"

visible_windows() { xdotool search --onlyvisible --pid "$pid" | sort; }
# Right-clicks the icon and waits for a window more than before: the menu.
open_menu() {
  local before
  sleep 0.5  # the menu of a choice just made is unmapped first
  before=$(visible_windows | wc -l)
  xdotool mousemove --window "$icon" 8 8 click 3
  wait_for 5 sh -c "test \$(xdotool search --onlyvisible --pid $pid | wc -l) -gt $before" ||
    fail "no menu after a right-click on the icon ($1)"
  echo "ok: the menu opens $1"
}
choose_sair() {
  xdotool key Up Return  # from no item, Up selects the last one: "Sair"
}

open_menu "with the Aviso box open"
xdotool key Escape
sleep 0.5

xdotool mousemove --window "$icon" 8 8 click 1
log=$(timeout 10 xdotool search --sync --onlyvisible --name '^Quorvel: Integra' | head -n 1) ||
  fail "a left click on the icon did not show the log window"
sleep 0.5
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | tr -d ',' | tr ' ' '\n' | grep '^0x' |
  while read -r hex; do printf '%d\n' "$hex"; done)
box_at=$(grep -n "^$box\$" <<<"$stacking" | cut -d: -f1)
log_at=$(grep -n "^$log\$" <<<"$stacking" | cut -d: -f1)
[[ -n $box_at && -n $log_at && $box_at -gt $log_at ]] || fail "the Aviso box is not in front of the log"
echo "ok: the log window is shown, the box in front of it"

open_menu "with the log window open"
choose_sair
wait_for 5 sh -c "! xdotool search --onlyvisible --name '^Quorvel: Integra'" ||
  fail "the first Sair did not close the log window"
kill -0 "$pid" 2>/dev/null || fail "the first Sair ended the program"
echo "ok: the first Sair closes the log window"

open_menu "once more"
choose_sair
wait_for 10 sh -c "! kill -0 $pid 2>/dev/null" || fail "the second Sair did not end the program"
status=0
wait "$pid" || status=$?
[[ $status == 0 ]] || fail "the program ended with status $status"
echo "ok: the second Sair ends the program"

# --- scale 2 on 1280x900
QT_USE_NATIVE_WINDOWS=1 QT_SCALE_FACTOR=2 QUORVEL_DIR=$folder "$program" -show >"$work/program2.out" 2>&1 &
pid=$!
started+=("$pid")
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quorvel: Integra' | head -n 1) ||
  fail "the window did not open at scale 2"
sleep 1
read -r wx wy ww wh < <(xwininfo -id "$window" |
  awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2}
       END {print x, y, w, h}')
# The window manager's frame around it: left, right, top, bottom.
read -r fl fr ft fb < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
echo "window at scale 2: ${ww}x${wh} at ${wx},${wy}, frame ${fl} ${fr} ${ft} ${fb}"
((wx - fl >= 0 && wy - ft >= 0 && wx + ww + fr <= 1280 && wy + wh + fb <= 900)) ||
  fail "the window leaves the 1280x900 screen"
# Every widget is a window of its own here (QT_USE_NATIVE_WINDOWS): the progress line is the pair
# of sibling windows without children of their own, the caption and the narrower On/Off button.
read -r bx by bw bh < <(xwininfo -tree -id "$window" | awk '
  function indent(line) { return match(line, /[^ ]/) }
  /^ *0x[0-9a-f]+ / {
    n++; at[n] = indent($0); split($(NF-1), g, /[x+]/); w[n] = g[1]; h[n] = g[2]
    split($NF, a, "+"); x[n] = a[2]; y[n] = a[3]; next
  }
  /^ *[0-9]+ child(ren)?:/ { if (n > 0 && indent($0) > at[n]) kids[n] = 1; groups[n] = indent($0) }
  END {
    for (i = 1; i <= n; i++) {
      if (!(i in groups)) continue
      first = 0; second = 0
      for (j = i + 1; j <= n && at[j] >= groups[i]; j++)
        if (at[j] == groups[i]) { if (!first) first = j; else if (!second) second = j }
      if (first && second && !kids[first] && !kids[second]) {
        b = w[first] < w[second] ? first : second
        print x[b], y[b], w[b], h[b]; exit
      }
    }
  }')
[[ -n ${bw:-} ]] || fail "the On/Off button was not found in the window's tree"
echo "On/Off at scale 2: ${bw}x${bh} at ${bx},${by}"
((bx >= wx && by >= wy && bx + bw <= wx + ww && by + bh <= wy + wh)) || fail "the On/Off button leaves the window"
echo "ok: at scale 2 the window lies inside the screen and On/Off inside the window"
