#!/usr/bin/env bash
# The installed game, as a player's machine gets it:
#   install_checks.sh BUILD_DIR SCRATCH_DIR ICON_CHECK
# installs into a scratch prefix with DESTDIR, validates the desktop entry and the
# AppStream metadata, plays the installed game headless from another folder while
# the build's own content folder is hidden, checks that a missing or damaged content
# file stops it with a message naming the file, that --help and the manual page
# agree, lists the Debian packages' files and runs Debian's own checks (lintian) on
# them: any error or warning fails. The web version's icons are drawn as its site gets them
# and checked by their pixels (the maskable one's mark inside the safe circle).
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$2
icon_check=$3
app=games.tobrenna.tobrenna
prefix=/opt/tobrenna-check
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check_has() { # file description pattern
  grep -q -- "$3" "$1" || fail "$2: no \"$3\" in $(cat "$1")"
}

# A run stopped while the build's content folder was moved away puts it back first.
hidden=$build/content.hidden-by-install-checks
if [ -d "$hidden" ] && [ ! -e "$build/content" ]; then mv "$hidden" "$build/content"; fi

rm -rf "$scratch"
mkdir -p "$scratch"
root=$scratch/root
DESTDIR=$root cmake --install "$build" --prefix "$prefix" > "$scratch/install.log"
installed=$root$prefix
# games/ unless the build chose otherwise (its package is then not a Debian game's).
bindir=$(sed -n 's/^CMAKE_INSTALL_BINDIR:PATH=//p' "$build/CMakeCache.txt")
game=$installed/$bindir/tobrenna

# The standard layout.
for f in "$bindir/tobrenna" share/tobrenna/manifest.txt share/tobrenna/catalogue.json share/tobrenna/screens/game.json \
         share/tobrenna/pictures/001.png share/tobrenna/pictures/CREDITS.txt share/tobrenna/sounds/winds.wav \
         share/tobrenna/fonts/body.ttf share/applications/$app.desktop share/metainfo/$app.metainfo.xml \
         share/icons/hicolor/scalable/apps/$app.svg share/man/man6/tobrenna.6.gz share/doc/tobrenna/copyright \
         share/doc/tobrenna/changelog.gz share/doc/tobrenna/screenshots/title.png; do
  [ -s "$installed/$f" ] || fail "the install has no $f"
