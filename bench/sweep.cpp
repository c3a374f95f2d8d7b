// halvo_sweep: times every generator over a grid of parameter settings and prints the slowest
// settings of each, to find the worst click the benchmarks must cover.
//
// Usage: halvo_sweep [--top=N] [GENERATOR...]   (default: the 5 slowest of every generator)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "clicks.h"
#include "halvo/patterns/frame.h"
#include "halvo/patterns/transfers.h"

namespace halvo::bench {
namespace {

// Clicks faster than this are timed three times and the median kept.
constexpr double kRepeatBelowMs = 50.0;
// Affects the count in each heading; slower settings are not treated differently otherwise.
constexpr double kClickLimitMs = 16.0;

struct Timing {
    Click click;
    double ms;
};

// The random source is made anew with its fixed seed for each call, so repeated timings of a click
// start from the same random state. Fetching the picture lies inside the timed span, so its cost
// counts as part of the click.
double clickMs(const Click& c, Frame& frame2) {
    RandomSource random = fixedRandom();
    const auto start = std::chrono::steady_clock::now();
    runClick(c, frame2, random);
    frame2.picture();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// One timing, or the median of three when the first is quick.
double quickMs(const Click& c, Frame& frame2) {
    const double first = clickMs(c, frame2);
    if (first >= kRepeatBelowMs) {
        return first;
    }
    // The first timing is reused, so a quick click runs twice more: 12, 9 and 10 ms sort to 9, 10,
    // 12 and give 10.
    double runs[] = {first, clickMs(c, frame2), clickMs(c, frame2)};
    std::sort(std::begin(runs), std::end(runs));
    return runs[1];
}

void sweep(Generator g, std::size_t top) {
    Frame frame2(kFrame2Side, kFrame2Side);
    // An untimed first click, its result dropped, so that costs of first use do not fall on the
    // first setting of the grid.
    clickMs(defaultClick(g), frame2);
    std::vector<Timing> timings;
    for (const Click& c : sweepGrid(g)) {
        timings.push_back({c, quickMs(c, frame2)});
    }
    std::sort(timings.begin(), timings.end(),
              [](const Timing& a, const Timing& b) { return a.ms > b.ms; });
    // The comparison is strict: a setting at exactly the limit is not counted as over.
    const auto over = std::count_if(timings.begin(), timings.end(),
                                    [](const Timing& t) { return t.ms > kClickLimitMs; });
    const std::string name(generatorName(g));
    std::printf("%s: %zu settings, %td over %.0f ms; slowest:\n", name.c_str(), timings.size(),
                over, kClickLimitMs);
    // The smaller bound keeps the loop inside the list when fewer settings exist than were asked
    // for; --top=0 prints the heading alone.
    for (std::size_t i = 0; i < std::min(top, timings.size()); ++i) {
        std::printf("  %10.3f ms  %s\n", timings[i].ms, clickLabel(timings[i].click).c_str());
    }
    // Shows each generator's result as soon as it is done, even when the output goes to a pipe or
    // file, where stdout is buffered in blocks.
    std::fflush(stdout);
}

bool parseGenerator(std::string_view arg, std::vector<Generator>& chosen) {
    for (const PatternEntry& pattern : patternRegistry()) {
        if (arg == pattern.caption) {
            // Stores a pointer to the registry's entry, not a copy, so the entries must stay in
            // place until the sweeps end. A caption given twice is swept twice.
            chosen.push_back(&pattern);
            return true;
        }
    }
    return false;
}

}  // namespace
}  // namespace halvo::bench

// Reads every argument before the first sweep, so a mistyped caption ends the program with status
// 2 before any time is spent.
int main(int argc, char** argv) {
    using namespace halvo::bench;
    std::size_t top = 5;
    std::vector<Generator> chosen;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--top=")) {
            // Skips the six characters of "--top=", so "--top=3" parses "3".
            top = std::strtoul(argv[i] + 6, nullptr, 10);
        } else if (!parseGenerator(arg, chosen)) {
            std::string captions;
            for (const halvo::PatternEntry& pattern : halvo::patternRegistry()) {
                captions.append(captions.empty() ? "" : "|").append(pattern.caption);
            }
            std::fprintf(stderr, "usage: halvo_sweep [--top=N] [%s...]\n", captions.c_str());
            return 2;
        }
    }
    // Also reached when --top was the sole argument, which then applies to every generator.
    if (chosen.empty()) {
        for (const halvo::PatternEntry& pattern : halvo::patternRegistry()) {
            chosen.push_back(&pattern);
        }
    }
    for (const Generator g : chosen) {
        sweep(g, top);
    }
    return 0;
}
