// Effect lines on a B4 sheet at 1200 dpi (12142 x 17197): focus (300 lines), speed and flash
// (filled outside) at their defaults otherwise, each from its settings to the one-bit picture,
// beside the same sheet of a 60 lpi tone; the shapes alone; and the growth of peak resident
// memory over one drawing; with io, each from its settings to the file halvo-render writes (a
// one-bit PNG, SVG and PDF paths). HALVO_THREADS limits the workers as in halvo-render.
#include <benchmark/benchmark.h>

#include <functional>

#include "halvo/patterns/effect_lines.h"
#include "halvo/patterns/screen.h"
#include "process_memory.h"
#ifdef HALVO_EFFECT_BENCH_IO
#include <variant>

#include "halvo/io/sheet_files.h"
#endif

namespace {

constexpr halvo::EffectSheet kB4{12142, 17197, 1200};
constexpr std::int64_t kSeed = 42;

using ShapesOf = std::function<halvo::Outcome<std::vector<halvo::FilledShape>>()>;

halvo::Outcome<std::vector<halvo::FilledShape>> focus() {
    halvo::FocusSettings settings = halvo::focusDefaults(kB4);
    settings.count = 300;
    return halvo::focusShapes(settings, kB4, kSeed);
}

halvo::Outcome<std::vector<halvo::FilledShape>> speed() {
    return halvo::speedShapes(halvo::speedDefaults(kB4), kB4, kSeed);
}

halvo::Outcome<std::vector<halvo::FilledShape>> flash() {
    halvo::FlashSettings settings = halvo::flashDefaults(kB4);
    settings.fillOutside = true;
    return halvo::flashShapes(settings, kB4, kSeed);
}

halvo::BitPicture drawn(const ShapesOf& shapes) {
    return halvo::renderFilledShapes(shapes().value(), kB4.width, kB4.height).value();
}

// The settings to the picture; shapes and black share as counters, and the growth of peak
// resident memory over the last drawing (VmHWM after it less VmRSS before it).
void BM_EffectB4(benchmark::State& state, const ShapesOf& shapes) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(drawn(shapes).row(0).data());
    }
    halvo::bench::releaseFreeHeap();
    const std::int64_t idle = halvo::bench::statusBytes("VmRSS").value_or(0);
    if (halvo::bench::resetPeakResident()) {
        const halvo::BitPicture picture = drawn(shapes);
        const std::int64_t peak = halvo::bench::statusBytes("VmHWM").value_or(0);
        state.counters["peak_growth_MB"] = static_cast<double>(peak - idle) / 1e6;
        state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
        state.counters["black_pct"] = halvo::blackPercent(picture);
    }
    state.counters["shapes"] = static_cast<double>(shapes().value().size());
}
BENCHMARK_CAPTURE(BM_EffectB4, focus300, ShapesOf(focus))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_EffectB4, speed, ShapesOf(speed))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_EffectB4, flashFilledOutside, ShapesOf(flash))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_EffectShapesB4(benchmark::State& state, const ShapesOf& shapes) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(shapes().value().data());
    }
}
BENCHMARK_CAPTURE(BM_EffectShapesB4, focus300, ShapesOf(focus))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_EffectShapesB4, speed, ShapesOf(speed))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_EffectShapesB4, flashFilledOutside, ShapesOf(flash))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#ifdef HALVO_EFFECT_BENCH_IO
// The settings to the file's bytes, through the encoder halvo-render writes effect lines with.
void BM_EffectFileB4(benchmark::State& state, const ShapesOf& shapes, halvo::io::FileKind kind) {
    const halvo::io::ExportOptions how{1200, false};
    qsizetype bytes = 0;
    for (auto _ : state) {
        const std::vector<halvo::FilledShape> lines = shapes().value();
        const halvo::BitPicture picture =
            halvo::renderFilledShapes(lines, kB4.width, kB4.height).value();
        auto file = halvo::io::encodeShapeSheet(picture, lines, kind, how);
        bytes = std::get<QByteArray>(file).size();
        benchmark::DoNotOptimize(std::get<QByteArray>(file).data());
    }
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK_CAPTURE(BM_EffectFileB4, focus300Png, ShapesOf(focus), halvo::io::FileKind::Png)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_EffectFileB4, speedPng, ShapesOf(speed), halvo::io::FileKind::Png)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_EffectFileB4, flashFilledOutsidePng, ShapesOf(flash), halvo::io::FileKind::Png)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_EffectFileB4, focus300Svg, ShapesOf(focus), halvo::io::FileKind::Svg)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_EffectFileB4, focus300Pdf, ShapesOf(focus), halvo::io::FileKind::Pdf)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

// The same sheet of the default tone (60 lpi, 20 %, 45 degrees, round), for comparison.
void BM_ToneB4(benchmark::State& state) {
    const auto screen =
        halvo::ToneScreen::make(halvo::ToneRequest{60, 1200, 45, 20, halvo::SpotShape::Round})
            .value();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            halvo::renderTone(screen, kB4.width, kB4.height).value().row(0).data());
    }
}
BENCHMARK(BM_ToneB4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
