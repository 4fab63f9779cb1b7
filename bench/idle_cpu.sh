#!/usr/bin/env bash
# What the game costs at rest in its real window, under a virtual display: the share of
# one core it uses and its resident memory, in each resting state, beside a bare SDL
# window that only waits for events. The SECONDS_AT_REST seconds are cut into WINDOWS
# windows; the share printed is their median (the time on a core of all the process's
# threads, in nanoseconds), with the lowest and highest beside it, so that a moment of
# load from elsewhere on a shared machine does not decide the number.
#
#   bench/idle_cpu.sh [BUILD_DIR]     (SECONDS_AT_REST=20, WINDOWS=5 by default; LEVELS=15 for the memory run)
#
# The game screen at rest is also measured from a saved game with a total of 280 and one
# of 31,000 (above 30,000 the snail crawls across the screen), side by side, along the
# same route: the title, the ad break, one level answered, Next, the countdown over.
#
# Each state is reached by a driver script played in the window in real time
# (tobrenna --script FILE --local-services: the house ads and the local game-services
# provider of the window game, so an interstitial is drawn over what it covers); the
# measuring starts 2 s after the script says it is there. The interstitial is measured
# over the three things it can cover: the result panel (answered while the ad loads),
# the next question, and the help panel (opened while the ad loads).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${SECONDS_AT_REST:-20}
windows=${WINDOWS:-5}
levels=${LEVELS:-15}
game=$build/tobrenna
bare=$build/idle_window
command -v xvfb-run >/dev/null || { echo "xvfb-run is needed (apt-get install xvfb)" >&2; exit 2; }
[ -x "$game" ] && [ -x "$bare" ] || { echo "build first: $game and $bare" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The start of every game: the title, the ad break, the tutorial's level, Next.
intro='advance 700
tap Titlescreen.play_btn
advance 3700
tap PRELOADER.closeAd
tap GAME.TUTORIAL.tut1.close_tutorial1
tap GAME.TUTORIAL.tut2.close_tutorial2
tap GAME.TUTORIAL.tut3.close_tutorial3
tap GAME.variante.varianta_corecta
advance 1100
tap GAME.TUTORIAL.tut5.close_tutorial5
advance 3600
tap GAME.greatJob.next_photo'
# One level: the right answer, the result panel, Next.
level='tap GAME.variante.varianta_corecta
advance 4200
tap GAME.greatJob.next_photo'
rest="get gamelevel
advance $(( (seconds + 4) * 1000 ))"

script() {  # NAME: the commands that lead to that resting state
    case $1 in
        title) printf 'advance 3000\n%s\n' "$rest" ;;
        game) printf '%s\nadvance 7000\n%s\n' "$intro" "$rest" ;;
        interstitial)
            # The interstitial comes with the Next that leads to level 8 and loads a moment
            # later; the answer given at once opens the result panel under it.
            printf '%s\n' "$intro"
            for _ in 1 2 3 4 5 6; do printf '%s\n' "$level"; done
            printf '%s\ntap GAME.variante.varianta_corecta\nadvance 1500\n%s\n' "$level" "$rest" ;;
        interstitial-game)
            # Over the question of level 8, its countdown held.
            printf '%s\n' "$intro"
            for _ in 1 2 3 4 5 6 7; do printf '%s\n' "$level"; done
            printf 'advance 1500\n%s\n' "$rest" ;;
        interstitial-help)
            # Over the help panel, opened while the interstitial loads.
            printf '%s\n' "$intro"
            for _ in 1 2 3 4 5 6 7; do printf '%s\n' "$level"; done
            printf 'tap GAME.extra.help_info\nadvance 1500\n%s\n' "$rest" ;;
        total-*)
            printf 'advance 700\ntap Titlescreen.play_btn\nadvance 3700\ntap PRELOADER.closeAd\n%s\nadvance 7000\n%s\n' \
                "$level" "$rest" ;;
        levels)
            printf '%s\n' "$intro"
            for ((n = 1; n < levels; ++n)); do
                printf '%s\n' "$level"
                if (( (n + 1) % 8 == 0 )); then printf 'ad dismissed\n'; fi
                if (( (n + 1) % 18 == 0 )); then printf 'tap GAME.review.later\n'; fi
            done
            printf 'advance 7000\n%s\n' "$rest" ;;
    esac
}

