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

# Pictures: a sky with a meadow and a sun as a 24-bit BMP, and a standing figure on a
# transparent ground as a PSD with alpha.
convert -size 800x420 gradient:'#3f6fc4-#bfe3ff' \
    \( -size 800x180 gradient:'#4c9a3c-#2f6a28' \) -append \
    -fill '#ffe070' -draw 'circle 640,110 640,160' \
    -type TrueColor BMP3:"$work/cg/bg01.bmp"
convert -size 300x500 xc:none \
    -fill '#c8405a' -draw 'ellipse 150,340 100,160 0,360' \
    -fill '#f2cfa8' -draw 'circle 150,120 150,185' \
    -fill '#3a2a20' -draw 'ellipse 150,95 72,45 180,360' \
    -depth 8 PSD:"$work/cg/chara01.psd"

# A short chime.
sox -n -r 22050 -b 16 -c 1 "$work/wav/se01.wav" synth 0.3 sine 880 fade 0 0.3 0.1

"$pack" --scramble-scripts "$work/scr" "$out/scr.dat"
"$pack" --lzss "$work/cg" "$out/cg.dat"
"$pack" "$work/wav" "$out/wav.dat"
# The parts stay beside the game folder: the tests compare the screen with the pictures.
