#!/usr/bin/env bash
# Builds the sample game into a game folder: the scripts of scr/ (UTF-8 text) as CP932 scripts
# with CR LF line ends, pictures and a sound made by ImageMagick and sox, all packed into the
# game's archives with the packing tool. The unpacked parts are kept in GAME-FOLDER.parts.
#   make-sample.sh SOURCE-FOLDER GAME-FOLDER ORVEL-PACK
set -euo pipefail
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
# Choice frames across the 21 cells from x 150, and their highlight.
layered sel.psd 800 44 '#203050' 'rectangle 150,0 653,43'
layered sel_S.psd 800 44 '#ffe08080' 'rectangle 150,0 653,43'

# A short chime.
sox -n -r 22050 -b 16 -c 1 "$work/wav/se01.wav" synth 0.3 sine 880 fade 0 0.3 0.1

"$pack" --scramble-scripts "$work/scr" "$out/scr.dat"
"$pack" --lzss "$work/cg" "$out/cg.dat"
"$pack" "$work/wav" "$out/wav.dat"
# The parts stay beside the game folder: the tests compare the screen with the pictures.
