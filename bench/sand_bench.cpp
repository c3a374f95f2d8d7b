// A B4 sheet at 1200 dpi (12142 x 17197) of a flat 30 % sand tone of grain 1: drawn with the
// seed's array already made, and cold, each time with a seed not asked for before, so that
// the array is made too; and the array alone. Each reports the peak resident size the run
// reached. HALVO_THREADS limits the workers as in halvo-render.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "halvo/patterns/sand_screen.h"
#include "process_memory.h"
#include "sand/blue_noise_ranks.h"

namespace {

constexpr std::int32_t kB4Width = 12142;
constexpr std::int32_t kB4Height = 17197;
constexpr double kValue = 30;
constexpr double kMiB = 1024.0 * 1024.0;

void drawB4(const halvo::SandScreen& screen) {
    auto sheet = halvo::BitPicture::blank(kB4Width, kB4Height);
    halvo::drawSandTone(sheet.value(), screen, kValue);
    benchmark::DoNotOptimize(sheet.value().row(0).data());
}

void reportPeak(benchmark::State& state) {
    state.counters["peak_MiB"] =
        static_cast<double>(halvo::bench::statusBytes("VmHWM").value_or(0)) / kMiB;
}

void BM_SandB4At1200Cached(benchmark::State& state) {
    const auto screen = halvo::SandScreen::make(1, 1).value();
    for (auto _ : state) {
        drawB4(screen);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t{kB4Width} * kB4Height);
    reportPeak(state);
}
BENCHMARK(BM_SandB4At1200Cached)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SandB4At1200Cold(benchmark::State& state) {
    std::uint64_t seed = 1000;
    for (auto _ : state) {
        drawB4(halvo::SandScreen::make(seed++, 1).value());
    }
    reportPeak(state);
}
BENCHMARK(BM_SandB4At1200Cold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SandArray(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(halvo::sand::blueNoiseRanks(halvo::kSandArraySide, 1).data());
    }
}
BENCHMARK(BM_SandArray)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
