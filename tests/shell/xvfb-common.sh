# shellcheck shell=bash
# The common part of the tests that run the real program under Xvfb, sourced by them first with
# the script's own arguments PROGRAM SAMPLE-GAME OUTPUT-FOLDER ($program, $sample, $out). It
# checks the tools they run and runs the script again inside xvfb-run on a 1024x768 screen with a
# white root window and no window manager, then gives a work folder with a copy of the sample
# game in $work/game (no settings file, no read marks or saves), a single-instance lock of its
# own, and the helpers below. The program is started with the test switch
# ORVEL_TEST_ANSWER_QUESTIONS=yes: no box is shown, each one is written to $work/log, and the
# quit question is answered Yes. The helpers below the program's ones read the screen and drive
# the pointer.

program="$1"
sample="$2"
out="$3"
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

# The line of xwininfo's tree that shows the program's top-level window (titled with the game's
# name, 800 wide), empty while there is none.
window_line() {
    xwininfo -root -tree 2>/dev/null | grep '"ORVEL サンプルゲーム"' | grep ' 800x[0-9]*+' || true
}

# Waits for the program's top-level window with the game's title: 800 wide, the menu bar
# above the 800x600 game area. The game area's place on the screen is in $wx and $wy, the
# window's top in $wtop, its id in $wid.
find_window() {
    local geometry="" line size
    for _ in $(seq 1 300); do
        kill -0 "$pid" 2>/dev/null || fail "the program ended before its window showed"
        line="$(window_line)"
        if [ -n "$line" ]; then
            wid="$(echo "$line" | head -n1 | awk '{print $1}')"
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

# Closes the program as a player does, with Alt+F4 on its window (the quit question comes up
# unless the game is ending already), and waits for its end; the status is in $status.
close_program() {
    command -v xdotool >/dev/null || fail "xdotool is not installed (tools/setup.sh installs it)"
    local window # in window mode or full screen: any size
    window="$(xwininfo -root -tree 2>/dev/null | grep '"ORVEL サンプルゲーム"' | head -n1 |
        awk '{print $1}')"
    [ -n "$window" ] || fail "no window to close"
    xdotool windowfocus --sync "$window" key --clearmodifiers alt+F4
    wait_for_end
}

# Ends the program as the system does (kill, a service manager, a shutdown) and waits for its
# end; the status is in $status.
terminate_program() {
    kill -TERM "$pid"
    wait_for_end
}

# Waits for the program's end after a request to end; the status is in $status.
wait_for_end() {
    status=0
    for _ in $(seq 1 150); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
    kill -0 "$pid" 2>/dev/null && fail "the program did not end after the request to end"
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

# ---- Reading the screen ----
# The sample's pictures as they were built: the screen is compared with them.
cg="$sample.parts/cg"
[ -f "$cg/bg01.bmp" ] || fail "no sample pictures in $cg"
# The screenshots of wait_for are $out/$shots-NAME.png.
shots="$(basename "$0" .sh)"
shots="${shots#xvfb-}"

# A screenshot of the game area in $work/area.png.
shoot() {
    import -window root "$work/shot.png"
    convert "$work/shot.png" -crop "800x600+$wx+$wy" +repage "$work/area.png"
}
# The colour of the game area at x,y as RRGGBB.
pixel() { convert "$work/area.png" -format "%[hex:p{$1,$2}]" info: | cut -c1-6; }
# The colour of a sample picture at x,y: of its first image, or of the one given as NAME[N]
# (in a PSD file image 0 is the flattened picture, N the frame N - 1).
picture_pixel() {
    local file="$cg/$1"
    [[ $file == *']' ]] || file+='[0]'
    convert "$file" -format "%[hex:p{$2,$3}]" info: | cut -c1-6
}
# How many pixels of a rectangle WxH+X+Y have exactly the colour.
count() {
    convert "$work/area.png" -crop "$1" +repage -fill black +opaque "#$2" -fill white -opaque "#$2" \
        -format '%[fx:round(mean*w*h)]' info:
}
# Whether two colours differ by at most the tolerance in each channel.
near() {
    local a="$1" b="$2" t="$3" i
    for i in 0 2 4; do
        local d=$((16#${a:i:2} - 16#${b:i:2}))
        [ "${d#-}" -le "$t" ] || return 1
    done
}
# A colour laid over another at an opacity (of 255; the message window's 128 when not given).
over() {
    local top="$1" under="$2" alpha="${3:-128}" i result=""
    for i in 0 2 4; do
        result+="$(printf '%02X' $(((16#${top:i:2} * alpha + 16#${under:i:2} * (255 - alpha)) / 255)))"
    done
    echo "$result"
}

why=""
# Every check that fails adds its reason to $why; a stop is reached when none fails.
expect_pixel() { # X Y RRGGBB [tolerance]
    local seen
    seen="$(pixel "$1" "$2")"
    near "$seen" "$3" "${4:-0}" || why+=" ($1,$2) is $seen, not $3;"
}
expect_count() { # WxH+X+Y RRGGBB AT-LEAST WHAT
    local n
    n="$(count "$1" "$2")"
    [ "$n" -ge "$3" ] || why+=" $4: $n pixels of #$2 in $1;"
}
expect_none() { # WxH+X+Y RRGGBB WHAT
    local n
    n="$(count "$1" "$2")"
    [ "$n" -eq 0 ] || why+=" $3: $n pixels of #$2 in $1;"
}
# The click wait runs: its cursor, the only thing of that colour, shows in the message window.
# In auto mode ($mark auto) the mark of auto mode, in either of its colours, takes the cursor's
# place at the window's right.
mark=cursor
expect_cursor() {
    if [ "$mark" = auto ]; then
        local n=$(($(count 48x16+735+555 FFD060) + $(count 48x16+735+555 B08830)))
        [ "$n" -ge 300 ] || why+=" no mark of auto mode: $n pixels of it;"
    else
        expect_count 800x112+0+488 A0C0FF 40 "no click-wait cursor"
    fi
}

# Polls until the check function finds nothing wrong, for SECONDS at most (120 by default):
# each try runs the script's shoot function, empties $why, then the check, which adds a reason
# to $why for each thing it finds wrong.
poll_until() { # WHAT CHECK-FUNCTION [SECONDS]
    local deadline=$((SECONDS + ${3:-120}))
    while :; do
        kill -0 "$pid" 2>/dev/null || fail "the program ended before $1"
        shoot
        why=""
        "$2"
        [ -z "$why" ] && break
        [ "$SECONDS" -lt "$deadline" ] || fail "no $1:$why"
        sleep 0.2
    done
}
# Polls the screen until the check function finds nothing wrong and keeps the screenshot.
wait_for() { # NAME CHECK-FUNCTION
    poll_until "$1" "$2"
    cp "$work/area.png" "$out/$shots-$1.png"
    echo "shown: $1"
}
# Keeps what the screen showed when a check failed.
on_failure() { if [ -f "$work/area.png" ]; then cp "$work/area.png" "$out/$shots-failed.png"; fi; }
click_at() { xdotool mousemove "$((wx + $1))" "$((wy + $2))" click 1; }
point_at() { xdotool mousemove "$((wx + $1))" "$((wy + $2))"; }
