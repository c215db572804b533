#!/usr/bin/env bash
# The killed-save benchmark: every kind of file the program writes (a list slot with its
# thumbnail, the quick save, the system save, the settings file, the read marks) is written by
# the program's own code in a child process that is killed with SIGKILL at a random moment of
# the write, KILLS times per kind (default 200: 1,000 kills in all). After each kill every file
# must be the whole old or the whole new one and load without a word, and nothing left behind
# may be taken for one of the program's files. CI runs the same test with 10 kills per kind.
#   tools/killed-saves.sh [BUILD-FOLDER] [KILLS-PER-KIND]
# ORVEL_KILL_SEED repeats a run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
kills="${2:-200}"
for tool in cmake nice awk; do
    command -v "$tool" >/dev/null || { echo "killed-saves: $tool is missing (tools/setup.sh installs it)" >&2; exit 2; }
done
cmake --build "$build" --target test_killedsaves >/dev/null
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
status=0
ORVEL_KILLS="$kills" nice -n 10 "$build/tests/saves/test_killedsaves" >"$log" 2>&1 || status=$?
grep '^killed saves' "$log" || true
if [ "$status" -ne 0 ]; then
    cat "$log" >&2
    exit "$status"
fi
awk '/^killed saves/ {
         k += $4
         if (match($0, /[0-9]+ files checked/)) f += substr($0, RSTART, RLENGTH - 14)
     }
     END { printf "killed saves: %d kills, %d files checked, none torn\n", k, f }' "$log"
