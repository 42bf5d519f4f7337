#!/usr/bin/env bash
# The real program in a real X window with real input: under Xvfb it starts
# on the demo city, xdotool clicks the title menu's "Explore the map" button
# where the menu draws it, drags the map with the right button and presses the
# landmark key 1; after each step the X screen is grabbed (xwd) and compared:
# the menu is gone after the click, the view moved after the drag, and the
# landmark panel (its mint return button) shows after the key; then, with X
# switched to the Greek layout, holding the W key still moves the map.
#
#   RealWindow.sh PROGRAM CHECKER WORKDIR      (run inside xvfb-run, screen 1280x720x24)
set -euo pipefail

PROGRAM=$1
CHECK=$2
WORK=$3
W=1280
H=720

for tool in xdotool xwd xwdtopnm setxkbmap; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "RealWindow: $tool is missing (Tools/install-deps.sh installs it)" >&2
    exit 1
  fi
done

rm -rf "$WORK"
mkdir -p "$WORK"
export VELMORA_USER_DIR="$WORK/User"

"$PROGRAM" -ResX=$W -ResY=$H -NoVSync -NoTraffic >"$WORK/program.log" 2>&1 &
PID=$!
cleanup() {
  if kill -0 "$PID" 2>/dev/null; then kill "$PID" 2>/dev/null || true; wait "$PID" 2>/dev/null || true; fi
}
trap cleanup EXIT

fail() {
  echo "RealWindow: $*" >&2
  echo "--- program log:" >&2
  tail -20 "$WORK/program.log" >&2 || true
  exit 1
}

grab() { xwd -root -silent | xwdtopnm >"$WORK/$1.ppm" 2>/dev/null; }
# True when awk finds the comparison of two numbers true.
holds() { awk -v a="$1" -v b="$3" "BEGIN { exit !(a $2 b) }"; }

WINDOW=$(timeout 60 xdotool search --sync --name "Velmora 3D" | head -1) || fail "no window appeared"
[ -n "$WINDOW" ] || fail "no window appeared"

# Where the title menu draws itself at this size: interface scale
# s = min(W / 1440, H / 900) = 0.8; the demo city offers all five activities,
# so the panel is 540s wide and (412 + 2 * 48)s high, centred; "Explore the map"
# is its first button, 146s below the panel's top, 40s high.
S=$(awk -v w=$W -v h=$H 'BEGIN { s = w / 1440; if (h / 900 < s) s = h / 900; if (s > 2.5) s = 2.5; if (s < 0.68) s = 0.68; print s }')
read -r PANEL_L PANEL_T PANEL_W PANEL_H EXPLORE_X EXPLORE_Y < <(awk -v w=$W -v h=$H -v s="$S" 'BEGIN {
  pw = 540 * s; ph = (412 + 96) * s; l = (w - pw) / 2; t = (h - ph) / 2;
  printf "%d %d %d %d %d %d\n", l, t, pw, ph, w / 2, t + 146 * s + 20 * s }')
# Inside the menu panel, left of its buttons: the panel's own dark colour.
STRIP="$((PANEL_L + 4)) $((PANEL_T + 24)) 14 $((PANEL_H - 48))"
PANEL_RGB="27 51 60"

# Wait for the first frames with the menu (the city takes a few seconds to load).
for _ in $(seq 1 120); do
  grab menu
  if holds "$("$CHECK" near "$WORK/menu.ppm" $STRIP $PANEL_RGB 24)" ">" 0.8; then break; fi
  kill -0 "$PID" 2>/dev/null || fail "the program ended before it showed the menu"
  sleep 0.5
done
holds "$("$CHECK" near "$WORK/menu.ppm" $STRIP $PANEL_RGB 24)" ">" 0.8 || fail "the title menu never showed"

# Grabs the screen as NAME until CONDITION (a command over $WORK/NAME.ppm)
# holds, for at most 20 s: frames on a busy machine may be slow.
grab_until() {
  local name=$1
  shift
  for _ in $(seq 1 40); do
    grab "$name"
    if "$@"; then return 0; fi
    sleep 0.5
  done
  return 1
}
# The picture has settled: two grabs half a second apart are the same.
settled() {
  cp "$WORK/$1.ppm" "$WORK/$1-before.ppm"
  sleep 0.5
  grab "$1"
  holds "$("$CHECK" diff "$WORK/$1-before.ppm" "$WORK/$1.ppm" 0 0 $W $H)" "<" 0.002
}
menu_gone() { holds "$("$CHECK" near "$WORK/explore.ppm" $STRIP $PANEL_RGB 24)" "<" 0.2; }

