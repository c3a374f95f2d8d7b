#!/usr/bin/env bash
# Times whole halvo-render runs that make print pages, as a process writing its file, with peak
# resident memory from /usr/bin/time, beside ImageMagick's ordered dither and Pillow drawing a
# page of the same size. Figures only: nothing here passes or fails on time.
#   scripts/bench-print.sh            # B4 at 1200 dpi, every core
#   HALVO_THREADS=1 scripts/bench-print.sh
#   BENCH_RUNS=5 scripts/bench-print.sh   # runs per command (default 3), the fastest reported
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh bench
cmake --preset bench > /dev/null
cmake --build --preset bench --target halvo-render halvo_page_fill_bench > /dev/null
render=build/bench/tools/halvo-render/halvo-render

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# B4 at 1200 dpi: 257 x 364 mm.
width=12142
height=17197

# ImageMagick's stock policy stops far below a page of this size; this run's own policy lets it
# hold one.
mkdir -p "$work/policy"
cat > "$work/policy/policy.xml" <<'POLICY'
<policymap>
  <policy domain="resource" name="memory" value="8GiB"/>
  <policy domain="resource" name="map" value="16GiB"/>
  <policy domain="resource" name="width" value="64KP"/>
  <policy domain="resource" name="height" value="64KP"/>
  <policy domain="resource" name="area" value="4GP"/>
  <policy domain="resource" name="disk" value="16GiB"/>
</policymap>
POLICY

# Runs of each command; the machine may be shared, so the fastest run is the figure.
runs=${BENCH_RUNS:-3}

# Timed runs: the label, the output file, then the command; prints the least seconds of the
# runs, the largest peak resident memory and the file's size.
timed() {
    local label=$1 output=$2
    shift 2
    local seconds="" kilobytes=0
    for ((run = 0; run < runs; ++run)); do
        # Wall time from bash's clock to the microsecond (time's own is to the centisecond).
        local start=$EPOCHREALTIME
        if ! /usr/bin/time -o "$work/stats" -f '%M' "$@" > /dev/null 2> "$work/err"; then
            echo "$label: failed: $(cat "$work/err")" >&2
            return 0
        fi
        local took
        took=$(awk "BEGIN { printf \"%.3f\", $EPOCHREALTIME - $start }")
        if [[ -z $seconds ]] || awk "BEGIN { exit !($took < $seconds) }"; then
            seconds=$took
        fi
        local peak
        peak=$(tail -n 1 "$work/stats")
        if (( peak > kilobytes )); then
            kilobytes=$peak
        fi
    done
    local size="-"
    if [[ -n $output && -f $output ]]; then
        size="$(( $(stat -c %s "$output") / 1024 )) KB"
        rm -f "$output"
    fi
    printf '%-58s %7s s %7s MB %10s\n' "$label" "$seconds" "$(( kilobytes / 1024 ))" "$size"
}

tone=(--sheet b4 --dpi 1200 tone --lpi 60 --value 30 --angle 45 --shape round)
printf 'cores: %s   HALVO_THREADS: %s\n' "$(nproc)" "${HALVO_THREADS:-all}"
timed "halvo-render tone B4 1200 dpi -> 1-bit PNG" "$work/t.png" \
    "$render" "${tone[@]}" --frame2 "$work/t.png"
timed "halvo-render tone B4 1200 dpi -> G4 TIFF" "$work/t.tif" \
    "$render" "${tone[@]}" --frame2 "$work/t.tif"
timed "halvo-render tone B4 1200 dpi -> vector PDF" "$work/t.pdf" \
    "$render" "${tone[@]}" --frame2 "$work/t.pdf"
timed "halvo-render tone B4 1200 dpi -> vector SVG" "$work/t.svg" \
    "$render" "${tone[@]}" --frame2 "$work/t.svg"
# The same sheet as sand, beside the dots: its array made in the run (a seed not cached).
sand=(--sheet b4 --dpi 1200 tone --shape sand --value 30 --seed 1)
timed "halvo-render sand B4 1200 dpi -> 1-bit PNG" "$work/sand.png" \
    "$render" "${sand[@]}" --frame2 "$work/sand.png"
timed "halvo-render sand grain 2 B4 1200 dpi -> 1-bit PNG" "$work/sand2.png" \
    "$render" "${sand[@]}" --grain 2 --frame2 "$work/sand2.png"
timed "halvo-render sand B4 1200 dpi -> G4 TIFF" "$work/sand.tif" \
    "$render" "${sand[@]}" --frame2 "$work/sand.tif"
# A B4 page of line art toned from a recipe, as bench/page_fill_bench.cpp draws it (25 boxes,
# each cut by a diagonal, half with a 12 px break in a side), 50 point fills, to G4 TIFF; with
# close_gap 16 the breaks hold, with 0 the broken boxes' fills reach the page round them.
build/bench/bench/halvo_page_fill_bench --write "$work"
timed "halvo-render --recipe 50 fills, close_gap 16, B4 -> G4 TIFF" "$work/p16.tif" \
    "$render" --recipe "$work/page-16.json" --frame2 "$work/p16.tif"
