#!/usr/bin/env bash
# Puts the browser version's site together: the page, the game's module and its first
# download, the pictures fetched after the start, the manifest with its icons and
# screenshots, and a service worker that keeps every file for offline play under a cache
# named by the files' own hash (a new build, a new cache). Every file that compresses is
# also written beside itself compressed, as NAME.br and NAME.gz, for a server to send as it is.
#
#   bash tools/web/make-site.sh GAME_BUILD_DIR SITE_DIR SCREENSHOTS_DIR
set -euo pipefail
game=${1:?usage: make-site.sh GAME_BUILD_DIR SITE_DIR SCREENSHOTS_DIR}
site=${2:?usage: make-site.sh GAME_BUILD_DIR SITE_DIR SCREENSHOTS_DIR}
screenshots=${3:?usage: make-site.sh GAME_BUILD_DIR SITE_DIR SCREENSHOTS_DIR}
here=$(cd "$(dirname "$0")" && pwd)
web=$here/../../web

mkdir -p "$site"
site=$(cd "$site" && pwd)
game=$(cd "$game" && pwd)
for f in tobrenna.js tobrenna.wasm tobrenna.data late-files.txt; do
  cp "$game/$f" "$site/$f"
done
rm -rf "$site/pictures"
mkdir -p "$site/pictures"
cut -d' ' -f1 "$game/late-files.txt" | (cd "$game" && xargs -r cp -t "$site/pictures")
cp "$web/index.html" "$web/shell.js" "$web/manifest.webmanifest" "$site/"
bash "$here/../icon/web-icons.sh" "$web" "$site"
# The screenshots the manifest shows in the install dialog, taken by the game itself
# at a phone's size (the native build's web-screenshots target).
mkdir -p "$site/screenshots"
cp "$screenshots"/*.png "$site/screenshots/"

bash "$here/make-sw.sh" "$site"
