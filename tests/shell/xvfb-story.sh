#!/usr/bin/env bash
# Plays the sample game's story under Xvfb with the real program: a 1024x768 screen with a white
# root window and no window manager; the pointer and the button come from xdotool, the
# screenshots from ImageMagick's import. At each stop the script polls the screen until it shows
# what the game should show there (colours at known points of the game area, the text's pixels,
# the click-wait cursor), keeps a screenshot, and clicks on.
#
# Stops: the title screen (Start is clicked); the first page of text with its speaker over the
# hill and the first character after their fade-ins; the event picture; the hill again; the
# second character after the cross-fade; the choice (the pointer hovers the second choice, then
# clicks it); the forest of the route taken with both characters; the page where the routes
# meet. Then the program is closed as its close box does (ORVEL_TEST_ANSWER_QUESTIONS=yes
# answers the quit question and prints every box): it ends with 0 and no box but the question
# came up.
#
#   xvfb-story.sh PROGRAM SAMPLE-GAME OUTPUT-FOLDER
# The screenshots are left in OUTPUT-FOLDER/story-*.png.
set -euo pipefail
program="$1"
sample="$2"
out="$3"

. "$(dirname "$0")/xvfb-common.sh"
. "$(dirname "$0")/xvfb-title.sh"
on_failure() { if [ -f "$work/area.png" ]; then cp "$work/area.png" "$out/story-failed.png"; fi; }
cg="$sample.parts/cg"
[ -f "$cg/bg01.bmp" ] || fail "no sample pictures in $cg"

start_program
find_window
start_from_title

# ---- Reading the screen ----
shoot() {
    import -window root "$work/shot.png"
    convert "$work/shot.png" -crop "800x600+$wx+$wy" +repage "$work/area.png"
}
# The colour of the game area at x,y as RRGGBB.
pixel() { convert "$work/area.png" -format "%[hex:p{$1,$2}]" info: | cut -c1-6; }
# The colour of a sample picture at x,y.
picture_pixel() { convert "$cg/$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }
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
# A colour laid over another at the window opacity (128 of 255).
over() {
    local top="$1" under="$2" i result=""
    for i in 0 2 4; do
        result+="$(printf '%02X' $(((16#${top:i:2} * 128 + 16#${under:i:2} * 127) / 255)))"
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
# The click wait runs: its cursor, the only thing of that colour, shows in the message window.
expect_cursor() { expect_count 800x180+0+420 A0C0FF 40 "no click-wait cursor"; }

# Polls the screen until the check function finds nothing wrong, for two minutes at most.
wait_for() { # NAME CHECK-FUNCTION
    local deadline=$((SECONDS + 120))
    while :; do
        kill -0 "$pid" 2>/dev/null || fail "the program ended before $1"
        shoot
        why=""
        "$2"
        [ -z "$why" ] && break
        [ "$SECONDS" -lt "$deadline" ] || fail "no $1:$why"
        sleep 0.2
    done
    cp "$work/area.png" "$out/story-$1.png"
    echo "shown: $1"
}
click_at() { xdotool mousemove "$((wx + $1))" "$((wy + $2))" click 1; }

# ---- What each stop shows ----
sky="$(picture_pixel bg01.bmp 700 50)"
window_over_meadow="$(over 102A60 "$(picture_pixel bg01.bmp 780 590)")"
first_page() {
    expect_pixel 700 50 "$sky"
    expect_pixel 400 350 C8405A # the first character's dress, at the centre
    expect_pixel 400 220 F2CFA8 # her face
    expect_pixel 400 170 3A2A20 # her hair
    expect_pixel 780 590 "$window_over_meadow" 3
    expect_count 720x130+40+452 FFFFFF 800 "no white text on the page"
    expect_count 192x40+24+400 FFFFFF 30 "no speaker name"
    expect_cursor
}
event_picture() {
    expect_pixel 20 20 F8D0E0   # the pink sky of the flower field
    expect_pixel 400 350 6AA84F # its field, where no character stands now
    expect_count 720x130+40+452 808080 400 "no text in the read grey"
    expect_cursor
}
hill_again() {
    expect_pixel 700 50 "$sky"
    expect_pixel 400 350 C8405A
    expect_count 192x40+24+400 808080 30 "no speaker name"
    expect_cursor
}
second_character() {
    expect_pixel 700 50 "$sky"
    expect_pixel 400 350 3A70C8 # the second character's dress replaced the first one's
    expect_pixel 400 170 D8A830 # her hair
    expect_cursor
}
choice() {
    # Two frames at the window opacity across x 150-653, the first from y 136, the second from
    # y 263; the question in white in the message window; no cursor.
    expect_pixel 160 140 "$(over 203050 "$(picture_pixel bg01.bmp 160 140)")" 3
    expect_pixel 160 267 "$(over 203050 "$(picture_pixel bg01.bmp 160 267)")" 3
    expect_count 720x40+40+452 FFFFFF 150 "no question"
    expect_count 200x40+300+138 FFFFFF 100 "no first choice text"
    expect_count 200x40+300+265 FFFFFF 100 "no second choice text"
}
second_choice_hovered() {
    # The highlight, yellow at half its own alpha, lies over the second frame only.
    expect_pixel 160 140 "$(over 203050 "$(picture_pixel bg01.bmp 160 140)")" 3
    local lit
    lit="$(pixel 160 267)"
    [ $((16#${lit:0:2})) -ge 150 ] || why+=" the second frame is $lit, not lit;"
}
forest_route() {
    expect_pixel 600 50 1E4D2B # the forest
    expect_pixel 50 50 5A3A1E  # a trunk
    expect_pixel 210 350 C8405A # the first character on the left
    expect_pixel 590 350 3A70C8 # the second on the right
    expect_cursor
}
routes_meet() {
    expect_pixel 700 50 "$sky"
    expect_pixel 210 350 C8405A
    expect_pixel 590 350 3A70C8
    expect_count 720x130+40+452 808080 200 "no text in the read grey"
    expect_cursor
}

# ---- The play ----
wait_for 1-text-page first_page
click_at 400 100
wait_for 2-event-picture event_picture
click_at 400 100
wait_for 3-hill hill_again
click_at 400 100
wait_for 4-cross-fade second_character
click_at 400 100
wait_for 5-choice choice
xdotool mousemove "$((wx + 402))" "$((wy + 285))"
wait_for 6-choice-hovered second_choice_hovered
click_at 402 285
wait_for 7-forest-route forest_route
click_at 400 100
wait_for 8-routes-meet routes_meet

close_program
expect_clean_quit
echo "the story played through the forest route to the meeting of the roads; the program closed cleanly"
