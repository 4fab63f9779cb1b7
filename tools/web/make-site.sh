#!/usr/bin/env bash
# Puts the browser version's site together: the page, the game's module and data,
# the manifest with its icons, and a service worker that keeps every file for
# offline play under a cache named by the files' own hash (a new build, a new cache).
#
#   bash tools/web/make-site.sh GAME_BUILD_DIR SITE_DIR
set -euo pipefail
game=${1:?usage: make-site.sh GAME_BUILD_DIR SITE_DIR}
site=${2:?usage: make-site.sh GAME_BUILD_DIR SITE_DIR}
here=$(cd "$(dirname "$0")" && pwd)
web=$here/../../web

mkdir -p "$site"
for f in tobrenna.js tobrenna.wasm tobrenna.data; do
  cp "$game/$f" "$site/$f"
done
cp "$web/index.html" "$web/shell.js" "$web/manifest.webmanifest" "$site/"
for size in 192 512; do
  if [ ! -e "$site/icon-$size.png" ] || [ "$web/icon.svg" -nt "$site/icon-$size.png" ]; then
    rsvg-convert -w "$size" -h "$size" "$web/icon.svg" -o "$site/icon-$size.png"
  fi
done

bash "$here/make-sw.sh" "$site"
