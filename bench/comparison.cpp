/*
 * Times one recorded shape list on several drawing paths, in rounds, so that each ratio sets runs
 * made close together against each other. Halvo goes first in a round because the times that
 * follow are divided by its time. The canvases are built once and reused by all rounds; after the
 * timing loop, the pictures left by the last round are compared and the medians become counters.
 */
#include "comparison.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "halvo/patterns/frame.h"
#include "halvo/patterns/transfers.h"

namespace halvo::bench {
namespace {

// Tested before a round starts, so the last round may run past it.
constexpr double kRoundBudgetSeconds = 1.0;
constexpr std::size_t kMaxRounds = 25;
constexpr int kHalvoRunsPerRound = 3;

template <typename F>
double secondsOf(F&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sorts its own copy, so the caller's list keeps the order of the rounds. The list must not be
// empty. For 4, 1, 2, 3 the result is (2 + 3) / 2 = 2.5.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The times of one path over the rounds, and its ratio to Halvo's time in each round.
struct PathTimes {
    std::vector<double> seconds;
    std::vector<double> ratios;

    void add(double s, double halvo) {
        seconds.push_back(s);
        ratios.push_back(s / halvo);
    }
};

// The shape list drawn by Halvo's Frame: replayed, then the picture read, so that work the
// frame defers to its first read is timed too.
double halvoSeconds(std::span<const ShapeCall> calls, Frame& frame2) {
    std::vector<double> runs;
    for (int i = 0; i < kHalvoRunsPerRound; ++i) {
        runs.push_back(secondsOf([&] {
            replay(calls, frame2);
            benchmark::DoNotOptimize(frame2.picture().pixels().data());
        }));
    }
    return median(runs);
}

void reportPath(benchmark::State& state, const std::string& name, const PathTimes& t) {
    state.counters[name + "_ratio"] = median(t.ratios);
    state.counters[name + "_ms"] = median(t.seconds) * 1e3;
}

}  // namespace

void compareClick(benchmark::State& state, const Click& click,
                  std::span<const std::unique_ptr<Rasteriser>> rasterisers) {
    const ShapeList list = record(click);
    Frame frame2(kFrame2Side, kFrame2Side);
    PlainCanvas plain(kFrame2Side, kFrame2Side);
    std::vector<double> halvo;
    PathTimes plainTimes;
    std::vector<PathTimes> others(rasterisers.size());
    for (auto _ : state) {
        double elapsed = 0;
        // The empty test forces one round however slow the click is, which median() needs. With h
        // = 0.1, p = 0.3 and one rasteriser at 0.2, a round adds 0.8 seconds, so a second round
        // starts and the loop ends at 1.6.
        while (halvo.empty() || (elapsed < kRoundBudgetSeconds && halvo.size() < kMaxRounds)) {
            const double h = halvoSeconds(list.calls, frame2);
            halvo.push_back(h);
            const double p = secondsOf([&] { replay(list.calls, plain); });
            plainTimes.add(p, h);
            // h is the median of the runs, so the time spent on Halvo is estimated as that many
            // times h.
            elapsed += kHalvoRunsPerRound * h + p;
            for (std::size_t i = 0; i < rasterisers.size(); ++i) {
                const double r = secondsOf([&] { rasterisers[i]->draw(list.calls); });
                others[i].add(r, h);
                elapsed += r;
            }
        }
        // Replaces the measured time of the whole loop, which also holds the other paths, by
        // Halvo's median alone.
        state.SetIterationTime(median(halvo));
    }
    const Picture& drawn = frame2.picture();
    const double pixels = static_cast<double>(drawn.pixels().size());
    state.counters["shapes"] = static_cast<double>(list.shapes);
    state.counters["rounds"] = static_cast<double>(halvo.size());
    state.counters["same_pixels"] = drawn == plain.picture() ? 1 : 0;
    reportPath(state, "plain", plainTimes);
    for (std::size_t i = 0; i < rasterisers.size(); ++i) {
        const std::string name(rasterisers[i]->name());
        reportPath(state, name, others[i]);
        // 5 differing pixels in a picture of 1000 give 0.5.
        state.counters[name + "_differs_pct"] =
            100.0 * static_cast<double>(rasterisers[i]->differingFrom(drawn)) / pixels;
    }
}

}  // namespace halvo::bench
