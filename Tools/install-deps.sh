#!/usr/bin/env bash
# Installs the Debian packages Velmora 3D needs to build, run and test.
# Only what is missing is installed. Runs apt-get as root, through sudo otherwise.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  libsdl2-dev libepoxy-dev libfreetype-dev libpng-dev libdeflate-dev rapidjson-dev libmeshoptimizer-dev
  fonts-roboto-unhinted fonts-dejavu-core
  libgl1-mesa-dri libegl-mesa0 libegl1 libgl1 libgles2 libglx-mesa0 libgbm1
  xvfb xauth xdotool x11-apps x11-xkb-utils netpbm
  xdg-utils
  libgtest-dev libgmock-dev libbenchmark-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "install-deps: these packages are missing and I am neither root nor have sudo:" >&2
  echo "  ${missing[*]}" >&2
  echo "install-deps: ask an administrator to run: apt-get install ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
