#!/usr/bin/env bash
# Writes the site's service worker: the list of every file of the game with its size and
# hash (the worker keeps a new version only once every file is the one listed), under a
# cache named by the hash of those files, so that a site whose files changed gets a new
# cache and its players the new files. The game's large files are listed, and asked
# for by the page, with their version (?v= and the start of their SHA-256), written
# into the page's script here. Then every file that compresses is written beside
# itself as NAME.br and NAME.gz. Run on a finished site (make-site.sh does).
#
#   bash tools/web/make-sw.sh SITE_DIR
set -euo pipefail
site=${1:?usage: make-sw.sh SITE_DIR}
here=$(cd "$(dirname "$0")" && pwd)
template=$here/../../web/sw.js

cd "$site"
ver() { sha256sum "$1" | cut -c1-12; }
versions="{'tobrenna.js': '$(ver tobrenna.js)', 'tobrenna.wasm': '$(ver tobrenna.wasm)', 'tobrenna.data': '$(ver tobrenna.data)'}"
sed -i "s|^  var fileVersions = .*;\$|  var fileVersions = $versions;|" shell.js
grep -q "^  var fileVersions = {'tobrenna.js'" shell.js || { echo "make-sw: shell.js has no fileVersions line" >&2; exit 1; }

files=(./ shell.js "tobrenna.js?v=$(ver tobrenna.js)" "tobrenna.wasm?v=$(ver tobrenna.wasm)"
       "tobrenna.data?v=$(ver tobrenna.data)" manifest.webmanifest icon-192.png icon-512.png icon-maskable-192.png
       icon-maskable-512.png)
if [ -e late-files.txt ]; then
  while read -r name version; do
    [ -n "$name" ] && files+=("$name?v=$version")
  done <late-files.txt
fi
plain=()
for f in "${files[@]}"; do [ "$f" = ./ ] && plain+=(index.html) || plain+=("${f%%\?*}"); done
version=$(cat "${plain[@]}" "$template" | sha256sum | cut -c1-16)
list=""
for f in "${files[@]}"; do
  [ "$f" = ./ ] && list+="'./', " || list+="'./$f', "
done
# Each file's size and hash, for the worker to check what it is sent.
checks=""
for i in "${!files[@]}"; do
  f=${files[$i]}
  [ "$f" = ./ ] || f=./$f
  checks+="'$f': [$(stat -c %s "${plain[$i]}"), '$(sha256sum "${plain[$i]}" | cut -c1-64)'], "
done
sed -e "s|@VERSION@|$version|" -e "s|@FILES@|${list%, }|" -e "s|@CHECKS@|${checks%, }|" "$template" >sw.js
echo "$version" >version.txt

# Compressed beside each file that gains from it (not the pictures and icons, which are
# compressed already); a stale one is removed.
for f in index.html shell.js sw.js tobrenna.js tobrenna.wasm tobrenna.data manifest.webmanifest; do
  rm -f "$f.gz" "$f.br"
  gzip -9 -n -c "$f" >"$f.gz"
  node -e 'const z = require("zlib"), fs = require("fs");
           fs.writeFileSync(process.argv[2], z.brotliCompressSync(fs.readFileSync(process.argv[1]),
             {params: {[z.constants.BROTLI_PARAM_QUALITY]: 11}}));' "$f" "$f.br"
  touch -r "$f" "$f.gz" "$f.br"
done
