#!/usr/bin/env bash
# The soak, a benchmark rather than a test: the program plays the sample game in rounds on the
# fake window system (title, story in auto or skip mode, quick save and load, the backlog, both
# roads of the choice, back to the title) until the time is up, and prints the resident memory
# after each round. It fails on a crash, an error box or a script error, or when the resident
# memory at the end has grown by 1 MiB or more since the end of the first round.
#   tools/soak.sh [BUILD-FOLDER] [MINUTES] [ROUNDS]
# Defaults: build/, 30 minutes. With ROUNDS it ends after that many rounds (MINUTES 0: only
# then). Under the sanitizers, a few rounds: tools/soak.sh build-asan 0 5
# ORVEL_SOAK_TRACE=1 prints each change of what the player sees.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
minutes="${2:-30}"
rounds="${3:-0}"
for tool in cmake nice; do
    command -v "$tool" >/dev/null || { echo "soak: $tool is missing (tools/setup.sh installs it)" >&2; exit 2; }
done
cmake --build "$build" --target orvel-soak sample-game >/dev/null
export SDL_AUDIODRIVER=dummy
# Under the sanitizers: what the libraries keep to the end is theirs, not a leak of ours.
export LSAN_OPTIONS="suppressions=$root/tests/shell/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
exec nice -n 10 "$build/tools/orvel-soak" "$build/sample-game" "$minutes" "$rounds"