# Nanoseconds on a core of every thread of the process so far.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{n += $1} END {printf "%.0f\n", n}'; }
rss_mib() { awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }

# Runs COMMAND... under its own virtual display; prints the median share of the windows
# at rest, their range, and the resident memory at the end.
measure() {
    local ready=$1 out=$2
    shift 2
    local runner="" pid="" attempt
    # A virtual display started at the same moment elsewhere may take the number
    # xvfb-run chose, and it gives up: it is started again.
    for attempt in 1 2 3; do
        env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
            xvfb-run -a -s '-screen 0 1280x800x24' "$@" >"$out" 2>"$out.err" &
        runner=$!
        for _ in $(seq 600); do  # the child of this xvfb-run that runs the executable
            pid=$(pgrep -P "$runner" -f "^$1( |\$)" 2>/dev/null || true)
            [ -n "$pid" ] && break
            kill -0 "$runner" 2>/dev/null || break
            sleep 0.1
        done
        [ -n "$pid" ] && break
        kill "$runner" 2>/dev/null || true
        wait "$runner" 2>/dev/null || true
        sleep 1
    done
    if [ -z "$pid" ]; then
        echo "did not start: $(tail -n1 "$out.err")"
        return 0
    fi
    # The script plays in real time: the levels take about 4.2 s each.
    for _ in $(seq $(( (120 + 6 * levels) * 10 ))); do
        [ -z "$ready" ] || grep -q "$ready" "$out" 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -n "$ready" ] && ! grep -q "$ready" "$out" 2>/dev/null; then
        echo "the resting state was not reached: $(grep -m1 '"type":"error"' "$out" || tail -n1 "$out.err")"
        kill "$pid" 2>/dev/null || true
        wait $runner 2>/dev/null || true
        return 0
    fi
    sleep 2
    local shares="" t0 t1 w0 w1
    local window
    window=$(awk -v s="$seconds" -v n="$windows" 'BEGIN {printf "%.3f", s / n}')
    for _ in $(seq "$windows"); do
        w0=$(date +%s%N)
        t0=$(cpu_ns "$pid")
        sleep "$window"
        t1=$(cpu_ns "$pid")
        w1=$(date +%s%N)
        shares="$shares $(awk -v d=$((t1 - t0)) -v w=$((w1 - w0)) 'BEGIN {printf "%.4f", 100 * d / w}')"
    done
    local rss
    rss=$(rss_mib "$pid")
    kill "$pid" 2>/dev/null || true
    wait $runner 2>/dev/null || true
    echo $shares | tr ' ' '\n' | sort -g | awk -v r="$rss" '{v[NR] = $1}
        END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
             printf "%6.2f %%  %5.2f-%-5.2f  %6s MiB\n", m, v[1], v[NR], r}'
}

# A saved game at level 1 with the total given, in DIR: the tutorial played headless.
saved_game() {  # DIR TOTAL
    printf '%s\n' "$intro" | "$game" --headless --script - --data-dir "$1" >/dev/null
    sed -i "s/^storedREALscore = .*/storedREALscore = $2/" "$1/tobrenna-.store"
    grep -q "^storedREALscore = $2\$" "$1/tobrenna-.store"
}

printf '%-28s %8s  %11s  %10s\n' "state (${seconds} s)" "CPU" "windows" "resident"
printf '%-28s ' "bare SDL window, waiting"
measure "" "$work/bare.out" "$bare"
for state in ${STATES:-title game total-280 total-31000 interstitial interstitial-game interstitial-help levels}; do
    script $state >"$work/$state.txt"
    label=$state
    case $state in
        total-*) saved_game "$work/$state-data" "${state#total-}"; label="game screen, total ${state#total-}" ;;
        levels) label="game after $levels levels" ;;
        interstitial) label="interstitial, result panel" ;;
        interstitial-game) label="interstitial, question" ;;
        interstitial-help) label="interstitial, help panel" ;;
    esac
    printf '%-28s ' "$label"
    measure '"type":"value"' "$work/$state.out" "$game" --script "$work/$state.txt" --local-services \
        --data-dir "$work/$state-data" ${EXTRA_ARGS:-}
done
