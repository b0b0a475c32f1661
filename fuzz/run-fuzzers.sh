#!/usr/bin/env bash
# Runs fuzz targets two at a time, each for its own number of seconds:
#   fuzz/run-fuzzers.sh [build-fuzz] target:seconds ...
# Each target starts from its seeds in fuzz/corpus/<target> and grows a working corpus in
# $FUZZ_OUT/corpus/<target> (default /tmp/fuzz); logs go to $FUZZ_OUT/<target>.log and crash
# inputs to $FUZZ_OUT/artifacts/.
set -uo pipefail
cd "$(dirname "$0")/.."
build=build-fuzz
if [[ $# -gt 0 && -d $1 ]]; then build=$1; shift; fi
out=${FUZZ_OUT:-/tmp/fuzz}
mkdir -p "$out/artifacts"

run() {
    local target=${1%%:*} seconds=${1##*:}
    mkdir -p "$out/corpus/$target"
    "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$out/artifacts/$target-" \
        "$out/corpus/$target" "fuzz/corpus/$target" >"$out/$target.log" 2>&1
    echo "$target: exit $? after ${seconds}s" >>"$out/summary.txt"
}

running=()
for job in "$@"; do
    while [[ ${#running[@]} -ge 2 ]]; do
        wait -n
        still=()
        for pid in "${running[@]}"; do kill -0 "$pid" 2>/dev/null && still+=("$pid"); done
        running=("${still[@]}")
    done
    run "$job" &
    running+=($!)
done
wait
