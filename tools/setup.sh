#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the program need.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config clang libclang-rt-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev libsdl2-dev libfreetype-dev libfontconfig-dev
    fonts-ipafont-gothic fonts-ipafont-mincho
    libvorbis-dev libogg-dev
    libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev
    libfluidsynth-dev fluid-soundfont-gm
    libpixman-1-dev
    imagemagick sox vorbis-tools ffmpeg xvfb xauth x11-apps x11-utils xdotool
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null ||
        { echo "setup.sh: run it as root, or install sudo, to install: ${missing[*]}" >&2; exit 1; }
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
