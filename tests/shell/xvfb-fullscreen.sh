#!/usr/bin/env bash
# Full screen with the real program under Xvfb, on a 1024x768 screen and on a 1920x1080 one
# (no window manager, white root window). The game starts with [Display] Window=0:
# - its window covers the whole screen, and the game area, scaled up with its shape kept
#   (1.28 and 1.8 times), fills the screen's height: the title's pixels at their scaled places
#   are the title picture's own, down to the last row, with black bands left and right on the
#   wide screen;
# - the pointer at the scaled place of a game point inside the Start button's edge lights it,
#   at one just outside does not; a click there starts the story, whose first picture shows
#   scaled;
# - Alt+Enter gives back the 800x600 window; the View menu's full-screen item covers the screen
#   again; at the top edge the menu bar shows over the picture, and its window item gives back
#   the 800x600 window; Alt+Enter once more, and the settings file written at the close says
#   full screen.
# ORVEL_TEST_ANSWER_QUESTIONS=yes answers the quit question (see xvfb-common.sh).
#
#   xvfb-fullscreen.sh PROGRAM SAMPLE-GAME OUTPUT-FOLDER
# Screenshots are left in OUTPUT-FOLDER/fullscreen-WxH-*.png.
set -euo pipefail
program="$1"
sample="$2"
out="$3"

if [ -z "${ORVEL_INSIDE_XVFB:-}" ]; then
    command -v xvfb-run >/dev/null || { echo "FAIL: xvfb-run is not installed" >&2; exit 1; }
    for size in 1024x768 1920x1080; do
        xvfb-run -a -s "-screen 0 ${size}x24 -wr" env ORVEL_INSIDE_XVFB="$size" bash "$0" "$@"
    done
    exit 0
fi

. "$(dirname "$0")/xvfb-common.sh"
for tool in xdotool import convert xwininfo; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (tools/setup.sh installs it)"
done
cg="$sample.parts/cg"
[ -f "$cg/_MnBack.bmp" ] && [ -f "$cg/bg01.bmp" ] || fail "no sample pictures in $cg"

size="$ORVEL_INSIDE_XVFB"
sw="${size%x*}"
sh="${size#*x}"
# The game area on the screen: the largest 4:3 size that fits, centred.
if [ $((sw * 600)) -ge $((sh * 800)) ]; then
    ah="$sh"
    aw=$(((sh * 800 + 300) / 600))
else
    aw="$sw"
    ah=$(((sw * 600 + 400) / 800))
fi
ox=$((sw / 2 - aw / 2))
oy=$((sh / 2 - ah / 2))
name="fullscreen-$size"
on_failure() { if [ -f "$work/shot.png" ]; then cp "$work/shot.png" "$out/$name-failed.png"; fi; }

# The screen pixel, along one axis, that lies wholly inside game pixel g (AREA screen pixels
# for GAME game pixels), or the next game pixel's, and so on: prints "g c".
whole() { # G AREA GAME
    local g="$1" a="$2" n="$3" c
    while :; do
        c=$(((g * a + n - 1) / n))
        [ $(((c + 1) * n)) -le $(((g + 1) * a)) ] && break
        g=$((g + 1))
    done
    echo "$g $c"
}

shoot() { import -window root "$work/shot.png"; }
# The colours at screen points, as RRGGBB, one line each.
screen_pixels() { # X,Y...
    local format="" p
    for p in "$@"; do format+="%[hex:p{$p}]\n"; done
    convert "$work/shot.png" -format "$format" info: | cut -c1-6
}
picture_pixels() { # PICTURE X,Y...
    local file="$1" format="" p
    shift
    for p in "$@"; do format+="%[hex:p{$p}]\n"; done
    convert "$file" -format "$format" info: | cut -c1-6
}
# Where game point X,Y shows on the screen: the screen pixel lying wholly in a game pixel at or
# just after it. Sets gx gy (the game pixel) and cx cy (the screen pixel).
place() {
    read -r gx cx < <(whole "$1" "$aw" 800)
    read -r gy cy < <(whole "$2" "$ah" 600)
    cx=$((ox + cx))
    cy=$((oy + cy))
}
point() {
    place "$1" "$2"
    echo "$cx $cy"
}

why=""
# The screen shows the picture's own pixels at the scaled places of the game points.
expect_picture() { # PICTURE X,Y...
    local file="$1" at=() from=() p
    shift
    for p in "$@"; do
        place "${p%,*}" "${p#*,}"
        at+=("$cx,$cy")
        from+=("$gx,$gy")
    done
    local seen wanted
    seen="$(screen_pixels "${at[@]}" | tr '\n' ' ')"
    wanted="$(picture_pixels "$file" "${from[@]}" | tr '\n' ' ')"
    [ "$seen" = "$wanted" ] || why+=" at ${at[*]} the screen shows $seen, not $wanted;"
}
expect_screen() { # X Y RRGGBB
    local seen
    seen="$(screen_pixels "$1,$2")"
    [ "$seen" = "$3" ] || why+=" ($1,$2) is $seen, not $3;"
}
# Polls the screen until the check function finds nothing wrong, for a minute at most.
wait_for() { poll_until "$1 ($size)" "$2" 60; }
keep() { cp "$work/shot.png" "$out/$name-$1.png"; }