# 1. Explore the map.
xdotool mousemove $EXPLORE_X $EXPLORE_Y
sleep 0.5
xdotool click 1
grab_until explore menu_gone || true
grab_until explore settled explore || true
MENU_LEFT=$("$CHECK" near "$WORK/explore.ppm" $STRIP $PANEL_RGB 24)
MENU_CHANGE=$("$CHECK" diff "$WORK/menu.ppm" "$WORK/explore.ppm" $PANEL_L $PANEL_T $PANEL_W $PANEL_H)
echo "explore: menu panel colour left $MENU_LEFT, panel area changed $MENU_CHANGE"
holds "$MENU_LEFT" "<" 0.2 || fail "the menu is still shown after clicking Explore at ($EXPLORE_X, $EXPLORE_Y)"
holds "$MENU_CHANGE" ">" 0.5 || fail "the menu's area hardly changed after Explore"

# A still frame changes nothing: the baseline for the drag.
sleep 1
grab still
# The middle of the map, clear of the panels along the edges.
MIDDLE="$((W / 4)) $((H / 5)) $((W / 2)) $((H * 3 / 5))"
STILL=$("$CHECK" diff "$WORK/explore.ppm" "$WORK/still.ppm" $MIDDLE)

# 2. Drag the map with the right button.
xdotool mousemove $((W / 2)) $((H / 2)) mousedown 3
for i in $(seq 1 12); do
  xdotool mousemove $((W / 2 + i * 8)) $((H / 2 + i * 5))
  sleep 0.08
done
xdotool mouseup 3
sleep 0.5
grab drag
grab_until drag settled drag || true
DRAG=$("$CHECK" diff "$WORK/still.ppm" "$WORK/drag.ppm" $MIDDLE)
echo "drag: the middle of the map changed $DRAG (a still frame: $STILL)"
holds "$STILL" "<" 0.01 || fail "the map changes by itself ($STILL), so a drag cannot be seen"
holds "$DRAG" ">" 0.3 || fail "the view did not move with the drag"

# 3. Landmark key 1: the first landmark's panel at the top left, with its
# mint return button 153s..306s across and 114s..145s down.
RETURN="$(awk -v s="$S" 'BEGIN { printf "%d %d %d %d", 153 * s + 2, 114 * s + 2, 153 * s - 4, 31 * s - 4 }')"
MINT_RGB="172 242 224"
BEFORE=$("$CHECK" near "$WORK/drag.ppm" $RETURN $MINT_RGB 30)
xdotool key 1
panel_shown() { holds "$("$CHECK" near "$WORK/landmark.ppm" $RETURN $MINT_RGB 30)" ">" 0.5; }
grab_until landmark panel_shown || true
AFTER=$("$CHECK" near "$WORK/landmark.ppm" $RETURN $MINT_RGB 30)
echo "landmark key: return button colour $BEFORE before, $AFTER after"
holds "$BEFORE" "<" 0.1 || fail "the return button's place was already mint before the key"
holds "$AFTER" ">" 0.5 || fail "no landmark panel after the landmark key"

# 4. The Greek keyboard layout: W held on it (its key sends a Greek letter)
# still moves the map forward.
grab_until landmark settled landmark || true
setxkbmap -layout gr || fail "could not switch X to the Greek layout"
W_KEY=25 # the W key's place (evdev keycode), whatever the layout prints on it
xdotool keydown $W_KEY
sleep 1
xdotool keyup $W_KEY
setxkbmap -layout us
grab greek
grab_until greek settled greek || true
GREEK=$("$CHECK" diff "$WORK/landmark.ppm" "$WORK/greek.ppm" $MIDDLE)
echo "Greek W: the middle of the map changed $GREEK"
holds "$GREEK" ">" 0.3 || fail "W on the Greek layout did not move the map"

kill -0 "$PID" 2>/dev/null || fail "the program ended during the test"
echo "RealWindow: passed"
