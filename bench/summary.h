#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace halvo::bench {

// One benchmark's figures as reported: the median of its repetitions where it has several.
struct Figures {
    double realMs = 0;
    std::map<std::string, double, std::less<>> counters;

    // The counter's value, or nullopt when the benchmark did not report it.
    std::optional<double> counter(std::string_view name) const;
};

// The console output of Google Benchmark, also keeping each benchmark's figures for the
// closing tables.
class SummaryReporter final : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override;

    // The figures of the benchmark registered under `name`, or nullptr when it did not run.
    const Figures* find(std::string_view name) const;

  private:
    std::map<std::string, Figures, std::less<>> figures_;
};

// What the closing tables list, in order, each row by the name its benchmark was registered
// under.
struct SummaryPlan {
    struct Timed {
        std::string benchmark;
        std::optional<double> limitMs;
    };
    struct Compared {
        std::string benchmark;
        std::optional<double> minCairoRatio;
    };
    std::vector<Timed> engine;
    std::vector<Compared> compared;
    std::vector<std::string> memory;
};

// The limits the closing tables check.
inline constexpr double kClickLimitMs = 16.0;
inline constexpr double kDefaultClickLimitMs = 1.0;
inline constexpr double kMaxBytesPerPixel = 4.0;
inline constexpr double kMaxPeakGrowthMiB = 20.0;

// Prints the tables for the benchmarks of `plan` that ran, marking each figure that misses
// its limit; returns how many missed.
int printSummary(std::ostream& out, const SummaryPlan& plan, const SummaryReporter& results);

}  // namespace halvo::bench
