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
# meet. Every page is new, so its text and names are white; the names and the lines are looked
# for where they belong. Then the program is closed as its close box does (ORVEL_TEST_ANSWER_QUESTIONS=yes
# answers the quit question and prints every box): it ends with 0 and no box but the question
# came up.
#
#   xvfb-story.sh PROGRAM SAMPLE-GAME OUTPUT-FOLDER
# The screenshots are left in OUTPUT-FOLDER/story-*.png.
set -euo pipefail
. "$(dirname "$0")/xvfb-common.sh" "$@"
. "$(dirname "$0")/xvfb-title.sh"
. "$(dirname "$0")/xvfb-pages.sh"

start_program
find_window
start_from_title

# ---- What each stop shows ----
# Every page is read for the first time: its text and names are white.
first_page() {
    page_one
    # The message window over the meadow at the window opacity.
    expect_pixel 780 590 "$(over 102A60 "$(picture_pixel bg01.bmp 780 590)")" 3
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
    expect_no_speaker
    expect_lines 1
    expect_cursor
}
routes_meet() {
    expect_pixel 700 50 "$sky"
    expect_pixel 210 350 C8405A
    expect_pixel 590 350 3A70C8
    expect_lines 1
    expect_cursor
}

# ---- The play ----
wait_for 1-text-page first_page
click_at 400 100
wait_for 2-event-picture event_page
click_at 400 100
wait_for 3-hill hill_page
click_at 400 100
wait_for 4-cross-fade kanade_page
click_at 400 100
wait_for 5-choice choice_page
xdotool mousemove "$((wx + 402))" "$((wy + 285))"
wait_for 6-choice-hovered second_choice_hovered
click_at 402 285
wait_for 7-forest-route forest_route
click_at 400 100
wait_for 8-routes-meet routes_meet

close_program
expect_clean_quit
echo "the story played through the forest route to the meeting of the roads; the program closed cleanly"
