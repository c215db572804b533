#!/usr/bin/env bash
# Folds what a fuzzing campaign found into the committed seed corpora: for each target, the
# campaign's corpus is merged (libFuzzer's -merge=1) over a copy of the committed seeds, and
# of the inputs that add coverage the smallest are added, at most COUNT of them and until the
# target's corpus holds KB kilobytes. Seeds already committed are always kept.
#
#   tools/fuzz-seeds.sh [-b BUILD] [-k KB] [-n COUNT] CAMPAIGN-OUT [TARGET...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
budget=24
count=128
while getopts "b:k:n:" opt; do
    case "$opt" in
    b) build="$(cd "$OPTARG" && pwd)" ;;
    k) budget="$OPTARG" ;;
    n) count="$OPTARG" ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: fuzz-seeds.sh [-b BUILD] [-k KB] [-n COUNT] CAMPAIGN-OUT [TARGET...]" >&2; exit 2; }
out="$1"
shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for d in "$out"/fuzz_*; do [ -d "$d/corpus" ] && targets+=("$(basename "$d")"); done
fi

for name in "${targets[@]}"; do
    seeds="$root/tests/fuzz/corpus/$name"
    found="$out/$name/corpus"
    [ -d "$found" ] || { echo "$name: no campaign corpus in $out" >&2; continue; }
    work="$(mktemp -d)"
    mkdir -p "$seeds" "$work/merged"
    cp -r "$seeds/." "$work/merged/"
    nice -n 10 "$build/tests/fuzz/$name" -merge=1 -timeout=10 -rss_limit_mb=2048 \
        "$work/merged" "$found" >"$work/log" 2>&1 || { tail -n 5 "$work/log"; exit 1; }
    used=$(du -cb "$seeds" | tail -n 1 | cut -f1)
    added=0
    while read -r size file; do
        [ -e "$seeds/$(basename "$file")" ] && continue
        [ $((used + size)) -le $((budget * 1024)) ] && [ "$added" -lt "$count" ] || break
        cp "$file" "$seeds/"
        used=$((used + size))
        added=$((added + 1))
    done < <(find "$work/merged" -type f -printf '%s %p\n' | sort -n)
    echo "$name: $added inputs added, $((used / 1024)) KB"
    rm -rf "$work"
done
