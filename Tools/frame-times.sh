#!/usr/bin/env bash
# How smooth the map is: runs the whole-city, mill and quarter smoke scenarios
# in real time (no fixed step) headless on SDL's offscreen driver at 1280 x 720
# and prints their frame-time lines (overview, navigation, mill flights,
# Kelmiro flights: median and 95th percentile in milliseconds). Run it on a
# quiet machine: other work on the CPU shows up in the figures.
#
#   bash Tools/frame-times.sh            # builds first when the program is missing
#   VELMORA_PROGRAM=path/to/Velmora bash Tools/frame-times.sh
set -euo pipefail
cd "$(dirname "$0")/.."

program=${VELMORA_PROGRAM:-build/release/Velmora}
if [ ! -x "$program" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target Velmora
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-frame-times.XXXXXX")
trap 'rm -rf "$work"' EXIT

status=0
for scenario in VelmoraSmoke MillSmoke KelmiroSmoke; do
  log="$work/$scenario.log"
  rc=0
  VELMORA_USER_DIR="$work/$scenario" SDL_VIDEODRIVER=offscreen \
    "$program" "-$scenario" -ResX=1280 -ResY=720 -NoVSync >"$log" 2>&1 || rc=$?
  if [ "$scenario" = VelmoraSmoke ]; then
    grep -m1 '^LogTemp: Display: Rendering with' "$log" | sed 's/^LogTemp: Display: //' || true
  fi
  grep 'Velmora frame time' "$log" | sed 's/^LogTemp: Display: //' || true
  if [ "$rc" -ne 0 ] || grep -q 'Error' "$log"; then
    echo "frame-times: -$scenario failed (exit status $rc):" >&2
    grep 'Error' "$log" >&2 || true
    status=1
  fi
done
exit "$status"
