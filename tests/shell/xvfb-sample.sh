#!/usr/bin/env bash
# Starts the real program on a copy of the sample game under Xvfb (a 1024x768 screen, white
# root window, no window manager), clicks Start on the title screen, waits until its window
# shows the sample's first picture, takes a screenshot with ImageMagick's import, checks the
# game area against the sample's background picture and character, and closes the program
# cleanly. Then: a second copy ends at
# once, a damaged sound archive gets its box and an idle window, and the game also runs on Qt's
# offscreen platform.
#
# Closing: Alt+F4 on the window, as a player closes it; the program's test switch
# ORVEL_TEST_ANSWER_QUESTIONS=yes answers the quit question Yes without showing it and writes
# every box to standard error, so the test also sees that the question was asked and that no
# other box came up. On Yes the program writes its settings file and ends with 0. The run on the
# offscreen platform, which has no window to press keys on, is ended with SIGTERM, which asks
# nothing.
#
#   xvfb-sample.sh PROGRAM SAMPLE-GAME OUTPUT-FOLDER
# The screenshot is left in OUTPUT-FOLDER/sample-screenshot.png.
set -euo pipefail
. "$(dirname "$0")/xvfb-common.sh" "$@"
. "$(dirname "$0")/xvfb-title.sh"
background="$sample.parts/cg/bg01.bmp"
[ -f "$background" ] || fail "no sample picture at $background"

start_program
find_window
start_from_title
x="$wx"
y="$wy"

# The first picture, once both fade-ins have ended: above the message window and its icon bar
# (y 0-464), the right part of the game area (where the character does not stand) is the
# background picture, and the character's dress colour covers a good part of the area.
convert "$background" -crop 200x465+600+0 +repage "$work/expected.png"
shown=""
for _ in $(seq 1 150); do
    import -window root "$work/shot.png"
    convert "$work/shot.png" -crop "800x600+$x+$y" +repage "$work/area.png"
    convert "$work/area.png" -crop 200x465+600+0 +repage "$work/right.png"
    differing="$(compare -metric AE -fuzz 1% "$work/right.png" "$work/expected.png" null: 2>&1 || true)"
    dress="$(convert "$work/area.png" -fill black +opaque '#c8405a' -fill white -opaque '#c8405a' \
        -format '%[fx:round(mean*w*h)]' info:)"
    if [ "$differing" = "0" ] && [ "$dress" -gt 15000 ]; then
        shown=yes
        break
    fi
    sleep 0.2
done
cp "$work/shot.png" "$out/sample-screenshot.png"
[ -n "$shown" ] ||
    fail "no first picture: $differing pixels differ from the background, $dress of the dress"
# The window is exactly the game area and the menu bar above it: the root window's white
# shows around them.
for p in "$((x - 1)),$((y + 300))" "$((x + 800)),$((y + 300))" "$((x + 400)),$((wtop - 1))" \
    "$((x + 400)),$((y + 600))"; do
    colour="$(convert "$work/shot.png" -format "%[pixel:p{$p}]" info:)"
    [ "$colour" = "white" ] || [ "$colour" = "srgb(255,255,255)" ] ||
        fail "the screen at $p is $colour, not the white root window"
done
[ "$wtop" -lt "$y" ] || fail "no menu bar above the game area"
colour="$(convert "$work/shot.png" -format "%[pixel:p{$((x + 790)),$((wtop + 2))}]" info:)"
[ "$colour" != "white" ] && [ "$colour" != "srgb(255,255,255)" ] ||
    fail "the menu bar's place above the game area is white"

# A second copy while the first runs: it ends at once with 1, without a window or a word.
second=0
timeout 20 "$program" "$work/game" >"$work/second.log" 2>&1 || second=$?
[ "$second" -eq 1 ] || fail "a second copy ended with $second"
[ ! -s "$work/second.log" ] || fail "a second copy said: $(cat "$work/second.log")"

close_program
expect_clean_quit
grep -q '^\[Display\]' "$work/game/orvel.ini" || fail "the settings file was not written"
echo "the game area showed the sample's first picture; the program closed cleanly"

# A damaged sound archive (cut inside its directory): its box, then an idle window that closes
# without the question and without writing anything.
rm -f "$work/game/orvel.ini" "$work/game/SaveXXX.dat"
head -c 40 "$sample/wav.dat" >"$work/game/wav.dat"
start_program
for _ in $(seq 1 150); do
    kill -0 "$pid" 2>/dev/null || fail "the program ended on a damaged game by itself"
    grep -q '^box: ' "$work/log" && break
    sleep 0.2
done
sleep 0.5
close_program
[ "$status" -eq 0 ] || fail "the program on a damaged game ended with $status"
[ "$(grep -c -e '^box: ' -e '^script error: ' "$work/log" || true)" -eq 1 ] ||
    fail "not exactly one box on a damaged game"
grep -q '^box: ORVEL ver 3.33: データファイルが読めません$' "$work/log" &&
    grep -qx 'wav.dat' "$work/log" || fail "no box for the damaged sound archive"
[ ! -e "$work/game/orvel.ini" ] && [ ! -e "$work/game/SaveXXX.dat" ] ||
    fail "a start-up that failed wrote files"
echo "a damaged sound archive gave its box, and the idle window closed without asking"

# Without any display, on Qt's offscreen platform: the game runs until the system ends it, then
# writes its settings without asking.
cp "$sample/wav.dat" "$work/game/wav.dat"
QT_QPA_PLATFORM=offscreen ORVEL_TEST_ANSWER_QUESTIONS=yes "$program" "$work/game" >"$work/log" 2>&1 &
pid=$!
sleep 2
kill -0 "$pid" 2>/dev/null || fail "the program ended by itself on the offscreen platform"
terminate_program
[ "$status" -eq 0 ] || fail "the program on the offscreen platform ended with $status"
[ "$(grep -c -e '^box: ' -e '^script error: ' -e '^\[' "$work/log" || true)" -eq 0 ] ||
    fail "boxes on the offscreen platform"
grep -q '^\[Display\]' "$work/game/orvel.ini" || fail "no settings file on the offscreen platform"
echo "on the offscreen platform the game ran and closed cleanly"
