/*
 * Registers the benchmarks of the pattern engine, runs them and prints a summary. Registry works
 * in two halves: each group of benchmarks is handed to the library, and the names and limits that
 * the summary needs go into its plan. Nothing is measured until main() calls
 * RunSpecifiedBenchmarks(), so what the registered benchmarks refer to, above all the list of
 * rasterisers, has to live until that call returns. The reporter gathers the results during the
 * run, and printSummary() then gets them together with the plan.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "clicks.h"
#include "comparison.h"
#include "halvo/patterns/frame.h"
#include "halvo/patterns/pattern_registry.h"
#include "halvo/patterns/transfers.h"
#include "process_memory.h"
#include "rasterisers.h"
#include "replay.h"
#include "summary.h"
#ifdef HALVO_BENCH_REPAINT
#include "repaint.h"
#endif

namespace halvo::bench {
namespace {

// Comparisons with more shapes than this take Cairo many seconds; HALVO_BENCH_SKIP_SLOW=1
// leaves them out.
constexpr std::size_t kSlowComparisonShapes = 1'000'000;
// Worst Simple and Square clicks must beat Cairo by at least this factor.
constexpr double kMinWorstCairoRatio = 1000;
// A double, so that byte counts divided by it keep their fraction.
constexpr double kMiB = 1024.0 * 1024.0;

// The slowest click of each generator, as halvo_sweep found it; rerun the sweep after engine
// changes and update this table. A pattern not in it yet is timed at its densest click.
Click worstClick(Generator g) {
    // Built on the first call and kept. The keys are views of string literals, which live as long
    // as the program.
    static const std::map<std::string_view, PatternParameters> kWorst{
        {"simple", {20, 20, 1, 10}}, {"hex", {10, 20, 1, 0}},  {"square", {20, 10, 1, 10}},
        {"slit", {20, 20, 1, 1}},    {"circle", {0, 0, 1, 0}},
    };
    const auto found = kWorst.find(g->action);
    // The fallback has the same values as densestClick(), so a pattern without an entry yields a
    // single click in hardestClicks().
    return canonical({g, found != kWorst.end() ? found->second : PatternParameters{20, 20, 1, 40}});
}

// The click with the most pixels to draw: sizes 20, spacing 1, Random 40.
Click densestClick(Generator g) {
    // After the reduction, a generator that does not read Random has the start value here, not 40.
    return canonical({g, {20, 20, 1, 40}});
}

// The worst click for the engine and, where it differs, the one with the most pixels.
std::vector<Click> hardestClicks(Generator g) {
    // Both clicks are canonical, so they count as different only in a parameter the generator
    // reads. Square gives two: 20, 10, 1, 10 and 20, 20, 1, 40.
    std::vector<Click> hardest{worstClick(g)};
    if (!(densestClick(g) == worstClick(g))) {
        hardest.push_back(densestClick(g));
    }
    return hardest;
}

// Worst Square in group Click becomes "Click/Square/size20-10_spacing1_random10". The plan stores
// this bare name, while the library adds parts such as "/iterations:1" or "/real_time" to the
// names it reports.
std::string nameOf(std::string_view group, const Click& c) {
    return std::string(group) + "/" + std::string(generatorName(c.generator)) + "/" + clickLabel(c);
}

// The fastest of the repetitions: on a shared machine, the figure least disturbed by others.
double fastest(const std::vector<double>& times) {
    // Needs at least one time, since the result of the search is dereferenced.
    return *std::min_element(times.begin(), times.end());
}

// Medians (and minima) of five repetitions, in real time, in milliseconds.
void asEngineTiming(benchmark::internal::Benchmark* b) {
    b->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->MinTime(0.1)->Unit(
        benchmark::kMillisecond);
    // Only aggregates are reported, so the minimum has to be added as a statistic to be seen at
    // all.
    b->ComputeStatistics("min", fastest);
}

// Medians (and minima) of five repetitions, in real time, in microseconds.
void asDrawTiming(benchmark::internal::Benchmark* b) {
    b->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->MinTime(0.1)->Unit(
        benchmark::kMicrosecond);
    b->ComputeStatistics("min", fastest);
}

void timeClick(benchmark::State& state, const Click& click) {
    Frame frame2(kFrame2Side, kFrame2Side);
    RandomSource random = fixedRandom();
    // One click and one read of the picture come before the count starts, which keeps allocations
    // made only on first use out of "allocs".
    runClick(click, frame2, random);
    frame2.picture();
    const std::uint64_t before = allocationCount();
    for (auto _ : state) {
        runClick(click, frame2, random);
        // Reading the picture inside the loop makes the frame finish work it had put off, so that
        // this is timed with the click.
        benchmark::DoNotOptimize(frame2.picture().pixels().data());
    }
    // The library divides by the number of iterations: 300 allocations over 100 clicks show as 3.
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
    // Counted after the loop, so it adds neither time nor allocations to the figures above.
    state.counters["shapes"] = static_cast<double>(countShapes(click));
}

void timeClearFrame2(benchmark::State& state) {
    Frame frame2(kFrame2Side, kFrame2Side);
    // Takes the work of the very first read out of the timing; each pass then times a clear and
    // the read after it.
    frame2.picture();
    for (auto _ : state) {
        ClearFrame2(frame2);
        benchmark::DoNotOptimize(frame2.picture().pixels().data());
    }
}

// Frame1 and Frame2 each holding a default Square click, as after some use of the window.
struct DrawnFrames {
    // Built anew for each timing function call, so no transfer starts from what an earlier
    // benchmark left in the frames.
    Frame frame1{kFrame1Side, kFrame1Side};
    Frame frame2{kFrame2Side, kFrame2Side};

    DrawnFrames() {
        RandomSource random = fixedRandom();
        runClick(defaultClick(generatorNamed("square")), frame1, random);
        runClick(defaultClick(generatorNamed("square")), frame2, random);
    }
};

void timeTileAcross(benchmark::State& state, std::int32_t ratio) {
    DrawnFrames frames;
    for (auto _ : state) {
        tileAcross(frames.frame1, frames.frame2, ratio);
        benchmark::DoNotOptimize(frames.frame2.picture().pixels().data());
    }
}

void timeCopyCorner(benchmark::State& state, std::int32_t ratio) {
    DrawnFrames frames;
    for (auto _ : state) {
        // The frames swap roles against timeTileAcross(): here Frame1 is the one read after the
        // transfer.
        copyCorner(frames.frame2, frames.frame1, ratio);
        benchmark::DoNotOptimize(frames.frame1.picture().pixels().data());
    }
}

// Jitter(40) draws for one row of boxes across Frame2 at spacing 1: two for each of its boxes.
constexpr std::size_t kRowDraws = 2 * (kFrame2Side + 1);
// Shared by the batch and the one-by-one version, so that both draw from the same range, and part
// of their benchmark names.
constexpr std::int32_t kRowJitter = 40;

using JitterRow = void (*)(RandomSource&, std::span<std::int32_t>);

void fillJitterRow(RandomSource& random, std::span<std::int32_t> values) {
    random.fillJitter(values, kRowJitter);
}

void scalarJitterRow(RandomSource& random, std::span<std::int32_t> values) {
    for (std::int32_t& value : values) {
        value = random.Jitter(kRowJitter);
    }
}

// Both versions are called through the same kind of pointer, so the cost of the call does not
// favour one of them.
void timeJitterRow(benchmark::State& state, JitterRow row) {
    RandomSource random = fixedRandom();
    // Seeded once, outside the loop: successive rows continue the sequence, and the cost of
    // seeding is not timed.
    random.Reseed();
    std::vector<std::int32_t> values(kRowDraws);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        row(random, values);
        benchmark::DoNotOptimize(values.data());
        // Makes the compiler treat the stored values as used, so it cannot drop the writes of a
        // row that the next one overwrites.
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::nano> elapsed =
        std::chrono::steady_clock::now() - start;
    // The library reports time per row, so the time per draw is worked out here. If a row had 500
    // draws, 1000 rows in 1,000,000 ns would give 2 ns.
    const auto draws = static_cast<double>(state.iterations()) * static_cast<double>(kRowDraws);
    state.counters["ns_per_draw"] = elapsed.count() / draws;
}

// Peak resident growth over one click, from a frame that already holds a default click.
void measureMemory(benchmark::State& state, const Click& click) {
    for (auto _ : state) {
        Frame frame2(kFrame2Side, kFrame2Side);
        RandomSource random = fixedRandom();
        runClick(defaultClick(click.generator), frame2, random);
        // This reference is taken before the measured click and used after it, so it has to stay
        // the frame's own picture throughout.
        const Picture& picture = frame2.picture();
        // Memory already freed but still held by the heap would raise the idle figure and could
        // hide growth, so it is given back first.
        releaseFreeHeap();
        const std::int64_t idle = statusBytes("VmRSS").value_or(0);
        // The order matters: idle is read, then the peak is reset, then the click runs. If the
        // reset fails, the peak may date from earlier work, and "peak_was_reset" shows 0.
        const bool reset = resetPeakResident();
        const std::uint64_t before = allocationCount();
        runClick(click, frame2, random);
        // Without this read, work the frame puts off would fall outside the measured stretch.
        frame2.picture();
        // Taken before the next status read, so that any allocation made there is not counted.
        const std::uint64_t allocations = allocationCount() - before;
        const std::int64_t peak = statusBytes("VmHWM").value_or(0);
        const auto pixels = static_cast<double>(picture.pixels().size());
        // Capacity, not size, so spare room in the pixel buffer counts as held memory.
        const auto held = static_cast<double>(picture.pixels().capacity() * sizeof(Colour));
        state.counters["bytes_per_pixel"] = held / pixels;
        state.counters["picture_MiB"] = held / kMiB;
        state.counters["idle_MiB"] = static_cast<double>(idle) / kMiB;
        // Idle at 50 MiB and a peak of 58 MiB give 8. A figure that could not be read counts as 0,
        // so without idle the growth equals the whole peak.
        state.counters["peak_growth_MiB"] = static_cast<double>(peak - idle) / kMiB;
        state.counters["peak_was_reset"] = reset ? 1 : 0;
        state.counters["allocs"] = static_cast<double>(allocations);
    }
}

bool skipSlowComparisons() {
    const char* value = std::getenv("HALVO_BENCH_SKIP_SLOW");
    // Unset, empty and "0" mean no; any other text means yes, even "false".
    return value != nullptr && std::string(value) != "" && std::string(value) != "0";
}

// Registers the groups of benchmarks and fills the plan alongside. It only views the rasterisers,
// which the caller owns, and each call of a public method adds its group once more.
class Registry {
  public:
    explicit Registry(std::span<const std::unique_ptr<Rasteriser>> rasterisers)
        : rasterisers_(rasterisers) {}

    void memory() {
        for (const PatternEntry& pattern : patternRegistry()) {
            const Generator g = &pattern;
            for (const Click& c : hardestClicks(g)) {
                const std::string name = nameOf("Memory", c);
                benchmark::RegisterBenchmark(name.c_str(), measureMemory, c)
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
                plan.memory.push_back(name);
            }
        }
    }

    void clicks() {
        asEngineTiming(benchmark::RegisterBenchmark("ClearFrame2", timeClearFrame2));
        plan.engine.push_back({"ClearFrame2", std::nullopt});
        for (const PatternEntry& pattern : patternRegistry()) {
            const Generator g = &pattern;
            click(defaultClick(g), kDefaultClickLimitMs);
            std::vector<Click> corners = denseCorners(g);
            // The worst click can be a corner already, as Circle's 0, 0, 1, 0 is; adding it again
            // would register two benchmarks under one name. Square's 20, 10, 1, 10 has unequal
            // sizes, so it is added.
            if (std::find(corners.begin(), corners.end(), worstClick(g)) == corners.end()) {
                corners.push_back(worstClick(g));
            }
            for (const Click& c : corners) {
                click(c, kClickLimitMs);
            }
        }
    }

    // These two stay out of the plan, so they have no entry or limit there.
    void random() {
        const std::string fill = "Random/fillJitter" + std::to_string(kRowJitter);
        const std::string scalar = "Random/scalarJitter" + std::to_string(kRowJitter);
        asDrawTiming(benchmark::RegisterBenchmark(fill.c_str(), timeJitterRow, fillJitterRow));
        asDrawTiming(benchmark::RegisterBenchmark(scalar.c_str(), timeJitterRow, scalarJitterRow));
    }

    void transfers() {
        // Both ends of the range are included, here and in the loop below.
        for (std::int32_t ratio = kTileRatioRange.minimum; ratio <= kTileRatioRange.maximum;
             ++ratio) {
            transfer("Transfer/tileAcross/ratio" + std::to_string(ratio), timeTileAcross, ratio);
        }
        for (std::int32_t ratio = kCornerRatioRange.minimum; ratio <= kCornerRatioRange.maximum;
             ++ratio) {
            transfer("Transfer/copyCorner/ratio" + std::to_string(ratio), timeCopyCorner, ratio);
        }
    }

    void repaint() {
#ifdef HALVO_BENCH_REPAINT
        const Click after = worstClick(generatorNamed("square"));
        const std::string name = nameOf("Repaint", after);
        asEngineTiming(benchmark::RegisterBenchmark(name.c_str(), repaintAfterClick, after));
        // Planned without a limit. When HALVO_BENCH_REPAINT is not defined, the whole method does
        // nothing.
        plan.engine.push_back({name, std::nullopt});
#endif
    }

    void comparisons() {
        for (const PatternEntry& pattern : patternRegistry()) {
            const Generator g = &pattern;
            // Default clicks are compared without a required ratio, and HALVO_BENCH_SKIP_SLOW does
            // not leave them out.
            compare(defaultClick(g), std::nullopt);
        }
        const bool skipSlow = skipSlowComparisons();
        for (const PatternEntry& pattern : patternRegistry()) {
            const Generator g = &pattern;
            const bool needsRatio = g->action == "simple" || g->action == "square";
            for (const Click& c : hardestClicks(g)) {
                // Exactly 1,000,000 shapes still pass; one more is left out. The click is then
                // missing from the plan too, so no result is expected for it.
                if (skipSlow && countShapes(c) > kSlowComparisonShapes) {
                    continue;
                }
                compare(c, needsRatio ? std::optional(kMinWorstCairoRatio) : std::nullopt);
            }
        }
    }

    SummaryPlan plan;

  private:
    void click(const Click& c, double limitMs) {
        const std::string name = nameOf("Click", c);
        asEngineTiming(benchmark::RegisterBenchmark(name.c_str(), timeClick, c));
        plan.engine.push_back({name, limitMs});
    }

    void transfer(const std::string& name, void (*time)(benchmark::State&, std::int32_t),
                  std::int32_t ratio) {
        asEngineTiming(benchmark::RegisterBenchmark(name.c_str(), time, ratio));
        plan.engine.push_back({name, kClickLimitMs});
    }

    void compare(const Click& c, std::optional<double> minCairoRatio) {
        const std::string name = nameOf("Compare", c);
        // One iteration is enough because compareClick() repeats its own rounds, and manual time
        // is needed because it sets the iteration time itself. The span is stored as a view, not
        // as a copy of the rasterisers.
        benchmark::RegisterBenchmark(name.c_str(), compareClick, c, rasterisers_)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        plan.compared.push_back({name, minCairoRatio});
    }

    std::span<const std::unique_ptr<Rasteriser>> rasterisers_;
};

}  // namespace

// May be empty, in which case comparisons still run Halvo's Frame against the plain path.
std::vector<std::unique_ptr<Rasteriser>> availableRasterisers() {
    std::vector<std::unique_ptr<Rasteriser>> all;
#ifdef HALVO_BENCH_CAIRO
    all.push_back(makeCairoRasteriser());
#endif
#ifdef HALVO_BENCH_QPAINTER
    all.push_back(makeQPainterRasteriser());
#endif
    return all;
}

}  // namespace halvo::bench

int main(int argc, char** argv) {
    using namespace halvo::bench;
#ifdef HALVO_BENCH_REPAINT
    // Declared first, so it exists before any benchmark runs and is destroyed after the registry
    // and the rasterisers.
    const WidgetSession widgets(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    // Initialize() has removed the flags it knows, so whatever remains is an unknown argument and
    // ends the program before anything is registered.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    const auto rasterisers = availableRasterisers();
    Registry registry(rasterisers);
    // The library runs benchmarks in the order of registration unless told to interleave them, so
    // memory is measured ahead of the timings.
    registry.memory();
    registry.clicks();
    registry.transfers();
    registry.random();
    registry.repaint();
    registry.comparisons();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(std::cout, registry.plan, reporter);
    benchmark::Shutdown();
    return 0;
}