done
# The fonts are links to the system's (Debian's font packages), listed as such.
for font in display.ttf body.ttf body-bold.ttf; do
  link=$installed/share/tobrenna/fonts/$font
  case "$(readlink "$link")" in
    /usr/share/fonts/truetype/*.ttf) ;;
    *) fail "share/tobrenna/fonts/$font is not a link to a system font: $(ls -l "$link" 2>&1)" ;;
  esac
  check_has "$installed/share/tobrenna/manifest.txt" "the installed manifest" "^- fonts/$font\$"
done
zcat "$installed/share/doc/tobrenna/changelog.gz" | head -1 > "$scratch/changelog.top"
check_has "$scratch/changelog.top" "the changelog's newest entry" \
  "^tobrenna ($(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")) "
for size in 16 24 32 48 64 128 256 512; do
  png=$installed/share/icons/hicolor/${size}x${size}/apps/$app.png
  if [ ! -s "$png" ]; then fail "no ${size}x${size} icon"; continue; fi
  # PNG header: width and height as big-endian numbers at bytes 16 and 20.
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w $h" = "$size $size" ] || fail "the ${size}x${size} icon is ${w}x${h}"
done

desktop-file-validate "$installed/share/applications/$app.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$installed/share/metainfo/$app.metainfo.xml" > "$scratch/appstream.log" 2>&1 ||
  fail "appstreamcli validate: $(cat "$scratch/appstream.log")"
grep -q '^[EWP]:' "$scratch/appstream.log" && fail "appstreamcli validate --pedantic: $(cat "$scratch/appstream.log")"

# No folder of the source tree or of the build is written into the game (the debug
# information aside; a sanitizer build keeps source names for its reports).
if ! grep -q '^TOBRENNA_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
  objcopy --strip-debug "$game" "$scratch/tobrenna-without-debug"
  for dir in "$source" "$build"; do
    if grep -qaF -- "$dir" "$scratch/tobrenna-without-debug"; then
      fail "the game holds the path $dir: $(strings "$scratch/tobrenna-without-debug" | grep -F -- "$dir" | head -3)"
    fi
  done
fi

# Played from elsewhere, with the build's content folder out of the way.
restore() { if [ -d "$hidden" ]; then rm -rf "$build/content"; mv "$hidden" "$build/content"; fi; }
trap restore EXIT
trap 'exit 1' INT TERM
mv "$build/content" "$hidden"
cat > "$scratch/first.txt" <<'SCRIPT'
advance 700
tap Titlescreen.play_btn
advance 3700
tap PRELOADER.closeAd
get gamelevel
screenshot first.png
SCRIPT
player=$scratch/player
mkdir -p "$player"
(cd "$player" && env -u TOBRENNA_CONTENT_DIR "$game" --headless --render --seed 3 \
   --script "$scratch/first.txt" --data-dir "$scratch/progress") > "$scratch/first.out" 2>&1 ||
  fail "the installed game did not play its script: $(cat "$scratch/first.out")"
grep -q '"type":"error"' "$scratch/first.out" && fail "the script gave errors: $(grep error "$scratch/first.out")"
check_has "$scratch/first.out" "the installed game's answer" '"name":"gamelevel","value":0'
[ -s "$player/first.png" ] || fail "the installed game drew no screenshot"
"$game" --version > "$scratch/version.out"
check_has "$scratch/version.out" "--version" "^tobrenna $(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
restore
trap - EXIT

# A missing or damaged content file stops the installed game and is named.
run_broken() { # expected-words...
  local status=0
  (cd "$player" && env -u TOBRENNA_CONTENT_DIR "$game" --headless --script "$scratch/first.txt" \
     --data-dir "$scratch/progress") > "$scratch/broken.out" 2>&1 || status=$?
  [ "$status" -eq 1 ] || fail "a broken content folder gave status $status: $(cat "$scratch/broken.out")"
  for word in "$@"; do check_has "$scratch/broken.out" "the broken content's message" "$word"; done
}
head -c 100 "$installed/share/tobrenna/sounds/winds.wav" > "$scratch/short.wav"
cp "$scratch/short.wav" "$installed/share/tobrenna/sounds/winds.wav"
run_broken "share/tobrenna/sounds/winds.wav is damaged"
rm "$installed/share/tobrenna/sounds/winds.wav"
run_broken "share/tobrenna/sounds/winds.wav is missing"
rm -r "$installed/share/tobrenna"
run_broken "no content folder found" "share/tobrenna"

# --help lists every option once, and the manual page describes each of them.
"$game" --help > "$scratch/help.out"
grep -oE '^  -[-a-z]+(, -[-a-z]+)*' "$scratch/help.out" | tr ',' '\n' | tr -d ' ' | sort > "$scratch/options"
[ -s "$scratch/options" ] || fail "--help lists no options"
dups=$(uniq -d "$scratch/options")
[ -z "$dups" ] || fail "--help lists these options more than once: $dups"
zcat "$installed/share/man/man6/tobrenna.6.gz" | sed 's/\\-/-/g' > "$scratch/manual.txt"
while read -r option; do
  grep -qE -- "(^|[^-a-z])$option([^-a-z]|$)" "$scratch/manual.txt" || fail "the manual page does not describe $option"
done < "$scratch/options"
check_has "$scratch/manual.txt" "the manual page" "tobrenna-.store"
for section in "SEE ALSO" AUTHOR "REPORTING BUGS"; do
  check_has "$scratch/manual.txt" "the manual page's sections" "^\.SH $section\$"
done

# The Debian packages, as Debian splits a game: tobrenna (the game and its desktop
# files, for this architecture) and tobrenna-data (its content, for every one).
cpack --config "$build/CPackConfig.cmake" -B "$scratch/package" > "$scratch/cpack.log" 2>&1 ||
  fail "cpack: $(tail -20 "$scratch/cpack.log")"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
game_deb=$(ls "$scratch"/package/tobrenna_*.deb 2>/dev/null | head -1)
data_deb=$(ls "$scratch"/package/tobrenna-data_*_all.deb 2>/dev/null | head -1)
if [ -z "$game_deb" ] || [ -z "$data_deb" ]; then
  fail "the packages were not made: $(ls "$scratch/package")"
else
  # has_files DEB FILE...: the package holds each file.
  has_files() {
    local deb=$1
    shift
    dpkg-deb -c "$deb" > "$scratch/deb-listing"
    awk '{print $6}' "$scratch/deb-listing" > "$scratch/deb-files"
    for f in "$@"; do grep -qxF -- "$f" "$scratch/deb-files" || fail "$(basename "$deb") has no $f"; done
  }
  has_files "$game_deb" ./usr/games/tobrenna ./usr/share/applications/$app.desktop \
    ./usr/share/metainfo/$app.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/$app.svg \
    ./usr/share/icons/hicolor/48x48/apps/$app.png ./usr/share/man/man6/tobrenna.6.gz \
    ./usr/share/doc/tobrenna/copyright ./usr/share/doc/tobrenna/changelog.gz
  grep -q '^./usr/share/tobrenna/' "$scratch/deb-files" && fail "the game's package holds content"
  has_files "$data_deb" ./usr/share/tobrenna/manifest.txt ./usr/share/tobrenna/catalogue.json \
    ./usr/share/tobrenna/pictures/CREDITS.txt ./usr/share/tobrenna/sounds/winds.wav \
    ./usr/share/doc/tobrenna-data/copyright ./usr/share/doc/tobrenna-data/changelog.gz
  grep -qE '^./usr/(games|bin)/' "$scratch/deb-files" && fail "the content's package holds a program"
  # Its fonts are relative links into Debian's font packages, which it depends on.
  for font in display.ttf:comfortaa/Comfortaa-Bold.ttf body.ttf:lato/Lato-Regular.ttf body-bold.ttf:lato/Lato-Bold.ttf; do
    grep -qF -- "./usr/share/tobrenna/fonts/${font%%:*} -> ../../fonts/truetype/${font#*:}" "$scratch/deb-listing" ||
      fail "the content's ${font%%:*} is not a link to ${font#*:}: $(grep -F "fonts/${font%%:*}" "$scratch/deb-listing")"
  done
  dpkg-deb -f "$game_deb" Depends > "$scratch/depends"
  for lib in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libstdc++6 \
             "tobrenna-data (= $version)"; do
    check_has "$scratch/depends" "the game's dependencies" "$lib"
  done
  dpkg-deb -f "$data_deb" Depends > "$scratch/depends"
  for font_package in fonts-comfortaa fonts-lato; do
    check_has "$scratch/depends" "the content's dependencies" "$font_package"
  done
  for deb in "$game_deb" "$data_deb"; do
    [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "$(basename "$deb") is not in the games section"
  done
  [ "$(dpkg-deb -f "$data_deb" Architecture)" = all ] || fail "the content's package is not for every architecture"

  # Debian's checks: no error or warning. The notes that stay (I:, P:) are printed.
  lintian --pedantic --display-info --fail-on none "$game_deb" "$data_deb" > "$scratch/lintian.log" 2>&1 ||
    fail "lintian did not run: $(cat "$scratch/lintian.log")"
  grep -E '^[IP]: ' "$scratch/lintian.log" | sed 's/^/lintian note: /' || true
  if grep -qE '^[EW]: ' "$scratch/lintian.log"; then fail "lintian: $(grep -E '^[EW]: ' "$scratch/lintian.log")"; fi
  # An optimised build is hardened (a Debug or sanitizer build is not): lintian notes it.
  if grep -qE '^CMAKE_BUILD_TYPE:STRING=(Release|RelWithDebInfo|MinSizeRel)$' "$build/CMakeCache.txt" &&
     ! grep -q '^TOBRENNA_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" && grep -q ' hardening-' "$scratch/lintian.log"; then
    fail "the game is not hardened: $(grep ' hardening-' "$scratch/lintian.log")"
  fi
fi

# The web version's icons, drawn as for its site, beside its manifest.
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
mkdir -p "$scratch/web-icons"
cp "$source_dir/web/manifest.webmanifest" "$scratch/web-icons/"
bash "$source_dir/tools/icon/web-icons.sh" "$source_dir/web" "$scratch/web-icons"
"$icon_check" "$scratch/web-icons" > "$scratch/icon-check.log" 2>&1 || fail "the web icons: $(cat "$scratch/icon-check.log")"
cat "$scratch/icon-check.log"

if [ "$failures" -ne 0 ]; then
  echo "$failures install check(s) failed"
  exit 1
fi
echo "install checks passed"
