#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 60) on a copy of
# its seed corpus, so that the committed corpus never grows; targets named after SECONDS are
# the only ones built and run (fuzz/run.sh 30 fuzz_load_art). Inputs that fail are kept in
# <build>/fuzz-artifacts/. Exits non-zero when any target crashes, leaks, hangs past 10 s on
# one input or passes 2 GiB of memory. The build folder is build/fuzz, or $HALVO_FUZZ_BUILD_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
build="${HALVO_FUZZ_BUILD_DIR:-build/fuzz}"
declare -A corpus=([fuzz_load_picture]=load_picture [fuzz_load_art]=load_art [fuzz_clicks]=clicks)
targets=(fuzz_load_picture fuzz_load_art fuzz_clicks)
if (($# > 1)); then
    targets=("${@:2}")
fi
for target in "${targets[@]}"; do
    if [[ -z "${corpus[$target]:-}" ]]; then
        echo "fuzz/run.sh: no fuzz target $target (there are ${!corpus[*]})" >&2
        exit 2
    fi
done

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHALVO_BUILD_FUZZ=ON -DHALVO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j8 --target "${targets[@]}" >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
artifacts="$(realpath "$build")/fuzz-artifacts"
mkdir -p "$artifacts"

status=0
for target in "${targets[@]}"; do
    cp -r "fuzz/corpus/${corpus[$target]}" "$work/$target"
    log="$work/$target.log"
    result="passed"
    if ! TMPDIR="$work" "$build/fuzz/$target" "$work/$target" -max_total_time="$seconds" \
        -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$artifacts/$target-" >"$log" 2>&1; then
        result="FAILED ($(grep -o "Test unit written to .*" "$log" || echo "no input kept"))"
        status=1
        tail -n 60 "$log"
    fi
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    echo "$target: ${runs:-no} executions within $seconds s, $result"
done
exit "$status"
