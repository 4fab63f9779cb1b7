#!/usr/bin/env bash
# Installs the Debian packages the browser version needs: emscripten, what fetches and
# unpacks Debian source packages for its libraries, the content converters (WebP, Ogg
# Vorbis, font subsetting), and Chromium, Firefox ESR and WebKitGTK's WebDriver with a virtual
# display for the browser tests. Run by scripts/setup.sh;
# safe to run again: only what is missing is installed.
set -euo pipefail

packages=(emscripten binaryen dpkg-dev webp vorbis-tools fonttools python3-brotli chromium libstb-dev
          firefox-esr webkit2gtk-driver xvfb xauth)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing for the web version: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
