#!/usr/bin/env bash
# Quick save and quick load, and auto and skip mode from the icon bar, under Xvfb with the real
# program (a 1024x768 screen with a white root window, no window manager; pointer, buttons and
# keys from xdotool, screenshots from ImageMagick's import):
#   the story is read from the title's Start to page 3 (Hina's one line on the hill); Shift+F2
#   saves it quickly (the notice shows at the top right); the story is read on through page 4
#   to the choice, where Shift+F1 loads the quick save: page 3 comes back with its one line in
#   the read grey. The auto icon (auto mode slowed down in the settings file, so that the page
#   it shows is seen) then goes on by itself: page 4 shows with the mark of auto mode
#   in the cursor's place and, once its voice has played, the choice follows unclicked; the
#   first choice leads to the sea, a page not read before, which stops auto mode. Shift+F1
#   brings page 3 back once more, and the skip icon passes page 4, read before, up to the
#   choice, where the first choice shows in the read grey now; the second choice leads to the
#   forest, which stops skip mode.
# The program closes cleanly: it ends with 0 and the quit question is its only box, so no
# picture of the modes was missing.
#
#   xvfb-quick.sh PROGRAM SAMPLE-GAME OUTPUT-FOLDER
# The screenshots are left in OUTPUT-FOLDER/quick-*.png.
set -euo pipefail
. "$(dirname "$0")/xvfb-common.sh" "$@"
. "$(dirname "$0")/xvfb-title.sh"
. "$(dirname "$0")/xvfb-pages.sh"

# The notice "［クイックセーブしました］", 13 characters of 24 pixels from the right edge. It
# shows for about a second: the page is checked only on a screenshot that has it, so that the
# screenshots come as often as a busy machine allows.
quick_save_notice() {
    expect_count 312x28+488+4 FFFFFF 100 "no quick-save notice"
    [ -z "$why" ] || return 0
    hill_page
}
# The routes after the choice, both characters in front of the sea or the forest, one line.
route_page() { # the colour of the route's picture at 600,100
    expect_pixel 600 100 "$1"
    expect_pixel 210 350 C8405A
    expect_pixel 590 350 3A70C8
    expect_no_speaker
    expect_lines 1
    expect_cursor
}
sea_page() { route_page 8CC8F0; }
forest_page() { route_page 1E4D2B; }
auto_icon=(688 470)
skip_icon=(628 470)

# The player has slowed auto mode down (its wait after a voice 5 x 19 + 100 ms by default,
# here 150 x 19 + 100): the page that auto mode shows stays about four seconds, long enough for
# its screenshots and checks even on a machine busy with other tests.
printf '[Skip]\r\nWait=150\r\n' >"$work/game/orvel.ini"
start_program
find_window
start_from_title
wait_for 1-page-one page_one
click_at 400 100
wait_for 2-event-page event_page
click_at 400 100
wait_for 3-hill-page hill_page
xdotool key shift+F2
wait_for 4-quick-saved quick_save_notice
[ "$(stat -c %s "$work/game/Save800.dat")" -eq 1088475 ] || fail "Save800.dat is not a whole save"
click_at 400 100
wait_for 5-page-four kanade_page
click_at 400 100
wait_for 6-the-choice choice_page
xdotool key shift+F1
ink=808080
wait_for 7-quick-loaded-page-three hill_page

click_at "${auto_icon[@]}"
mark=auto
wait_for 8-auto-page-four kanade_page
wait_for 9-auto-reached-the-choice choice_page
click_at 402 158
ink=FFFFFF mark=cursor
wait_for 10-sea-stops-auto sea_page

xdotool key shift+F1
ink=808080
wait_for 11-page-three-once-more hill_page
click_at "${skip_icon[@]}"
first_choice_ink=808080 # taken to the sea
wait_for 12-skipped-to-the-choice choice_page
click_at 402 285
ink=FFFFFF
wait_for 13-forest-stops-skip forest_page

close_program
expect_clean_quit
echo "the quick save came back at page 3; auto and skip mode went on by themselves and stopped at new pages"
