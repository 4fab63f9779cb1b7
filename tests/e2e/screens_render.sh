#!/usr/bin/env bash
# Renders every main screen of the game through the scripted driver and checks the
# pictures: each decodes, none is blank and no two are alike.
#
#   screens_render.sh TOBRENNA PNG_CHECK WORK_DIR
set -u
game=${1:?usage: screens_render.sh TOBRENNA PNG_CHECK WORK_DIR}
check=${2:?usage: screens_render.sh TOBRENNA PNG_CHECK WORK_DIR}
work=${3:?usage: screens_render.sh TOBRENNA PNG_CHECK WORK_DIR}

rm -rf "$work"
mkdir -p "$work/data" "$work/shots"
shots=$work/shots

# Level 0 is the tutorial: its cards lead to the result panel; then the help panel,
# the restart panel and, with back, the quit dialog are opened over the game.
cat >"$work/tour.txt" <<SCRIPT
advance 700
screenshot $shots/title.png
tap Titlescreen.play_btn
advance 1500
screenshot $shots/preloader.png
advance 2500
tap PRELOADER.closeAd
advance 2100
screenshot $shots/tutorial.png
tap GAME.TUTORIAL.tut1.close_tutorial1
advance 500
tap GAME.TUTORIAL.tut2.close_tutorial2
advance 500
tap GAME.TUTORIAL.tut3.close_tutorial3
advance 500
tap GAME.variante.varianta_corecta
advance 500
tap GAME.TUTORIAL.tut5.close_tutorial5
advance 4000
screenshot $shots/result.png
tap GAME.greatJob.next_photo
advance 1500
screenshot $shots/game.png
tap GAME.extra.help_info
advance 800
screenshot $shots/help.png
tap GAME.info_help.back_help
advance 500
tap GAME.FIRST_FRAME
advance 800
screenshot $shots/restart.png
tap GAME.tryagain.try_no
advance 500
key back
advance 800
screenshot $shots/quit.png
SCRIPT

fail=0
"$game" --headless --render --seed 7 --script "$work/tour.txt" --data-dir "$work/data" >"$work/out.jsonl" 2>"$work/err.txt"
status=$?
if [ "$status" -ne 0 ]; then
    echo "FAIL the game exited with $status"
    cat "$work/err.txt"
    fail=1
fi
# A tap on a hidden or missing object, or a screen that cannot be drawn, is a fault.
if grep -q '"type":"error"' "$work/out.jsonl"; then
    echo "FAIL the scripted tour reported errors:"
    grep '"type":"error"' "$work/out.jsonl"
    fail=1
fi
if grep -qi 'cannot be drawn\|is broken\|not found' "$work/err.txt" "$work/out.jsonl"; then
    echo "FAIL drawing problems were logged:"
    grep -i 'cannot be drawn\|is broken\|not found' "$work/err.txt" "$work/out.jsonl"
    fail=1
fi

# The tutorial cards must leave the stickers, the hint button and the answers free:
# taps at those places, made by position as a player would, must reach them.
cat >"$work/taps.txt" <<SCRIPT
advance 700
tap Titlescreen.play_btn
advance 4000
tap PRELOADER.closeAd
advance 2100
tap GAME.TUTORIAL.tut1.close_tutorial1
advance 500
tap-at 553 343
advance 300
clip GAME.stichere.sticker14
tap GAME.TUTORIAL.tut2.close_tutorial2
advance 500
tap-at 642 42
advance 300
clip GAME.hinturi
tap GAME.TUTORIAL.tut3.close_tutorial3
advance 500
tap-at 940 665
advance 300
clip GAME.text1
tap-at 1155 740
advance 300
clip GAME.TUTORIAL.tut5
SCRIPT
rm -rf "$work/data" && mkdir -p "$work/data"
"$game" --headless --seed 7 --script "$work/taps.txt" --data-dir "$work/data" >"$work/taps.jsonl" 2>>"$work/err.txt"
expect() {   # expect WHAT PATH FIELD-PATTERN
    if ! grep "\"path\":\"$2\"" "$work/taps.jsonl" | grep -q "$3"; then
        echo "FAIL during the tutorial, $1"
        grep "\"path\":\"$2\"" "$work/taps.jsonl"
        fail=1
    fi
}
# The answers sit in fixed cells; in the tutorial the right one is always the lower right.
expect "a tap on a sticker does not peel it" GAME.stichere.sticker14 '"visible":false'
expect "a tap on the light bulb does not show the fact" GAME.hinturi '"shown":true'
expect "a tap on a wrong name does not cost points" GAME.text1 '"text":"-100"'
expect "a tap on the right name does not finish the tutorial" GAME.TUTORIAL.tut5 '"shown":true'

names="title preloader tutorial result game help restart quit"
files=()
for n in $names; do
    if [ ! -s "$shots/$n.png" ]; then
        echo "FAIL no screenshot of the $n screen"
        fail=1
    else
        files+=("$shots/$n.png")
    fi
done
if [ "${#files[@]}" -gt 0 ]; then
    "$check" "${files[@]}" || fail=1
fi
[ "$fail" -eq 0 ] && echo "all screens render"
exit "$fail"
