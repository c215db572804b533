#!/usr/bin/env bash
# A return into an older page of the backlog, under Xvfb with the real program (a 1024x768
# screen with a white root window, no window manager; pointer, buttons and wheel from xdotool,
# screenshots from ImageMagick's import):
#   the story is read from the title's Start to page 4; the wheel turned up opens the backlog on
#   that page (its scene under the darkening, its lines, the page plate and the button bar);
#   two more turns page back to page 3 and then page 2 (each page's scene comes back darkened);
#   the continue button, hovered (lit, its help shown) and clicked, returns into page 2: the
#   flower field and its lines come back in the read grey, and clicks go on from it through
#   pages 3 and 4 to the choice.
# The program closes cleanly: it ends with 0 and the quit question is its only box.
#
#   xvfb-backlog.sh PROGRAM SAMPLE-GAME OUTPUT-FOLDER
# The screenshots are left in OUTPUT-FOLDER/backlog-*.png.
set -euo pipefail
. "$(dirname "$0")/xvfb-common.sh" "$@"
. "$(dirname "$0")/xvfb-title.sh"
. "$(dirname "$0")/xvfb-pages.sh"

# ---- The backlog ----
# The game under a black overlay at 255 - the setting Log Lumi (160 by default); the message
# window's place under the backlog window (its colour at 208 of 255); the page shown in white
# where the message window's lines are, the older pages stacked above it in lines of 30 pixels
# from y 444 up (to y 234 here); below them, above the window, the name area, the page plate
# and the button bar at the window's right corner, none of them under the older pages' text.
# The scene is looked at above the older pages: the sky, and the hair that tells the two
# characters apart.
darkened() { over 000000 "$1" 95; }
log_window="$(picture_pixel '_WinLog.psd[1]' 400 100)"
continue_button="$(picture_pixel '_lCont.psd[1]' 746 4)"
continue_lit="$(picture_pixel '_lCont.psd[2]' 746 4)"
plate_rim="$(picture_pixel '_WinLogPag.psd[1]' 1 16)"
expect_backlog() { # the colour of the page's scene at 780,590
    expect_pixel 780 590 "$(over "$log_window" "$(darkened "$1")" 208)" 3
    expect_pixel 752 469 "$continue_button"
    expect_count 720x24+40+500 FFFFFF 150 "no first line of the page"
    expect_count 360x22+84+415 FFFFFF 150 "no last line of the older pages"
    # The plate at (225,449) holds the label from x 275 on; the name is centred from x 24.
    expect_pixel 226 465 "$plate_rim"
    expect_none 44x24+229+453 FFFFFF "text on the page plate beside its label"
    expect_none 52x36+26+448 FFFFFF "text on the name area beside the name"
}
log_page_four() {
    expect_backlog "$(picture_pixel bg01.bmp 780 590)"
    expect_pixel 700 50 "$(darkened "$sky")" 3
    expect_pixel 400 170 "$(darkened D8A830)" 3 # Kanade's hair
}
log_page_three() {
    expect_backlog "$(picture_pixel bg01.bmp 780 590)"
    expect_pixel 700 50 "$(darkened "$sky")" 3
    expect_pixel 400 170 "$(darkened 3A2A20)" 3 # Hina's hair
}
log_page_two() {
    expect_backlog "$(picture_pixel ev01.bmp 780 590)"
    expect_pixel 20 20 "$(darkened F8D0E0)" 3 # the flower field's sky
    expect_pixel 780 100 "$(darkened F8D0E0)" 3
    expect_count 720x24+40+532 FFFFFF 150 "no second line of the page"
}
continue_hovered() {
    expect_pixel 20 20 "$(darkened F8D0E0)" 3
    expect_pixel 752 469 "$continue_lit"
    expect_help "$(over "$log_window" "$(darkened "$(picture_pixel ev01.bmp 785 584)")" 208)"
}
wheel_up() { xdotool mousemove "$((wx + 400))" "$((wy + 100))" click 4; }

start_program
find_window
start_from_title
read_to_page_four
wheel_up
wait_for 5-backlog-page-four log_page_four
wheel_up
wait_for 6-backlog-page-three log_page_three
wheel_up
wait_for 7-backlog-page-two log_page_two
point_at 774 476
wait_for 8-continue-hovered continue_hovered
click_at 774 476
ink=808080
wait_for 9-back-in-page-two event_page
click_at 400 100
wait_for 10-page-three-again hill_page
click_at 400 100
wait_for 11-page-four-again kanade_page
click_at 400 100
ink=FFFFFF
wait_for 12-the-choice choice_page
close_program
expect_clean_quit
echo "the backlog went back two pages and returned into page 2; the story went on from it"
