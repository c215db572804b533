# shellcheck shell=bash
# The sample game's title screen for the tests under Xvfb; sourced after xvfb-common.sh, once
# find_window has placed the game area at $wx,$wy.

# Waits until the title has faded in (the Start button's own blue at its left end, where its
# caption does not reach), keeps a screenshot of it in $out/title-screenshot.png and clicks
# Start, which begins the story.
start_from_title() {
    local seen=""
    for _ in $(seq 1 300); do
        kill -0 "$pid" 2>/dev/null || fail "the program ended before its title showed"
        import -window root "$work/title.png"
        seen="$(convert "$work/title.png" -format "%[hex:p{$((wx + 572)),$((wy + 322))}]" info: |
            cut -c1-6)"
        [ "$seen" = "1C2C50" ] && break
        sleep 0.2
    done
    [ "$seen" = "1C2C50" ] || fail "no title screen: the Start button's place is $seen"
    convert "$work/title.png" -crop "800x600+$wx+$wy" +repage "$out/title-screenshot.png"
    xdotool mousemove "$((wx + 660))" "$((wy + 322))" click 1
    echo "shown: the title screen; Start clicked"
}
