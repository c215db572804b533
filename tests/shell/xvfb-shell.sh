#!/usr/bin/env bash
# The main window's own commands with the real program on the sample game under Xvfb (a
# 1024x768 screen, no window manager), driven by xdotool:
#   - the window carries the program's icon;
#   - during play, the settings dialog opened with the key O and confirmed with OK keeps the
#     message and name windows as they were (screenshots of their area before and after) and
#     brings no box;
#   - the maker's web page of the Help menu goes to the desktop's handler (a stand-in xdg-open
#     first on the search path), and "起動エラー" comes up only when the handler fails;
#   - SIGTERM, also while a box waits for its answer or the popup menu is open, ends the
#     program without a question, and writes the settings file and the read marks;
#   - on a machine without a sound device the start-up's boxes say so, and once they are
#     answered the game goes on to its title, silent.
# The program runs without the test switch that answers its boxes: the settings dialog exists
# then, and every box is a window of its own that the test would see.
#
#   xvfb-shell.sh PROGRAM SAMPLE-GAME OUTPUT-FOLDER
# The screenshots of the window area are left in OUTPUT-FOLDER/shell-*.png.
set -euo pipefail
program="$1"
sample="$2"
out="$3"

. "$(dirname "$0")/xvfb-common.sh"
. "$(dirname "$0")/xvfb-title.sh"
for tool in xdotool xprop import convert compare; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (tools/setup.sh installs it)"
done

# The stand-in for the desktop's handler: it notes its arguments and answers with the code in
# $work/handler-result (0 when there is none).
mkdir "$work/bin"
cat >"$work/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$@" >>"$work/opened"
exit "\$(cat "$work/handler-result" 2>/dev/null || echo 0)"
EOF
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

# The names of the program's visible windows, one a line.
window_names() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$pid" --name '' 2>/dev/null); do
        xdotool getwindowname "$w" 2>/dev/null || true
    done
}
# The names of its boxes: the visible windows besides the game's window (and its popup menu)
# and the settings dialog.
boxes() { window_names | grep -v -x -e '' -e 'ORVEL サンプルゲーム' -e 詳細設定 || true; }
# The game area below y 446, where the name and message windows are.
shoot_windows() { # NAME
    import -window root "$work/shot.png"
    convert "$work/shot.png" -crop "800x154+$wx+$((wy + 446))" +repage "$work/$1.png"
    cp "$work/$1.png" "$out/shell-$1.png"
}
# Pixels of the message window's area that differ between two shots.
differing() { compare -metric AE -fuzz 2% "$work/$1.png" "$work/$2.png" null: 2>&1 || true; }
# Whether a visible window has the title.
shown_window() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
# Waits up to ten seconds until a visible window has the title; false when none came.
wait_window() { # TITLE
    for _ in $(seq 1 100); do
        shown_window "$1" && return 0
        sleep 0.1
    done
    return 1
}

"$program" "$work/game" >"$work/log" 2>&1 &
pid=$!
find_window
# The window may be listed before the toolkit has given it all of its properties. grep reads
# the whole listing: one that stopped at the match would leave xprop writing into a closed pipe,
# which pipefail counts as a failure.
has_icon() { xprop -id "$wid" _NET_WM_ICON 2>/dev/null | grep 'Icon (48 x 48)' >/dev/null; }
for _ in $(seq 1 50); do
    has_icon && break
    sleep 0.1
done
has_icon || fail "the window has no icon"
echo "the window has the program's icon"

# From the title to the first page, which waits for its click once the click-wait cursor
# shows in the message window.
to_first_page() {
    local cursor=0
    start_from_title
    for _ in $(seq 1 300); do
        import -window root "$work/shot.png"
        cursor="$(convert "$work/shot.png" -crop "800x112+$wx+$((wy + 488))" +repage \
            -fill black +opaque '#A0C0FF' -fill white -opaque '#A0C0FF' \
            -format '%[fx:round(mean*w*h)]' info:)"
        [ "$cursor" -ge 40 ] && break
        sleep 0.2
    done
    [ "$cursor" -ge 40 ] || fail "the first page did not wait for its click"
    sleep 0.5
}

# ---- OK in the settings dialog during play ----
to_first_page
shoot_windows before
shoot_windows before-again
noise="$(differing before before-again)"
xdotool windowfocus --sync "$wid" key o
wait_window 詳細設定 || fail "the key O opened no settings dialog"
xdotool windowfocus --sync "$(xdotool search --onlyvisible --name 詳細設定 | head -n1)" key Return
# The dialog closes, or boxes come up over it.
for _ in $(seq 1 100); do
    shown_window 詳細設定 && [ -z "$(boxes)" ] || break
    sleep 0.1
