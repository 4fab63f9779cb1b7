#!/usr/bin/env bash
# Draws the web version's icons from their art: web/icon.svg (the "any" icon, its card
# on a rounded square with the word) and web/icon-maskable.svg (drawn for masking: the
# background to the edges, the mark inside the safe circle), each at 192 and 512 pixels.
#
#   bash tools/icon/web-icons.sh WEB_DIR OUT_DIR
set -euo pipefail
web=${1:?usage: web-icons.sh WEB_DIR OUT_DIR}
out=${2:?usage: web-icons.sh WEB_DIR OUT_DIR}
mkdir -p "$out"
for art in icon icon-maskable; do
  for size in 192 512; do
    png=$out/$art-$size.png
    if [ ! -e "$png" ] || [ "$web/$art.svg" -nt "$png" ]; then
      rsvg-convert -w "$size" -h "$size" "$web/$art.svg" -o "$png"
    fi
  done
done
