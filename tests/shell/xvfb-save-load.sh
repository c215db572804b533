#!/usr/bin/env bash
# A player's save survives the program's end, under Xvfb with the real program (a 1024x768
# screen with a white root window, no window manager; pointer and buttons from xdotool,
# screenshots from ImageMagick's import):
#   the story is read from the title's Start to page 4 (Kanade's two lines over the hill); the
#   save icon on the icon bar opens the save screen, whose pictures show; a click on slot 3
#   saves there (the program's test switch takes the proposed comment) and the slot then shows
#   the page's thumbnail and comment; the return button
#   leaves the screen for the page; the program is closed and started again; the title's Load
#   opens the load screen, which shows slot 3 with its thumbnail; a click on it loads the game:
#   page 4 comes back, its scene, speaker and lines in their places and in the read grey, and
#   a click goes on to the choice that follows it.
# Both runs close cleanly: they end with 0 and the quit question is their only box.
#
#   xvfb-save-load.sh PROGRAM SAMPLE-GAME OUTPUT-FOLDER
# The screenshots are left in OUTPUT-FOLDER/save-load-*.png.
set -euo pipefail
. "$(dirname "$0")/xvfb-common.sh" "$@"
. "$(dirname "$0")/xvfb-title.sh"
. "$(dirname "$0")/xvfb-pages.sh"

# ---- The save and load screens ----
# Slot n's row on the first page is row n - 1: from (436, 111 + 37 (n - 1)), 302x32; its label
# in white from 7 pixels inside. The hovered slot's thumbnail is at (75,165), 320x240: column t
# of it shows the scene's column 10 (t / 4) + 2 (t % 4 + 1), row likewise.
slot_y() { echo $((111 + 37 * ($1 - 1))); }
thumb_x() { echo $((75 + $1 / 10 * 4 + $1 % 10 / 2 - 1)); }
thumb_y() { echo $((165 + $1 / 10 * 4 + $1 % 10 / 2 - 1)); }
# The screen's own pictures: its background, the first page's tab current (frame 2), the
# return button; and every slot's label.
list_screen() { # BACKGROUND
    expect_pixel 20 20 "$(picture_pixel "$1" 20 20)"
    expect_pixel 60 300 "$(picture_pixel "$1" 60 300)"
    expect_pixel 445 70 "$(picture_pixel '_MLSaveP1.psd[3]' 445 70)" # the current tab
    expect_pixel 530 70 "$(picture_pixel '_MLSaveP2.psd[1]' 530 70)"
    expect_pixel 630 550 "$(picture_pixel '_MLSaveRet.psd[1]' 630 550)"
    local n
    for n in 1 2 3 11; do
        expect_count "290x24+443+$(($(slot_y "$n") + 4))" FFFFFF 60 "no label in slot $n"
    done
}
# Slot 3 hovered and holding page 4: the highlight's frame on its row, the thumbnail of the
# scene (Kanade's dress, the sky), and the comment, Kanade's name and lines, in three rows.
slot_three_holds_page_four() {
    expect_pixel 437 "$(slot_y 3)" FFE080
    expect_pixel "$(thumb_x 402)" "$(thumb_y 352)" 3A70C8 4
    expect_pixel "$(thumb_x 702)" "$(thumb_y 52)" "$sky" 4
    expect_count 312x24+79+424 FFFFFF 100 "no first comment row"
    expect_count 312x24+79+484 FFFFFF 100 "no third comment row"
}
save_screen() {
    list_screen _MLSaveBack.bmp
    expect_pixel 235 285 000000 # no thumbnail: no slot is hovered
}
slot_three_saved() {
    list_screen _MLSaveBack.bmp
    slot_three_holds_page_four
}
load_screen() {
    list_screen _MLLoadBack.bmp
    slot_three_holds_page_four
}
# Hovering the save icon lights it and shows what it does in the message window's corner.
save_icon_hovered() {
    expect_pixel 384 469 "$(picture_pixel '_iSave.psd[2]' 378 4)"
    expect_help "$(over 102A60 "$(picture_pixel bg01.bmp 785 584)")"
}
save_icon=(406 475)

# ---- The first run: read, save to slot 3, quit ----
start_program
find_window
start_from_title
read_to_page_four
point_at "${save_icon[@]}"
wait_for 5-save-icon-hovered save_icon_hovered
click_at "${save_icon[@]}"
wait_for 6-save-screen save_screen
click_at 587 $(($(slot_y 3) + 16))
wait_for 7-saved-to-slot-3 slot_three_saved
[ "$(stat -c %s "$work/game/Save003.dat")" -eq 1088475 ] || fail "Save003.dat is not a whole save"
[ "$(stat -c %s "$work/game/Save003s.bmp")" -eq 230454 ] || fail "Save003s.bmp is not a thumbnail"
click_at 678 551
wait_for 8-back-on-page-four kanade_page
close_program
expect_clean_quit
echo "page 4 was saved to slot 3 through the save screen; the program closed cleanly"

# ---- The second run: load slot 3 from the title ----
start_program
find_window
load_from_title
point_at 587 $(($(slot_y 3) + 16))
wait_for 9-load-screen load_screen
click_at 587 $(($(slot_y 3) + 16))
ink=808080
wait_for 10-loaded-page-four kanade_page
click_at 400 100
wait_for 11-the-choice-after-it choice_page
close_program
expect_clean_quit
echo "slot 3 loaded from the title brought page 4 back, and the story went on to the choice"
