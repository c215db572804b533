#!/usr/bin/env bash
# Builds the sample game into a game folder: the scripts of scr/ (UTF-8 text) as CP932 scripts
# with CR LF line ends, pictures, music, voices and a sound made by ImageMagick and sox, all
# packed into the game's archives with the packing tool, and the keyboard help beside them. The
# unpacked parts are kept in GAME-FOLDER.parts.
#   make-sample.sh SOURCE-FOLDER GAME-FOLDER ORVEL-PACK
set -euo pipefail
for tool in iconv sed convert sox; do
    command -v "$tool" >/dev/null || { echo "make-sample.sh: $tool is not installed (tools/setup.sh installs it)" >&2; exit 1; }
done
src="$1"
out="$2"
pack="$3"
work="$out.parts"
rm -rf "$work"
mkdir -p "$work/scr" "$work/cg" "$work/wav" "$out"
export LC_ALL=C

# Scripts: the marker 'N' (plain text), then the text in CP932 with CR LF line ends.
for text in "$src"/scr/*.txt; do
    name="$(basename "$text" .txt)"
    { printf 'N'; iconv -f UTF-8 -t CP932 "$text" | sed 's/$/\r/'; } >"$work/scr/$name.scr"
done

# Pictures. Flat colours where the tests look: each background and the event picture has a
# colour of its own at the top corners, and the two characters have dresses of different colours.
# Backgrounds and the event picture are 24-bit BMPs; characters, icons and choice frames are PSDs
# with alpha (their canvases carry a colour, or ImageMagick writes grey-scale files).
#   bg01: a sky with a meadow and a sun (the hill);  bg02: sky over the sea;
#   bg03: a dark forest with trunks;  ev01: a flower field under a pink sky.
convert -size 800x420 gradient:'#3f6fc4-#bfe3ff' \
    \( -size 800x180 gradient:'#4c9a3c-#2f6a28' \) -append \
    -fill '#ffe070' -draw 'circle 640,110 640,160' \
    -type TrueColor BMP3:"$work/cg/bg01.bmp"
convert -size 800x300 xc:'#8cc8f0' \( -size 800x300 xc:'#1d5fa8' \) -append \
    -fill '#f8f0d8' -draw 'rectangle 0,520 799,599' \
    -type TrueColor BMP3:"$work/cg/bg02.bmp"
convert -size 800x600 xc:'#1e4d2b' -fill '#5a3a1e' \
    -draw 'rectangle 30,0 90,599' -draw 'rectangle 700,0 760,599' -draw 'rectangle 380,0 420,599' \
    -type TrueColor BMP3:"$work/cg/bg03.bmp"
convert -size 800x300 xc:'#f8d0e0' \( -size 800x300 xc:'#6aa84f' \) -append \
    -fill '#f06090' -draw 'circle 120,400 120,430' -draw 'circle 300,470 300,500' \
    -draw 'circle 520,390 520,420' -draw 'circle 680,500 680,530' \
    -fill '#fff080' -draw 'circle 200,540 200,560' -draw 'circle 600,450 600,470' \
    -type TrueColor BMP3:"$work/cg/ev01.bmp"
# A standing figure on a transparent 300x600 canvas: dress, face, hair.
figure() {
    convert -size 300x600 xc:'#00000000' \
        -fill "$2" -draw 'ellipse 150,440 100,160 0,360' \
        -fill '#f2cfa8' -draw 'circle 150,220 150,285' \
        -fill "$3" -draw 'ellipse 150,195 72,45 180,360' \
        -depth 8 -type TrueColorAlpha PSD:"$work/cg/$1.psd"
}
figure chara01 '#c8405a' '#3a2a20'
figure chara02 '#3a70c8' '#d8a830'

# The message window (the tests look for its blue under the text) and the name window, which
# sits above it, below the older pages of the backlog.
convert -size 800x112 xc:'#102a60' -fill '#6080c0' -draw 'rectangle 0,0 799,3' \
    -type TrueColor BMP3:"$work/cg/win.bmp"
convert -size 192x40 xc:'#603018' -type TrueColor BMP3:"$work/cg/name.bmp"

font=IPAGothic
# A layered PSD: a W x H canvas, then one layer per frame, drawn by the ImageMagick arguments
# that follow each "--".
#   frames OUT W H -- ARGUMENTS... [-- ARGUMENTS...]...
frames() {
    local out="$1" w="$2" h="$3" a started=""
    shift 3
    local args=(-size "${w}x${h}" xc:'#20406001') layer=()
    for a in "$@" --; do
        if [ "$a" != -- ]; then
            layer+=("$a")
            continue
        fi
        [ -z "$started" ] ||
            args+=(\( -size "${w}x${h}" xc:'#20406000' "${layer[@]}" -set page +0+0 \))
        started=1 layer=()
    done
    convert "${args[@]}" -depth 8 -type TrueColorAlpha PSD:"$work/cg/$out"
}
# A label centred on the point X,Y of a W x H picture: the arguments for a frame.
#   centred W H X Y POINTSIZE COLOUR TEXT
centred() {
    local at
    at="$(printf '%+d%+d' $(($3 - $1 / 2)) $(($4 - $2 / 2)))"
    echo -font "$font" -pointsize "$5" -fill "$6" -gravity center -annotate "$at"
}
# The bars over the message window (the icon bar, the backlog's buttons): a plate and buttons,
# each a picture of the whole bar (794x22, placed at the window's corner) holding its button in
# its place with its name; frame 0 normal, frame 1 hovered.
#   bar_button NAME X COLOUR HOVER LABEL
bar_button() {
    local box="rectangle $2,3 $(($2 + 48)),18" text
    read -ra text <<<"$(centred 794 22 $(($2 + 24)) 11 11 '#10203a')"
    frames "$1" 794 22 -- -fill "$3" -draw "$box" "${text[@]}" "$5" -gravity northwest \
        -- -fill "$4" -draw "$box" "${text[@]}" "$5" -gravity northwest
}
# The icon bar: eight icons on a plate at the window's right.
frames _iBack.psd 794 22 -- -fill '#304870' -draw 'rectangle 308,0 793,21'
bar_button _iLoad.psd 316 '#60a8c8' '#b0e8ff' ロード
bar_button _iSave.psd 376 '#c87890' '#ffc0d0' セーブ
bar_button _iPrevSel.psd 436 '#8890b8' '#d0d8ff' 前選択
bar_button _iNextSel.psd 496 '#b8a888' '#fff0d0' 次選択
bar_button _iLog.psd 556 '#a0a0a0' '#ffffff' ログ
bar_button _iSkip.psd 616 '#80c080' '#c0ffc0' スキップ
bar_button _iAuto.psd 676 '#c0a060' '#ffe0a0' オート
bar_button _iOption.psd 736 '#a080c0' '#e0c0ff' 設定
# What a hovered button does, one frame per button, shown in the message window's bottom right,
# below the mode marks and beside the third row, which the story's pages leave empty.
#   guide OUT LABEL...
guide() {
    local out="$1" label args=()
    shift
    for label in "$@"; do
        args+=(-- -fill '#000000b0' -draw 'roundrectangle 540,84 792,108 6,6'
            -font "$font" -pointsize 16 -fill '#ffffff' -annotate +552+102 "$label")
    done
    frames "$out" 800 112 "${args[@]}"
}
guide _iMessage.psd バックログを見る ロード画面を開く セーブ画面を開く 前の選択肢に戻る \
    次の選択肢まで進む スキップする オートモードにする 設定を開く ゲームを終える
# The click-wait cursors: a small pulsing square of a colour nothing else on the screen has, and
# the marks of auto and skip mode in its place, pulsing between two colours of their own.
frames _Ret.psd 16 16 -- -fill '#a0c0ff' -draw 'rectangle 2,2 13,13' \
    -- -fill '#a0c0ff' -draw 'rectangle 4,4 11,11'
mode_cursor() { # NAME TEXT COLOUR DIMMED
    local text
    read -ra text <<<"$(centred 48 16 24 8 12 '#202020')"
    frames "$1" 48 16 -- -fill "$3" -draw 'roundrectangle 0,0 47,15 4,4' "${text[@]}" "$2" \
        -gravity northwest -- -fill "$4" -draw 'roundrectangle 0,0 47,15 4,4' "${text[@]}" "$2" \
        -gravity northwest
}
mode_cursor _RetAuto.psd AUTO '#ffd060' '#b08830'
mode_cursor _RetSkip.psd SKIP '#70e090' '#409058'
# The notices of the jump to the next choice and of the way back to the last one.
notice() { # NAME TEXT
    frames "$1" 800 600 -- -fill '#000000b0' -draw 'roundrectangle 8,8 340,44 8,8' \
        -font "$font" -pointsize 20 -fill '#ffffff' -annotate +22+34 "$2"
}
notice _Skip.psd 次の選択肢まで進みます
notice _Return.psd 前の選択肢に戻ります
# Choice frames across the 21 cells from x 150, and their highlight.
frames sel.psd 800 44 -- -fill '#203050' -draw 'rectangle 150,0 653,43'
frames sel_S.psd 800 44 -- -fill '#ffe08080' -draw 'rectangle 150,0 653,43'

# A short chime.
sox -n -r 22050 -b 16 -c 1 "$work/wav/se01.wav" synth 0.3 sine 880 fade 0 0.3 0.1

# ---- The title screen ----
# An evening sky over two hills with the game's name; five buttons on the right, each a picture
# placed at the screen's origin holding its button in its place (frame 0 normal, 1 hovered).
convert -size 800x600 gradient:'#1b2a5a-#e89a6a' \
    -fill '#2a3a2a' -draw 'ellipse 160,640 420,200 0,360' \
    -fill '#3a4a30' -draw 'ellipse 640,660 400,180 0,360' \
    -font "$font" -pointsize 48 -fill '#fff4e0' -annotate +60+140 'ORVEL' \
    -pointsize 30 -annotate +64+190 'サンプルゲーム' \
    -type TrueColor BMP3:"$work/cg/_MnBack.bmp"
# Each button's picture reaches from the screen's origin to the button's far corner.
# NAME W H X Y LABEL POINTSIZE, then "normal-fill normal-text" and further frames' colours
button() {
    local out="$1" w="$2" h="$3" x="$4" y="$5" label="$6" size="$7" args=() text
    shift 7
    while [ $# -ge 2 ]; do
        read -ra text <<<"$(centred $((x + w)) $((y + h)) $((x + w / 2)) $((y + h / 2)) "$size" "$2")"
        args+=(-- -fill "$1" -draw "roundrectangle $x,$y $((x + w - 1)),$((y + h - 1)) 8,8"
            "${text[@]}" "$label" -gravity northwest)
        shift 2
    done
    frames "$out" $((x + w)) $((y + h)) "${args[@]}"
}
i=0
for entry in _MnStart:はじめから _MnLoad:つづきから _MnOmake:おまけ _MnOption:設定 _MnEnd:終了; do
    button "${entry%%:*}.psd" 200 44 560 $((300 + 56 * i)) "${entry#*:}" 22 \
        '#1c2c50' '#e8eefc' '#f0b040' '#402000'
    i=$((i + 1))
done
# Music streams into a buffer of its decoded size, which the "fact" chunk gives; sox writes
# none for PCM, so the header is put together here around sox's raw samples (22050 Hz mono).
le16() { printf "$(printf '\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16 & 65535)); }
music() { # OUT, then the synth effects of sox
    local out="$1" raw="$work/music.raw"
    shift
    sox -n -r 22050 -b 16 -c 1 -e signed-integer -t raw "$raw" "$@"
    local bytes
    bytes="$(stat -c %s "$raw")"
    {
        printf 'RIFF'; le32 $((48 + bytes)); printf 'WAVE'
        printf 'fmt '; le32 16; le16 1; le16 1; le32 22050; le32 44100; le16 2; le16 16
        printf 'fact'; le32 4; le32 $((bytes / 2))
        printf 'data'; le32 "$bytes"
        cat "$raw"
    } >"$out"
    rm -f "$raw"
}
# Two title themes, one chosen at random: slow arpeggios.
music "$work/wav/bgm19.wav" synth 1 pluck C4 : synth 1 pluck E4 : synth 1 pluck G4 \
    : synth 1 pluck E4 gain -6
music "$work/wav/bgm20.wav" synth 1 pluck A3 : synth 1 pluck C4 : synth 1 pluck E4 \
    : synth 1 pluck C4 gain -6

# ---- The bonus section ----
# The tab bar (frame 0 normal, 1 hovered, 2 current) and the four page tabs of the gallery.
tab_colours=('#203050' '#e8eefc' '#5070b0' '#ffffff' '#f0b040' '#402000')
i=0
for entry in _OmCgCg:ギャラリー _OmCgPink:イラスト _OmCgMu:音楽; do
    button "${entry%%:*}.psd" 140 40 $((40 + 150 * i)) 24 "${entry#*:}" 20 "${tab_colours[@]}"
    i=$((i + 1))
done
button _OmCgRet.psd 120 40 640 24 戻る 20 "${tab_colours[@]}"
for p in 1 2 3 4; do
    button "_OmCgP$p.psd" 50 30 $((500 + 60 * (p - 1))) 84 "$p" 18 "${tab_colours[@]}"
done
convert -size 800x600 gradient:'#202838-#404a60' -type TrueColor BMP3:"$work/cg/_OmCgBack.bmp"
# The gallery sheets: every tile's place on frames 0 (locked), 1 (seen) and 2 (hovered); only
# the first tile, the flower field, has a picture.
locked=() flower=(-fill '#f8d0e0' -draw 'rectangle 86,134 205,178'
    -fill '#6aa84f' -draw 'rectangle 86,179 205,223' -fill '#f06090' -draw 'circle 120,200 120,206')
for t in $(seq 0 19); do
    x=$((86 + 130 * (t % 5))) y=$((134 + 100 * (t / 5)))
    locked+=(-draw "rectangle $x,$y $((x + 119)),$((y + 89))")
done
frames _OmCg1.psd 800 600 -- -fill '#506070' "${locked[@]}" \
    -- -fill '#506070' "${locked[@]}" "${flower[@]}" \
    -- -fill '#506070' "${locked[@]}" -fill '#ffe070' -draw 'rectangle 82,130 209,227' "${flower[@]}"
frames _OmCg2.psd 800 600 -- -fill '#506070' "${locked[@]}"
cp "$work/cg/_OmCg2.psd" "$work/cg/_OmCg3.psd"
cp "$work/cg/_OmCg2.psd" "$work/cg/_OmCg4.psd"
# The second gallery: six pictures in two rows (frame 1 hovered).
convert -size 800x600 gradient:'#382028-#604050' -type TrueColor BMP3:"$work/cg/_OmPinkBack.bmp"
for k in 0 1 2 3 4 5; do
    x=$((70 + 230 * (k % 3))) y=$((120 + 200 * (k / 3)))
    button "_OmPink$((k + 1)).psd" 200 150 "$x" "$y" "$((k + 1))" 40 \
        '#c08090' '#ffffff' '#f0b0c0' '#402030'
done
# The music room: 20 tracks in two columns, the left end of each free for the play marker.
convert -size 800x600 gradient:'#182838-#305060' -type TrueColor BMP3:"$work/cg/_OmMuBack.bmp"
convert -size 24x32 xc:'#00000000' -fill '#f0b040' -draw 'polygon 4,4 20,16 4,28' \
    -depth 8 -type TrueColorAlpha PSD:"$work/cg/_OmMuPlay.psd"
# Each track is a picture of its own size, placed where the game's table puts it.
for t in $(seq 1 20); do
    label="$(printf 'Track %02d' "$t")"
    frames "$(printf '_OmMu%02d.psd' "$t")" 278 36 \
        -- -fill '#203050' -draw 'roundrectangle 28,0 277,35 8,8' \
        -font "$font" -pointsize 18 -fill '#e8eefc' -gravity center -annotate +14+0 "$label" \
        -gravity northwest \
        -- -fill '#5070b0' -draw 'roundrectangle 28,0 277,35 8,8' \
        -font "$font" -pointsize 18 -fill '#ffffff' -gravity center -annotate +14+0 "$label" \
        -gravity northwest
    # The tracks: a few notes each, rising from track to track; 19 and 20 are the title's.
    [ "$t" -gt 18 ] || music "$work/wav/$(printf 'bgm%02d.wav' "$t")" \
        synth 0.5 pluck "%$((t - 12))" : synth 0.5 pluck "%$((t - 8))" \
        : synth 1 pluck "%$((t - 5))" gain -6
done

# ---- The save and load screens ----
# One layout in two colours, wine red for saving and blue for loading: the hovered slot's
# thumbnail in a frame on the left (75,165, 320x240) above its comment (three rows from 79,424),
# the eleven slot rows on the right (from 436,111 every 37 pixels, 302x32), the four page tabs
# above the rows (frame 2 the page shown) and the return button below them.
save_screen() { # OUT TITLE TOP BOTTOM PLATE FRAME
    local rows=() r
    for r in $(seq 0 10); do
        rows+=(-draw "rectangle 436,$((111 + 37 * r)) 737,$((142 + 37 * r))")
    done
    convert -size 800x600 gradient:"$3-$4" \
        -font "$font" -pointsize 36 -fill '#ffffff' -annotate +48+72 "$2" \
        -fill "$6" -draw 'rectangle 71,161 398,408' -fill '#000000' -draw 'rectangle 75,165 394,404' \
        -fill "$5" -draw 'rectangle 71,418 398,516' "${rows[@]}" \
        -type TrueColor BMP3:"$work/cg/$1"
}
save_screen _MLSaveBack.bmp セーブ '#5a2040' '#1a0814' '#6a3050' '#c090a8'
save_screen _MLLoadBack.bmp ロード '#204a6a' '#081420' '#305a7a' '#90b0c8'
# The highlight of the hovered row: a yellow frame over a faint yellow.
frames _MLSaveSel.psd 302 32 -- -fill '#ffe08050' -draw 'rectangle 2,2 299,29' \
    -fill '#ffe080' -draw 'rectangle 0,0 301,1' -draw 'rectangle 0,30 301,31' \
    -draw 'rectangle 0,2 1,29' -draw 'rectangle 300,2 301,29'
for p in 1 2 3 4; do
    button "_MLSaveP$p.psd" 70 36 $((436 + 78 * (p - 1))) 64 "$p" 20 "${tab_colours[@]}"
done
button _MLSaveRet.psd 118 40 620 532 戻る 20 '#203050' '#e8eefc' '#5070b0' '#ffffff'

# ---- The backlog ----
# Its window over the message window, the name area over the name window, the page plate above
# the window's left part (the page label at 275,455), and the bar of buttons at the right; all
# of them below y 444, where the older pages' lines end.
frames _WinLog.psd 800 112 -- -fill '#0c2a20d0' -draw 'rectangle 0,0 799,111' \
    -fill '#60c090' -draw 'rectangle 0,0 799,3'
frames _WinLogNam.psd 192 40 -- -fill '#1c4030d0' -draw 'rectangle 0,0 191,39'
frames _WinLogPag.psd 120 32 -- -fill '#60c090' -draw 'roundrectangle 0,0 119,31 6,6' \
    -fill '#204030' -draw 'roundrectangle 2,2 117,29 5,5'
frames _lBack.psd 794 22 -- -fill '#2c5040' -draw 'rectangle 436,0 793,21'
bar_button _lTop.psd 444 '#70a890' '#c0f0d8' 最初
bar_button _lPrev.psd 504 '#70a890' '#c0f0d8' 前へ
bar_button _lNext.psd 564 '#70a890' '#c0f0d8' 次へ
bar_button _lBottom.psd 624 '#70a890' '#c0f0d8' 最新
bar_button _lVo.psd 684 '#b0a070' '#f0e0b0' 音声
bar_button _lCont.psd 744 '#c08870' '#ffd0b8' 再開
guide _lMessage.psd 声をもう一度聞く このページから再開する 前のページ 次のページ \
    最初のページ 最新のページ

# ---- Voices ----
# A murmur of short syllables for each spoken line, its pitch rising and falling; Hina (the
# voice files "hin...") speaks higher than Kanade ("kan...").
voice() { # NAME, then the pitch of each syllable in Hz
    local name="$1" i=0 f parts=()
    shift
    for f in "$@"; do
        sox -n -r 22050 -b 16 -c 1 "$work/syllable$i.wav" synth 0.1 triangle "$f" \
            fade q 0.015 0.1 0.04 gain -8 pad 0 0.025
        parts+=("$work/syllable$i.wav")
        i=$((i + 1))
    done
    sox "${parts[@]}" "$work/wav/$name.wav"
    rm -f "${parts[@]}"
}
voice hin0001 620 680 720 660 600 700 760 700 640 580
voice hin0002 640 700 660 600 720 680
voice hin0003 660 720 780 720 680 620 700 740 660
voice kan0001 360 400 430 400 370 350 390 420 380 340

"$pack" --scramble-scripts "$work/scr" "$out/scr.dat"
"$pack" --lzss "$work/cg" "$out/cg.dat"
"$pack" "$work/wav" "$out/wav.dat"
# The keyboard help, named after the settings file "orvel.ini": CP932 with CR LF line ends.
iconv -f UTF-8 -t CP932 "$src/keyboard-help.txt" | sed 's/$/\r/' >"$out/orvel.hlp"
# The parts stay beside the game folder: the tests compare the screen with the pictures.
