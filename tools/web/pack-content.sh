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
cp "$built/pictures/CREDITS.txt" "$out/pictures/CREDITS.txt"

# Pictures: WebP at a quality that keeps the animals sharp on a phone's screen.
export out
find "$built/pictures" -maxdepth 1 -name '*.png' -print0 |
  xargs -0 -P "$jobs" -I{} bash -c '
    f={}; t="$out/pictures/$(basename "${f%.png}").webp"
    if [ ! -e "$t" ] || [ "$f" -nt "$t" ]; then cwebp -quiet -q 82 -m 6 -alpha_q 90 "$f" -o "$t"; fi'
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
  [ "$(basename "$f")" = music.wav ] && quality=1
  oggenc --quiet -q "$quality" -o "$t" "$f"
done

# Fonts: every character of the content's texts, and the printable ASCII and Latin-1
# ranges and common punctuation for texts the code writes (numbers, scores, messages).
chars=$out/fonts/characters.txt
cat "$src"/screens/*.json "$src/catalogue.json" "$built/pictures/CREDITS.txt" >"$chars"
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
