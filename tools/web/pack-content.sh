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

# Fonts: every character of the content's texts and of the texts the game's code writes
# (the credits' names among them), and the printable ASCII and Latin-1 ranges and common
# punctuation for what the code puts together (numbers, scores, messages).
chars=$out/fonts/characters.txt
texts=("$src"/screens/*.json "$src/catalogue.json")
for f in "$built"/pictures/*.json "$built"/pictures/*.txt; do [ -e "$f" ] && texts+=("$f"); done
code=$(cd "$(dirname "$0")/../.." && pwd)/src
while IFS= read -r -d '' f; do texts+=("$f"); done < <(find "$code" \( -name '*.cpp' -o -name '*.h' \) -print0)
python3 - "$chars" "${texts[@]}" <<'PY'
import json, re, sys
# Every string of the JSON files (escapes decoded), the text files as they are, and of
# the code the characters beyond ASCII, written out or as escapes (\u2013, \xe2\x80\x93).
found = set()
def walk(v):
    if isinstance(v, str): found.update(v)
    elif isinstance(v, dict):
        for k, x in v.items(): walk(k); walk(x)
    elif isinstance(v, list):
        for x in v: walk(x)
def code(text):
    found.update(c for c in text if ord(c) > 127)
    for m in re.finditer(r'\\u([0-9a-fA-F]{4})|\\U([0-9a-fA-F]{8})', text):
        found.add(chr(int(m.group(1) or m.group(2), 16)))
    for m in re.finditer(r'(?:\\x[0-9a-fA-F]{2})+', text):
        found.update(bytes.fromhex(m.group(0).replace('\\x', '')).decode('utf-8', 'ignore'))
for name in sys.argv[2:]:
    with open(name, encoding='utf-8') as f:
        text = f.read()
    if name.endswith('.json'): walk(json.loads(text))
    elif name.endswith(('.cpp', '.h')): code(text)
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
# A character of the game's texts that a desktop font draws, the cut font draws too
# (with fontTools, which pyftsubset runs on).
font_python=$(sed -n '1s/^#! *//p' "$(command -v pyftsubset)")
$font_python - "$chars" "$built/fonts" "$out/fonts" <<'PY'
import os, sys
from fontTools.ttLib import TTFont
chars, full_dir, cut_dir = sys.argv[1:]
wanted = set(open(chars, encoding='utf-8').read())
lost = []
for name in sorted(os.listdir(full_dir)):
    if not name.endswith('.ttf'): continue
    full = TTFont(os.path.join(full_dir, name)).getBestCmap()
    cut = TTFont(os.path.join(cut_dir, name)).getBestCmap()
    missing = sorted(c for c in wanted if ord(c) in full and ord(c) not in cut)
    if missing: lost.append(f'{name}: ' + ' '.join(f'{c} (U+{ord(c):04X})' for c in missing))
if lost:
    sys.exit('pack-content: the cut fonts lack characters the game writes:\n  ' + '\n  '.join(lost))
PY
rm -f "$chars"
cp "$built"/fonts/LICENSES/* "$out/fonts/LICENSES/"

# The pictures the page fetches after the start, in the background (all but the
# tutorial's, which is in the first download with the title's art, the fonts and the
# sounds), each with its version (the start of its SHA-256), one a line.
rm -f "$out/late-files.txt"
(cd "$out" && for f in pictures/[0-9][0-9][0-9].webp; do
  [ "$f" = pictures/001.webp ] && continue
  echo "$f $(sha256sum "$f" | cut -c1-12)"
done) >"$out/late-files.txt.new"
mv "$out/late-files.txt.new" "$out/late-files.txt"

# The list of every file at its size, which the game checks before it starts.
rm -f "$out/manifest.txt"
cmake -DCONTENT_DIR="$out" -P "$(dirname "$0")/../../cmake/write_content_manifest.cmake"
