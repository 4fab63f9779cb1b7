#!/usr/bin/env bash
# Writes the site's service worker: the list of every file of the game, under a cache
# named by the hash of those files, so that a site whose files changed gets a new
# cache and its players the new files. Run on a finished site (make-site.sh does).
#
#   bash tools/web/make-sw.sh SITE_DIR
set -euo pipefail
site=${1:?usage: make-sw.sh SITE_DIR}
here=$(cd "$(dirname "$0")" && pwd)
template=$here/../../web/sw.js

files=(index.html shell.js tobrenna.js tobrenna.wasm tobrenna.data manifest.webmanifest icon-192.png icon-512.png)
version=$(cd "$site" && cat "${files[@]}" "$template" | sha256sum | cut -c1-16)
list=$(printf "'./%s', " "${files[@]}")
list="'./', ${list%, }"
sed -e "s|@VERSION@|$version|" -e "s|@FILES@|$list|" "$template" >"$site/sw.js"
echo "$version" >"$site/version.txt"
