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
