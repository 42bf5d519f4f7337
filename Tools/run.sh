#!/usr/bin/env bash
# Installs what is missing, builds Velmora 3D (which also generates the demo
# city) and runs it. Extra arguments go to the program, e.g. -ResX=1280 -ResY=720.
set -euo pipefail
cd "$(dirname "$0")/.."
bash Tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
if [ ! -x build/release/Velmora ]; then
  echo "run: the program is not built yet; built what exists." >&2
  exit 0
fi
exec build/release/Velmora "$@"
