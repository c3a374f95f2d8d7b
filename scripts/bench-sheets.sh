#!/usr/bin/env bash
# Times halvo-render on sheets of one pixel count in every aspect ratio, each kind of sheet to
# each kind of file, and gives each run's time and peak memory as a multiple of the square sheet
# of the same count: the target is at most 10 of either. Figures only: nothing here passes or
# fails on time. Runs are made one at a time, as the largest take gigabytes.
#   scripts/bench-sheets.sh                          # 120 million pixels
#   BENCH_PIXELS=1200000000 scripts/bench-sheets.sh  # the sheet limit
#   BENCH_BEFORE=/path/to/halvo-render scripts/bench-sheets.sh   # another build beside it
#   BENCH_KINDS="tone simple" BENCH_OUTPUTS="tif svg" BENCH_SHAPES="square wide" ...
#   BENCH_TIMEOUT=600 ...   # seconds a run may take before it is stopped (default 300)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh bench
cmake --preset bench > /dev/null
cmake --build --preset bench --target halvo-render > /dev/null
render=build/bench/tools/halvo-render/halvo-render
before=${BENCH_BEFORE:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

pixels=${BENCH_PIXELS:-120000000}
kinds=${BENCH_KINDS:-"simple tone gradation"}
outputs=${BENCH_OUTPUTS:-"none png tif pdf svg"}
shapes=${BENCH_SHAPES:-"square wide wider tall column row"}
limit=${BENCH_TIMEOUT:-300}

# The sheet's size for a shape: square, 600 and 120 rows, 600 columns, one column, one row.
sizeOf() {
    local side
    case $1 in
        square)
            side=$(awk "BEGIN { printf \"%d\", sqrt($pixels) }")
            echo "${side}x${side}px" ;;
        wide) echo "$((pixels / 600))x600px" ;;
        wider) echo "$((pixels / 120))x120px" ;;
        tall) echo "600x$((pixels / 600))px" ;;
        column) echo "1x${pixels}px" ;;
        row) echo "${pixels}x1px" ;;
    esac
}

# One run of binary: prints "seconds kilobytes", "over" when stopped at the time limit, or
# "failed".
run() {
    local binary=$1 kind=$2 output=$3 size=$4
    local file=()
    if [[ $output != none ]]; then
        file=(--frame2 "$work/sheet.$output")
    fi
    local start=$EPOCHREALTIME
    local status=0
    /usr/bin/time -o "$work/stats" -f '%M' timeout "$limit" "$binary" --sheet "$size" --seed 1 \
        "$kind" "${file[@]}" > /dev/null 2> "$work/err" || status=$?
    if ((status != 0)); then
        rm -f "$work/sheet.$output"
        if ((status == 124)); then echo over; else echo failed; fi
        return 0
    fi
    rm -f "$work/sheet.$output"
    awk "BEGIN { printf \"%.3f\", $EPOCHREALTIME - $start }"
    echo " $(tail -n 1 "$work/stats")"
}

# A run's figures beside the square's: "seconds s (x ratio) MB (x ratio)".
shown() {
    local figures=$1 square=$2
    if [[ $figures == failed ]]; then
        printf '%-34s' "failed"
        return
    fi
    if [[ $figures == over ]]; then
        printf '%-34s' "over $limit s, stopped"
        return
    fi
    read -r seconds kilobytes <<< "$figures"
    read -r squareSeconds squareKilobytes <<< "$square"
    printf '%8s s x%-6s %6s MB x%-5s' "$seconds" \
        "$(awk "BEGIN { printf \"%.1f\", $seconds / ($squareSeconds > 0.01 ? $squareSeconds : 0.01) }")" \
        "$((kilobytes / 1024))" \
        "$(awk "BEGIN { printf \"%.1f\", $kilobytes / $squareKilobytes }")"
}

printf 'cores: %s   HALVO_THREADS: %s   pixels: %s\n' "$(nproc)" "${HALVO_THREADS:-all}" "$pixels"
# Each build's square run is its own row and the measure of the others.
for kind in $kinds; do
    for output in $outputs; do
        square=""
        squareBefore=""
        for shape in square $shapes; do
            [[ $shape == square && -n $square ]] && continue
            size=$(sizeOf "$shape")
            line=$(printf '%-10s %-5s %-18s' "$kind" "$output" "$size")
            if [[ -n $before ]]; then
                figures=$(run "$before" "$kind" "$output" "$size")
                squareBefore=${squareBefore:-$figures}
                line+="  before $(shown "$figures" "$squareBefore")"
            fi
            figures=$(run "$render" "$kind" "$output" "$size")
            square=${square:-$figures}
            line+="  $(shown "$figures" "$square")"
            echo "$line"
        done
    done
done