timed "halvo-render --recipe 50 fills, close_gap 0, B4 -> G4 TIFF" "$work/p0.tif" \
    "$render" --recipe "$work/page-0.json" --frame2 "$work/p0.tif"
# The five patterns at their densest on the sheet: spacing 1, both sizes 20, Random 40.
for pattern in simple hex square slit circle; do
    timed "halvo-render $pattern spacing 1 sizes 20 random 40, B4 -> PNG" "$work/$pattern.png" \
        "$render" --sheet b4 --dpi 1200 --spacing 1 --size1 20 --size2 20 --random 40 --seed 1 \
        "$pattern" --frame2 "$work/$pattern.png"
done
timed "halvo-render simple spacing 7 size1 3 random 9, B4 -> PNG" "$work/s.png" \
    "$render" --sheet b4 --dpi 1200 --spacing 7 --size1 3 --random 9 --seed 1 simple \
    --frame2 "$work/s.png"
timed "halvo-render simple, window size, no file (--report)" "" "$render" --report simple
timed "halvo-render simple, window size -> PNG" "$work/w.png" \
    "$render" simple --frame2 "$work/w.png"

if command -v convert > /dev/null; then
    timed "ImageMagick -ordered-dither h8x8a, B4 1200 dpi -> PNG" "$work/m.png" \
        env MAGICK_CONFIGURE_PATH="$work/policy" convert -size "${width}x${height}" xc:gray70 \
        -ordered-dither h8x8a -depth 1 -type bilevel "$work/m.png"
else
    echo "ImageMagick: convert is not installed"
fi

# Debian's Pillow (through /usr/bin/python3) draws the same 60 lpi round dots at 45 degrees,
# 30 % black, one ellipse a dot.
if /usr/bin/python3 -c 'import PIL' 2> /dev/null; then
    cat > "$work/dots.py" <<'PYTHON'
import math, sys
from PIL import Image, ImageDraw
width, height, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
cell = 1200 / 60
radius = math.sqrt(0.30 * cell * cell / math.pi)
page = Image.new("1", (width, height), 1)
draw = ImageDraw.Draw(page)
step = cell / math.sqrt(2)  # the 45-degree lattice along x and y
rows = int(height / step) + 2
columns = int(width / (2 * step)) + 2
for j in range(-1, rows):
    y = j * step
    shift = step if j % 2 else 0
    for i in range(-1, columns):
        x = i * 2 * step + shift
        draw.ellipse((x - radius, y - radius, x + radius, y + radius), fill=0)
page.save(out, dpi=(1200, 1200))
PYTHON
    timed "Pillow ImageDraw.ellipse per dot, B4 1200 dpi -> PNG" "$work/p.png" \
        /usr/bin/python3 "$work/dots.py" "$width" "$height" "$work/p.png"
else
    echo "Pillow: python3-pil is not installed"
fi

# Gradations and halftones on the same sheet: a 4000 x 6000 grey picture (ImageMagick's plasma,
# seeded, so every run halftones the same art) stretched to B4 at 1200 dpi, beside ImageMagick
# resizing it to the sheet and ordered-dithering the result.
if command -v convert > /dev/null; then
    MAGICK_CONFIGURE_PATH="$work/policy" convert -seed 1 -size 4000x6000 plasma:fractal \
        -colorspace Gray -depth 8 "$work/art.png"
    timed "halvo-render gradation B4 1200 dpi -> 1-bit PNG" "$work/g.png" \
        "$render" --sheet b4 --dpi 1200 gradation --lpi 60 --direction 90 --frame2 "$work/g.png"
    timed "halvo-render halftone 4000x6000 art, B4 1200 dpi -> 1-bit PNG" "$work/h.png" \
        "$render" --sheet b4 --dpi 1200 halftone --lpi 60 --art "$work/art.png" \
        --frame2 "$work/h.png"
    timed "halvo-render halftone, --keep-solid 10 --dot-gain 12" "$work/h.png" \
        "$render" --sheet b4 --dpi 1200 halftone --lpi 60 --art "$work/art.png" \
        --keep-solid 10 --dot-gain 12 --frame2 "$work/h.png"
    timed "halvo-render halftone --shape sand, B4 1200 dpi -> 1-bit PNG" "$work/h.png" \
        "$render" --sheet b4 --dpi 1200 halftone --shape sand --art "$work/art.png" \
        --frame2 "$work/h.png"
    timed "halvo-render halftone --screen diffusion, B4 1200 dpi -> PNG" "$work/h.png" \
        "$render" --sheet b4 --dpi 1200 halftone --screen diffusion --art "$work/art.png" \
        --frame2 "$work/h.png"
    timed "ImageMagick -resize + -ordered-dither h8x8a, B4 -> PNG" "$work/m.png" \
        env MAGICK_CONFIGURE_PATH="$work/policy" convert "$work/art.png" \
        -resize "${width}x${height}!" -ordered-dither h8x8a -depth 1 -type bilevel "$work/m.png"
else
    echo "halftone: ImageMagick's convert is not installed to make the art"
fi