done
sleep 0.5
[ -z "$(boxes)" ] || fail "boxes after OK: $(boxes | sort | uniq -c | tr '\n' ' ')"
! shown_window 詳細設定 || fail "OK did not close the settings dialog"
shoot_windows after
changed="$(differing before after)"
# Only the animated click-wait cursor may differ; a lost window picture changes tens of
# thousands of pixels.
[ "$changed" -le $((noise + 1500)) ] ||
    fail "OK in the settings dialog changed $changed pixels of the windows' area"
grep -q '^\[Display\]' "$work/game/orvel.ini" || fail "OK did not write the settings file"
echo "OK in the settings dialog kept the windows ($changed pixels differ) and brought no box"

# ---- The maker's web page ----
open_web_page() {
    xdotool windowfocus --sync "$wid" key --clearmodifiers alt+h
    sleep 0.3
    xdotool key p
}
open_web_page
for _ in $(seq 1 50); do [ -s "$work/opened" ] && break; sleep 0.1; done
[ "$(cat "$work/opened" 2>/dev/null)" = "https://example.org/orvel/" ] ||
    fail "the handler was given: $(cat "$work/opened" 2>/dev/null)"
sleep 0.5
[ -z "$(boxes)" ] || fail "a box came up for a page that opened: $(boxes)"
echo 3 >"$work/handler-result"
open_web_page
wait_window "ORVEL ver 3.33" || fail "no box when the handler failed"
box="$(xdotool search --onlyvisible --name "ORVEL ver 3.33" | head -n1)"
import -window "$box" "$out/shell-web-page-error.png"
# The box's only button is OK.
xdotool windowfocus --sync "$box" key Return
for _ in $(seq 1 100); do shown_window "ORVEL ver 3.33" || break; sleep 0.1; done
! shown_window "ORVEL ver 3.33" || fail "the box of the failed web page did not close"
echo "the web page went to the desktop's handler; its failure brought a box (shell-web-page-error.png)"

# ---- SIGTERM, while a box waits for its answer ----
open_web_page
wait_window "ORVEL ver 3.33" || fail "no box when the handler failed again"
rm -f "$work/game/orvel.ini"
terminate_program
[ "$status" -eq 0 ] || fail "the program ended with $status after SIGTERM (a box or question waits?)"
grep -q '^\[Display\]' "$work/game/orvel.ini" || fail "SIGTERM wrote no settings file"
grep -aq 's01' "$work/game/SaveXXX.dat" || fail "SIGTERM wrote no read marks"
echo "SIGTERM ended the program without a question and wrote the settings and read marks"

# ---- SIGTERM while the popup menu is open ----
"$program" "$work/game" >"$work/log" 2>&1 &
pid=$!
find_window
to_first_page
xdotool mousemove "$((wx + 400))" "$((wy + 200))" click 3
# The popup menu is a window of its own with the program's title.
for _ in $(seq 1 50); do
    [ "$(window_names | grep -c -x 'ORVEL サンプルゲーム')" -ge 2 ] && break
    sleep 0.1
done
[ "$(window_names | grep -c -x 'ORVEL サンプルゲーム')" -ge 2 ] ||
    fail "the right button opened no popup menu"
terminate_program
[ "$status" -eq 0 ] || fail "the program ended with $status after SIGTERM with its popup open"
echo "SIGTERM ended the program while its popup menu was open"

# ---- No sound device ----
# The boxes come one after another; each is answered with Return, as a player would. No window
# manager hands the focus back to the game afterwards: the program itself must.
SDL_AUDIODRIVER=no-such-driver "$program" "$work/game" >"$work/log" 2>&1 &
pid=$!
find_window
answered=0
for _ in $(seq 1 100); do
    box="$(boxes | head -n1)"
    if [ -n "$box" ]; then
        xdotool windowfocus --sync "$(xdotool search --onlyvisible --name "$box" | head -n1)" \
            key Return 2>/dev/null || true
        answered=$((answered + 1))
        sleep 0.3
    elif [ "$answered" -ge 2 ]; then
        break
    fi
    sleep 0.1
done
[ "$answered" -ge 2 ] || fail "no boxes about the missing sound device (answered $answered)"
wait_for_title
terminate_program
[ "$status" -eq 0 ] || fail "the program ended with $status after SIGTERM without a sound device"
echo "without a sound device the start-up's boxes came and went, and the title showed"
