#!/usr/bin/env bash
# A fuzzing campaign: each libFuzzer target of a fuzz build runs, under nice, until it has done
# RUNS executions or SECONDS seconds, whichever comes first, JOBS targets at a time. Each target
# starts from a copy of its committed seed corpus, so the checkout is never written to. At the
# end a table gives per target the executions, the time and what was found; the crashing
# inputs are kept in the output folder.
#
#   tools/fuzz-campaign.sh [-b BUILD] [-o OUT] [-j JOBS] [-r RUNS] [-s SECONDS] [TARGET...]
#   tools/fuzz-campaign.sh -t -o OUT [TARGET...]     (only the table of an earlier campaign)
#
# BUILD is a fuzz build (default build-fuzz: cmake with clang and -DORVEL_FUZZ=ON, see the
# README); OUT defaults to a new folder under /tmp; without TARGETs every fuzz_* target runs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
out=""
jobs=3
runs=10000000
seconds=1800
table_only=0
while getopts "b:o:j:r:s:t" opt; do
    case "$opt" in
    b) build="$(cd "$OPTARG" && pwd)" ;;
    o) out="$OPTARG" ;;
    j) jobs="$OPTARG" ;;
    r) runs="$OPTARG" ;;
    s) seconds="$OPTARG" ;;
    t) table_only=1 ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
for tool in nice xargs awk; do
    command -v "$tool" >/dev/null || { echo "fuzz-campaign: missing tool: $tool" >&2; exit 1; }
done
targets=("$@")
if [ "$table_only" = 1 ]; then
    [ -d "$out" ] || { echo "fuzz-campaign: -t needs the -o folder of a campaign" >&2; exit 1; }
    if [ ${#targets[@]} -eq 0 ]; then
        for d in "$out"/fuzz_*; do [ -d "$d" ] && targets+=("$(basename "$d")"); done
    fi
else
    [ -d "$build/tests/fuzz" ] || { echo "fuzz-campaign: no fuzz build in $build" >&2; exit 1; }
    [ -n "$out" ] || out="$(mktemp -d /tmp/orvel-fuzz-campaign-XXXXXX)"
    mkdir -p "$out"
    if [ ${#targets[@]} -eq 0 ]; then
        for f in "$build"/tests/fuzz/fuzz_*; do
            [ -x "$f" ] && targets+=("$(basename "$f")")
        done
    fi
fi

# One target: its own folder with the working corpus, the crash artifacts and the log.
run_one() {
    local name="$1" dir="$out/$1"
    mkdir -p "$dir/corpus" "$dir/artifacts"
    if [ -d "$root/tests/fuzz/corpus/$name" ]; then
        cp -r "$root/tests/fuzz/corpus/$name/." "$dir/corpus/"
    fi
    local start=$(date +%s)
    (cd "$dir" && nice -n 10 "$build/tests/fuzz/$name" -runs="$runs" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$dir/artifacts/" \
        corpus >"$dir/log" 2>&1) || true
    echo $(($(date +%s) - start)) >"$dir/seconds"
}
export -f run_one
export build out runs seconds root

if [ "$table_only" = 0 ]; then
    printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'
fi

printf '%-24s %12s %8s  %s\n' target executions seconds found
for name in "${targets[@]}"; do
    dir="$out/$name"
    if [ ! -f "$dir/log" ]; then
        printf '%-24s %12s %8s  %s\n' "$name" - - "not run"
        continue
    fi
    execs=$(awk '/stat::number_of_executed_units/ {print $2}' "$dir/log" | tail -n 1)
    if [ -z "$execs" ]; then
        # A crash ends the run before the final statistics: take the last progress line.
        execs=$(grep -oE '^#[0-9]+' "$dir/log" | tail -n 1 | tr -d '#')
    fi
    found=$(ls "$dir/artifacts" 2>/dev/null | tr '\n' ' ')
    summary=$(grep -m1 -E 'ERROR: (AddressSanitizer|libFuzzer|LeakSanitizer)|CHECK failed|runtime error:' \
        "$dir/log" || true)
    printf '%-24s %12s %8s  %s\n' "$name" "${execs:-?}" "$(cat "$dir/seconds" 2>/dev/null)" \
        "${found:-nothing}${summary:+ ($summary)}"
done
echo "logs, corpora and crashing inputs: $out"
