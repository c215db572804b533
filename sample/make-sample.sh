#!/usr/bin/env bash
# Builds the sample game into a game folder: the scripts of scr/ (UTF-8 text) as CP932 scripts
# with CR LF line ends, pictures and a sound made by ImageMagick and sox, all packed into the
# game's archives with the packing tool. The unpacked parts are kept in GAME-FOLDER.parts.
#   make-sample.sh SOURCE-FOLDER GAME-FOLDER ORVEL-PACK
set -euo pipefail
for tool in iconv sed convert sox; do
    command -v "$tool" >/dev/null ||
        { echo "make-sample.sh: $tool is not installed (tools/setup.sh installs it)" >&2; exit 1; }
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

# The message window (the tests look for its blue under the text) and the name window.
convert -size 800x180 xc:'#102a60' -fill '#6080c0' -draw 'rectangle 0,0 799,3' \
    -type TrueColor BMP3:"$work/cg/win.bmp"
convert -size 192x40 xc:'#603018' -type TrueColor BMP3:"$work/cg/name.bmp"

# The icon bar: its plate and four icons, each a picture of the whole bar (794x22, placed at
# the window's corner) holding its icon in its place; frame 0 normal, frame 1 hovered.
layered() { # OUT W H, then a fill colour and a draw primitive for each frame
    local out="$1" w="$2" h="$3"
    shift 3
    local args=(-size "${w}x${h}" xc:'#20406001')
    while [ $# -ge 2 ]; do
        args+=(\( -size "${w}x${h}" xc:'#20406000' -fill "$1" -draw "$2" -set page +0+0 \))
        shift 2
    done
    convert "${args[@]}" -depth 8 -type TrueColorAlpha PSD:"$work/cg/$out"
}
layered _iBack.psd 794 22 '#304870' 'rectangle 548,0 793,21'
icon() { # NAME X COLOUR HOVER
    local box="rectangle $2,3 $(($2 + 48)),18"
    layered "$1" 794 22 "$3" "$box" "$4" "$box"
}
icon _iLog.psd 556 '#a0a0a0' '#ffffff'
icon _iSkip.psd 616 '#80c080' '#c0ffc0'
icon _iAuto.psd 676 '#c0a060' '#ffe0a0'
icon _iOption.psd 736 '#a080c0' '#e0c0ff'
# The click-wait cursor: a small pulsing square, of a colour nothing else on the screen has.
layered _Ret.psd 16 16 '#a0c0ff' 'rectangle 2,2 13,13' '#a0c0ff' 'rectangle 4,4 11,11'
# Its forms in auto mode (a triangle) and skip mode (two triangles), one frame each.
layered _RetAuto.psd 16 16 '#c0a060' 'polygon 3,2 13,8 3,13'
layered _RetSkip.psd 16 16 '#80c080' 'polygon 1,2 7,8 1,13 polygon 8,2 14,8 8,13'
# Choice frames across the 21 cells from x 150, and their highlight.
layered sel.psd 800 44 '#203050' 'rectangle 150,0 653,43'
layered sel_S.psd 800 44 '#ffe08080' 'rectangle 150,0 653,43'

# A short chime.
sox -n -r 22050 -b 16 -c 1 "$work/wav/se01.wav" synth 0.3 sine 880 fade 0 0.3 0.1

# ---- The title screen ----
# An evening sky over two hills with the game's name; five buttons on the right, each a picture
# of the whole screen holding its button in its place (frame 0 normal, frame 1 hovered).
font=IPAGothic
convert -size 800x600 gradient:'#1b2a5a-#e89a6a' \
    -fill '#2a3a2a' -draw 'ellipse 160,640 420,200 0,360' \
    -fill '#3a4a30' -draw 'ellipse 640,660 400,180 0,360' \
    -font "$font" -pointsize 48 -fill '#fff4e0' -annotate +60+140 'ORVEL' \
    -pointsize 30 -annotate +64+190 'サンプルゲーム' \
    -type TrueColor BMP3:"$work/cg/_MnBack.bmp"
# NAME W H X Y LABEL POINTSIZE, then "normal-fill normal-text" and further frames' colours
button() {
    local out="$1" w="$2" h="$3" x="$4" y="$5" label="$6" size="$7"
    shift 7
    local cx=$((x + w / 2 - 400)) cy=$((y + h / 2 - 300))
    local at
    at="$(printf '%+d%+d' "$cx" "$cy")"
    local args=(-size 800x600 xc:'#20406001')
    while [ $# -ge 2 ]; do
        args+=(\( -size 800x600 xc:'#20406000' -fill "$1"
            -draw "roundrectangle $x,$y $((x + w - 1)),$((y + h - 1)) 8,8"
            -font "$font" -pointsize "$size" -fill "$2" -gravity center -annotate "$at" "$label"
            -gravity northwest -set page +0+0 \))
        shift 2
    done
    convert "${args[@]}" -depth 8 -type TrueColorAlpha PSD:"$work/cg/$out"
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
convert -size 800x600 xc:'#20406001' \
    \( -size 800x600 xc:'#20406000' -fill '#506070' "${locked[@]}" -set page +0+0 \) \
    \( -size 800x600 xc:'#20406000' -fill '#506070' "${locked[@]}" "${flower[@]}" -set page +0+0 \) \
    \( -size 800x600 xc:'#20406000' -fill '#506070' "${locked[@]}" -fill '#ffe070' \
        -draw 'rectangle 82,130 209,227' "${flower[@]}" -set page +0+0 \) \
    -depth 8 -type TrueColorAlpha PSD:"$work/cg/_OmCg1.psd"
convert -size 800x600 xc:'#20406001' \
    \( -size 800x600 xc:'#20406000' -fill '#506070' "${locked[@]}" -set page +0+0 \) \
    -depth 8 -type TrueColorAlpha PSD:"$work/cg/_OmCg2.psd"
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
    convert -size 278x36 xc:'#20406001' \
        \( -size 278x36 xc:'#20406000' -fill '#203050' -draw 'roundrectangle 28,0 277,35 8,8' \
        -font "$font" -pointsize 18 -fill '#e8eefc' -gravity center -annotate +14+0 "$label" \
        -set page +0+0 \) \
        \( -size 278x36 xc:'#20406000' -fill '#5070b0' -draw 'roundrectangle 28,0 277,35 8,8' \
        -font "$font" -pointsize 18 -fill '#ffffff' -gravity center -annotate +14+0 "$label" \
        -set page +0+0 \) \
        -depth 8 -type TrueColorAlpha PSD:"$work/cg/$(printf '_OmMu%02d.psd' "$t")"
    # The tracks: a few notes each, rising from track to track; 19 and 20 are the title's.
    [ "$t" -gt 18 ] || music "$work/wav/$(printf 'bgm%02d.wav' "$t")" \
        synth 0.5 pluck "%$((t - 12))" : synth 0.5 pluck "%$((t - 8))" \
        : synth 1 pluck "%$((t - 5))" gain -6
done

"$pack" --scramble-scripts "$work/scr" "$out/scr.dat"
"$pack" --lzss "$work/cg" "$out/cg.dat"
"$pack" "$work/wav" "$out/wav.dat"
# The parts stay beside the game folder: the tests compare the screen with the pictures.
