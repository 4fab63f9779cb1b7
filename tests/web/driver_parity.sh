#!/usr/bin/env bash
# The browser build's scripted driver, run by node, prints what the desktop build's
# prints, line for line, on the same scripts and seeds: a few short scripts and a
# whole 200-level game.
#
#   bash tests/web/driver_parity.sh NATIVE_TOBRENNA WEB_TOBRENNA_JS
set -euo pipefail
native=${1:?usage: driver_parity.sh NATIVE_TOBRENNA WEB_TOBRENNA_JS}
web=${2:?usage: driver_parity.sh NATIVE_TOBRENNA WEB_TOBRENNA_JS}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A player's whole game: the tutorial, 200 levels, the end-of-game panel, a new game.
{
  printf 'advance 700\ntap Titlescreen.play_btn\nadvance 3700\ntap PRELOADER.closeAd\n'
  printf 'tap GAME.TUTORIAL.tut1.close_tutorial1\ntap GAME.TUTORIAL.tut2.close_tutorial2\n'
  printf 'tap GAME.TUTORIAL.tut3.close_tutorial3\ntap GAME.variante.varianta_corecta\nadvance 1100\n'
  printf 'tap GAME.TUTORIAL.tut5.close_tutorial5\nadvance 3600\ntap GAME.greatJob.next_photo\n'
  for level in $(seq 1 200); do
    printf 'tap GAME.variante.varianta_corecta\nadvance 4200\ntap GAME.greatJob.next_photo\n'
    entered=$((level + 1))
    if [ "$level" -lt 200 ] && [ $((entered % 8)) -eq 0 ]; then printf 'ad dismissed\n'; fi
    if [ "$level" -lt 200 ] && [ $((entered % 18)) -eq 0 ]; then printf 'tap GAME.review.later\n'; fi
  done
  printf 'get final_score\nclip GAME.tryagainend\nstore\ntap GAME.tryagainend.try_again\nget gamelevel\nstore\n'
} >"$work/whole_game.txt"

failed=0
passed=0
check() {  # check NAME SCRIPT SEED [A LINE THE OUTPUT MUST HOLD]
  local name=$1 script=$2 seed=$3 must_show=${4:-}
  mkdir -p "$work/$name-native" "$work/$name-web"
  "$native" --headless --script "$script" --seed "$seed" --data-dir "$work/$name-native" >"$work/$name.native" 2>/dev/null || true
  node "$web" --headless --script "$script" --seed "$seed" --data-dir "$work/$name-web" >"$work/$name.web" 2>/dev/null || true
  if [ ! -s "$work/$name.native" ]; then
    echo "FAIL $name: the desktop build printed nothing"
    failed=$((failed + 1))
  elif grep -q '"type":"error"' "$work/$name.native"; then
    # Both builds refusing the same lines would agree and prove nothing: the script must play.
    echo "FAIL $name: the script does not play as written (the desktop build's errors):"
    grep '"type":"error"' "$work/$name.native" | head -5
    failed=$((failed + 1))
  elif [ -n "$must_show" ] && ! grep -q "$must_show" "$work/$name.native"; then
    echo "FAIL $name: the script does not reach its end ($must_show not printed)"
    failed=$((failed + 1))
  elif ! diff -u "$work/$name.native" "$work/$name.web" >"$work/$name.diff"; then
    echo "FAIL $name: the outputs differ:"
    head -20 "$work/$name.diff"
    failed=$((failed + 1))
  elif ! diff -r "$work/$name-native" "$work/$name-web" >"$work/$name.diff"; then
    echo "FAIL $name: the saved files differ:"
    head -20 "$work/$name.diff"
    failed=$((failed + 1))
  else
    echo "ok   $name ($(wc -l <"$work/$name.native") lines and the saved files the same)"
    passed=$((passed + 1))
  fi
}
for script in "$here"/scripts/*.txt; do
  check "$(basename "${script%.txt}")" "$script" 7
done
# The 200 levels played through: the end-of-game panel shows.
check whole_game "$work/whole_game.txt" 42 '"path":"GAME.tryagainend","exists":true,"visible":true,.*"shown":true'
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
