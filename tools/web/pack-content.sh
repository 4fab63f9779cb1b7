#!/usr/bin/env bash
# Makes the browser's content folder from the game's content: the screens and the
# catalogue as they are, the pictures as WebP, the sounds as Ogg Vorbis, and the fonts
# cut down to the characters the game's texts use (with their licences).
#
#   bash tools/web/pack-content.sh SOURCE_CONTENT BUILT_CONTENT OUT
#
# SOURCE_CONTENT is the repository's content/ folder, BUILT_CONTENT the native build's
# content folder (pictures, sounds, fonts). Files already converted and newer than
# their source are kept, so a second run only redoes what changed.
set -euo pipefail

src=${1:?usage: pack-content.sh SOURCE_CONTENT BUILT_CONTENT OUT}
built=${2:?usage: pack-content.sh SOURCE_CONTENT BUILT_CONTENT OUT}
out=${3:?usage: pack-content.sh SOURCE_CONTENT BUILT_CONTENT OUT}
jobs=${JOBS:-3}

for tool in cwebp oggenc pyftsubset; do
  command -v "$tool" >/dev/null || { echo "pack-content: $tool is missing (bash scripts/web-setup.sh)" >&2; exit 1; }
done
for d in "$built/pictures" "$built/sounds" "$built/fonts"; do
  [ -d "$d" ] || { echo "pack-content: $d is missing: build the game's content first" >&2; exit 1; }
done

mkdir -p "$out/screens" "$out/pictures" "$out/sounds" "$out/fonts/LICENSES"
newer() { [ ! -e "$2" ] || [ "$1" -nt "$2" ]; }  # newer SOURCE TARGET: the target needs making

# Screens and catalogue: data the game reads as it is.
rm -f "$out"/screens/*.json
cp "$src"/screens/*.json "$out/screens/"
cp "$src/catalogue.json" "$out/catalogue.json"
# The picture credits (and whatever else the picture build writes beside the pictures).
find "$built/pictures" -maxdepth 1 -type f ! -name '*.png' -exec cp {} "$out/pictures/" \;

# Pictures: WebP, 480 px (the picture box is about that many pixels on a phone's screen),
# at a quality that keeps the animals' outlines clean; the whole site stays under 5 MB.
export out picture_settings
# Pictures made with other settings are made again.
picture_settings="cwebp -q 66 -m 6 -alpha_q 30 -resize 480 480"
if [ "$(cat "$out.picture-settings" 2>/dev/null)" != "$picture_settings" ]; then
  rm -f "$out"/pictures/*.webp
  echo "$picture_settings" >"$out.picture-settings"
fi
find "$built/pictures" -maxdepth 1 -name '*.png' -print0 |
  xargs -0 -P "$jobs" -I{} bash -c '
    f={}; t="$out/pictures/$(basename "${f%.png}").webp"
    if [ ! -e "$t" ] || [ "$f" -nt "$t" ]; then $picture_settings -quiet "$f" -o "$t"; fi'
# A picture that left the set leaves the web content too.
for t in "$out"/pictures/*.webp; do
  [ -e "$t" ] || continue
  [ -e "$built/pictures/$(basename "${t%.webp}").png" ] || rm -f "$t"
done

# Sounds: Ogg Vorbis; the long music takes a lower quality than the short cues.
for f in "$built"/sounds/*.wav; do
  t="$out/sounds/$(basename "${f%.wav}").ogg"
  newer "$f" "$t" || continue
  quality=4
  [ "$(basename "$f")" = music.wav ] && quality=0
  oggenc --quiet -q "$quality" -o "$t" "$f"
done

# Fonts: every character of the content's texts, and the printable ASCII and Latin-1
# ranges and common punctuation for texts the code writes (numbers, scores, messages).
chars=$out/fonts/characters.txt
texts=("$src"/screens/*.json "$src/catalogue.json")
for f in "$built"/pictures/*.json "$built"/pictures/*.txt; do [ -e "$f" ] && texts+=("$f"); done
python3 - "$chars" "${texts[@]}" <<'PY'
import json, sys
# Every string of the JSON files (escapes decoded) and the text files as they are.
found = set()
def walk(v):
    if isinstance(v, str): found.update(v)
    elif isinstance(v, dict):
        for k, x in v.items(): walk(k); walk(x)
    elif isinstance(v, list):
        for x in v: walk(x)
for name in sys.argv[2:]:
    with open(name, encoding='utf-8') as f:
        text = f.read()
    if name.endswith('.json'): walk(json.loads(text))
    else: found.update(text)
with open(sys.argv[1], 'w', encoding='utf-8') as f:
    f.write(''.join(sorted(c for c in found if c.isprintable())))
PY
for f in "$built"/fonts/*.ttf; do
  t="$out/fonts/$(basename "$f")"
  newer "$f" "$t" || newer "$chars" "$t" || continue
  pyftsubset "$f" --output-file="$t" --text-file="$chars" \
    --unicodes='U+0020-007E,U+00A0-00FF,U+2010-2027,U+2030-203A,U+20AC,U+2190-2193,U+2605-2606' \
    --layout-features='kern,liga' --no-hinting --desubroutinize
done
rm -f "$chars"
cp "$built"/fonts/LICENSES/* "$out/fonts/LICENSES/"

# The list of every file at its size, which the game checks before it starts.
rm -f "$out/manifest.txt"
cmake -DCONTENT_DIR="$out" -P "$(dirname "$0")/../../cmake/write_content_manifest.cmake"