# The program's window covers the screen exactly.
full_window() {
    local windows
    windows="$(xwininfo -root -tree 2>/dev/null | grep '"ORVEL サンプルゲーム"' || true)"
    grep -q " ${sw}x${sh}+0+0 " <<<"$windows" || why+=" the window is not ${sw}x${sh}+0+0: $windows;"
}
wait_full_screen() { wait_for "full screen after $1" full_window; }

# ---- The title in full screen ----
printf '[Display]\r\nWindow=0\r\n' >"$work/game/orvel.ini"
start_program
wait_full_screen "the start"
start_button() { # the Start button's own fill at its left end, where its caption does not reach
    read -r x y < <(point 572 322)
    expect_screen "$x" "$y" "$1"
}
title() {
    start_button 1C2C50
    # The top and bottom rows, the corners and the middle of the title picture, away from its
    # name and buttons: the last screen row shows the game's last row.
    expect_picture "$cg/_MnBack.bmp" 0,0 400,0 799,0 0,599 400,599 799,599 300,300 20,450
    local last
    read -r _ last < <(point 0 599)
    [ "$last" -eq $((sh - 1)) ] || why+=" the game's last row is on screen row $last;"
    if [ "$ox" -gt 0 ]; then
        local bands
        bands="$(convert "$work/shot.png" \( -clone 0 -crop "${ox}x${sh}+0+0" \) \
            \( -clone 0 -crop "${ox}x${sh}+$((ox + aw))+0" \) -delete 0 +append \
            -format '%[fx:maxima]' info:)"
        [ "$bands" = "0" ] || why+=" the bands beside the game area are not black;"
    fi
}
wait_for "title in full screen" title
keep title
echo "$size: the title fills the screen ($aw x $ah at $ox,$oy)"

# ---- The pointer and a click at scaled places ----
hover() { # X Y in the game
    read -r x y < <(point "$1" "$2")
    xdotool mousemove "$x" "$y"
}
lit() { start_button F0B040; }
unlit() { start_button 1C2C50; }
# Start covers game x 560-759, y 300-343.
hover 562 322
wait_for "lit Start button with the pointer inside its left edge" lit
hover 557 322
wait_for "unlit Start button with the pointer left of it" unlit
hover 660 342
wait_for "lit Start button with the pointer inside its lower edge" lit
hover 660 347
wait_for "unlit Start button with the pointer below it" unlit
echo "$size: the pointer lights Start exactly inside its scaled edges"
hover 562 322
wait_for "lit Start button" lit
xdotool click 1
# The story's first picture, in the part where no character stands.
story() { expect_picture "$cg/bg01.bmp" 700,50 610,10 790,380 700,200 799,0; }
wait_for "first picture of the story in full screen" story
keep story
echo "$size: the click on Start started the story"

# ---- Back and forth between window and full screen ----
xdotool key alt+Return
find_window
window_story() {
    local seen wanted
    seen="$(screen_pixels "$((wx + 700)),$((wy + 50))" "$((wx + 790)),$((wy + 380))" | tr '\n' ' ')"
    wanted="$(picture_pixels "$cg/bg01.bmp" 700,50 790,380 | tr '\n' ' ')"
    [ "$seen" = "$wanted" ] || why+=" the window's game area shows $seen, not $wanted;"
}
wait_for "story in the 800x600 window after Alt+Enter" window_story
keep window
bar="$(screen_pixels "$((wx + 790)),$((wtop + 2))")"
echo "$size: Alt+Enter gave back the 800x600 window"

# The View menu ("表示(&V)") and its full-screen item ("全画面(&0)").
xdotool mousemove "$((wx + 400))" "$((wy + 300))" key alt+v
sleep 0.5
xdotool key 0
wait_full_screen "the View menu's full-screen item"
wait_for "story in full screen again" story

# At the top edge the menu bar shows over the picture; its View menu's window item
# ("ウィンドウ(&W)") gives back the window.
xdotool mousemove "$((sw / 2))" "$((sh / 2))"
sleep 0.3
xdotool mousemove "$((sw - 10))" 2
menu_bar() { expect_screen "$((sw - 5))" 3 "$bar"; }
wait_for "menu bar over the top edge in full screen" menu_bar
keep menu-bar
xdotool key alt+v
sleep 0.5
xdotool key w
find_window
wait_for "story in the 800x600 window from the View menu" window_story
echo "$size: the View menu switched to full screen and back to the 800x600 window"

xdotool mousemove "$((wx + 400))" "$((wy + 300))" key alt+Return
wait_full_screen "Alt+Enter from the window"
wait_for "story in full screen after Alt+Enter" story

close_program
expect_clean_quit
stored="$(tr -d '\r' <"$work/game/orvel.ini" |
    awk '/^\[/ { section = $0 } section == "[Display]" && /^Window=/ { print; exit }')"
[ "$stored" = "Window=0" ] || fail "$size: the settings file says $stored, not full screen"
echo "$size: the program closed in full screen and its settings say so"
