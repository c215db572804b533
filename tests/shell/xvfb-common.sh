# shellcheck shell=bash
# The common part of the tests that run the real program under Xvfb, sourced by them first: it
# checks the tools they run and starts the test again inside xvfb-run (a 1024x768 screen with a
# white root window, no window manager). Expects $program, $sample and $out; gives a work
# folder with a copy of the sample game in $work/game (no settings file, no read marks or
# saves), a single-instance lock of its own, and the helpers below. The program is started with the test switch
# ORVEL_TEST_ANSWER_QUESTIONS=yes: no box is shown, each one is written to $work/log, and the
# quit question is answered Yes.

# Every tool the tests under Xvfb run, before anything starts.
for tool in xvfb-run Xvfb xauth xwininfo xdotool import convert compare timeout awk; do
    command -v "$tool" >/dev/null ||
        { echo "FAIL: $tool is not installed (tools/setup.sh installs it)" >&2; exit 1; }
done
if [ -z "${ORVEL_INSIDE_XVFB:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24 -wr" env ORVEL_INSIDE_XVFB=1 bash "$0" "$@"
fi

export LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM
# Under the sanitizers: what the libraries keep to the end is theirs, not a leak of ours.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
work="$(mktemp -d)"
pid=""
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
# A script may define on_failure to keep what it saw.
fail() {
    echo "FAIL: $*" >&2
    if declare -F on_failure >/dev/null; then on_failure || true; fi
    if [ -f "$work/log" ]; then
        echo "--- program output" >&2
        cat "$work/log" >&2
    fi
    exit 1
}

cp -r "$sample/." "$work/game"
rm -f "$work/game/orvel.ini" "$work/game"/Save*.dat
# The single-instance lock of our own, apart from any program running on this machine.
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"

# Starts the program on the game copy; its pid is in $pid.
start_program() {
    ORVEL_TEST_ANSWER_QUESTIONS=yes "$program" "$work/game" >"$work/log" 2>&1 &
    pid=$!
}

# Waits for the program's top-level window with the game's title: 800 wide, the menu bar
# above the 800x600 game area. The game area's place on the screen is in $wx and $wy, the
# window's top in $wtop.
find_window() {
    local geometry="" line size
    for _ in $(seq 1 300); do
        kill -0 "$pid" 2>/dev/null || fail "the program ended before its window showed"
        line="$(xwininfo -root -tree 2>/dev/null | grep '"ORVEL サンプルゲーム"' | grep ' 800x[0-9]*+' || true)"
        if [ -n "$line" ]; then
            size="$(echo "$line" | head -n1 | awk '{print $(NF-1)}')" # WxH+X+Y
            geometry="$(echo "$line" | head -n1 | awk '{print $NF}')"  # +X+Y on the screen
            break
        fi
        sleep 0.2
    done
    [ -n "$geometry" ] || fail "no window 800 wide titled with the game's name"
    local height="${size#800x}"
    height="${height%%+*}"
    [ "$height" -ge 600 ] || fail "the window is $size, lower than the game area"
    wx="$(echo "$geometry" | cut -d+ -f2)"
    wtop="$(echo "$geometry" | cut -d+ -f3)"
    # The game area is the bottom 600 rows: the menu bar takes the rest.
    wy="$((wtop + height - 600))"
}

# Closes the program as its close box does and waits for its end; the status is in $status.
close_program() {
    kill -TERM "$pid"
    status=0
    for _ in $(seq 1 150); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
    kill -0 "$pid" 2>/dev/null && fail "the program did not end after the close request"
    wait "$pid" || status=$?
    pid=""
}

# After close_program: the program ended with 0, and the quit question was its only box.
expect_clean_quit() {
    [ "$status" -eq 0 ] || fail "the program ended with $status"
    grep -q '^box: 確認: 本当に終了してもよろしいですか？$' "$work/log" || fail "no quit question"
    [ "$(grep -c -e '^box: ' -e '^script error: ' "$work/log" || true)" -eq 1 ] ||
        fail "boxes besides the quit question"
}
