#!/usr/bin/env bash
# Sets up the machine, builds the program and the sample game, and plays the sample game.
#   tools/run-sample.sh [OpenDebugMode]
# The build goes to build/ (or to ORVEL_BUILD when set); the sample game is built into
# build/sample-game, and the program's settings and saves are written there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVEL_BUILD:-$root/build}"
"$root/tools/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target orvel
exec "$build/orvel" "$build/sample-game" "$@"
