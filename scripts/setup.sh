#!/usr/bin/env bash
# Installs what building, playing and testing Tobrenna needs, from Debian's packages
# (the npm packages of the picture set are installed by the build itself).
# Safe to run again: only what is missing is installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libespeak-ng-dev
  nlohmann-json3-dev libstb-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdg-utils
  desktop-file-utils appstream file lintian
  librsvg2-bin fonts-comfortaa fonts-lato
  openclipart-svg pysiogame tuxpaint-stamps-default
)
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The browser version's own packages.
bash "$(dirname "$0")/web-setup.sh"
