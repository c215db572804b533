# shellcheck shell=bash
# The pages of the sample's story as a player sees them at their click waits, for the tests under
# Xvfb; sourced after xvfb-common.sh. Each page check looks at the scene, the speaker's name and
# the lines of text in the colour $ink: white (FFFFFF) for a page not read before, the read grey
# (808080) for one that was. Lines are 32 pixels apart from y 500; the name window's text is
# centred from x 24 at y 446, so that a name of one character ("奏") leaves the 12 pixels on
# either side of its cell free, which a name of two ("陽菜") covers.

ink=FFFFFF
sky="$(picture_pixel bg01.bmp 700 50)"

expect_lines() { # how many lines of text the page has (1 or 2)
    expect_count 720x24+40+500 "$ink" 150 "no first line of text"
    if [ "$1" -ge 2 ]; then
        expect_count 720x24+40+532 "$ink" 150 "no second line of text"
    else
        expect_none 720x24+40+532 "$ink" "a second line of text"
    fi
}
expect_hina_speaks() {
    expect_count 12x22+86+448 "$ink" 5 "no left half of the name 陽菜"
    expect_count 12x22+117+448 "$ink" 5 "no right half of the name 陽菜"
}
expect_kanade_speaks() {
    expect_count 18x18+98+450 "$ink" 10 "no name 奏"
    expect_none 12x22+84+448 "$ink" "a name wider than 奏"
    expect_none 12x22+119+448 "$ink" "a name wider than 奏"
}
expect_no_speaker() { expect_none 192x40+24+446 "$ink" "a speaker's name"; }
expect_hina_stands() {
    expect_pixel 400 350 C8405A # her dress, at the centre
    expect_pixel 400 220 F2CFA8 # her face
    expect_pixel 400 170 3A2A20 # her hair
}

# The help of a hovered icon or button: its text in white on a dark box at the message window's
# bottom right, laid at 176 of 255 over what is beneath (given at 785,584).
expect_help() {
    expect_pixel 785 584 "$(over 000000 "$1" 176)" 3
    expect_count 240x20+548+574 FFFFFF 10 "no help text"
}

# Page 1: Hina greets the player on the hill, two lines.
page_one() {
    expect_pixel 700 50 "$sky"
    expect_hina_stands
    expect_hina_speaks
    expect_lines 2
    expect_cursor
}
# Page 2: the flower field, told without a speaker, two lines.
event_page() {
    expect_pixel 20 20 F8D0E0   # the pink sky of the flower field
    expect_pixel 400 350 6AA84F # its field, where no character stands now
    expect_no_speaker
    expect_lines 2
    expect_cursor
}
# Page 3: back on the hill, Hina's one line.
hill_page() {
    expect_pixel 700 50 "$sky"
    expect_hina_stands
    expect_hina_speaks
    expect_lines 1
    expect_cursor
}
# Page 4: Kanade in Hina's place after the cross-fade, two lines.
kanade_page() {
    expect_pixel 700 50 "$sky"
    expect_pixel 400 350 3A70C8 # her dress replaced Hina's
    expect_pixel 400 170 D8A830 # her hair
    expect_kanade_speaks
    expect_lines 2
    expect_cursor
}
# The choice after page 4: two frames at the window's opacity across x 150-653, the first from
# y 136, the second from y 263, the question in white in the message window; no click-wait
# cursor. A choice taken before is in the read grey ($first_choice_ink, $second_choice_ink).
first_choice_ink=FFFFFF
second_choice_ink=FFFFFF
choice_page() {
    expect_pixel 160 140 "$(over 203050 "$(picture_pixel bg01.bmp 160 140)")" 3
    expect_pixel 160 267 "$(over 203050 "$(picture_pixel bg01.bmp 160 267)")" 3
    expect_count 720x40+40+492 FFFFFF 150 "no question"
    expect_count 200x40+300+138 "$first_choice_ink" 100 "no first choice text"
    expect_count 200x40+300+265 "$second_choice_ink" 100 "no second choice text"
}

# Reads the story from the title's Start to page 4, clicking on the sky at each page.
read_to_page_four() {
    wait_for 1-page-one page_one
    click_at 400 100
    wait_for 2-event-page event_page
    click_at 400 100
    wait_for 3-hill-page hill_page
    click_at 400 100
    wait_for 4-kanade-page kanade_page
}
