/*
 * Collects benchmark figures while Google Benchmark reports them, then prints them as Markdown
 * tables checked against limits. ReportRuns fills a map keyed by registered name, so it must have
 * run before printSummary looks the plan's rows up there. Rows without figures are left out, and a
 * table with no rows is dropped with its heading. One Verdicts object passes through all three
 * tables and gathers the total of misses that printSummary returns.
 */
#include "summary.h"

#include <algorithm>
#include <cstdio>

namespace halvo::bench {
namespace {

std::string fixed(std::optional<double> v, int decimals) {
    if (!v) {
        return "-";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, *v);
    return text;
}

// Whether any benchmark of the rows ran.
template <typename Rows, typename Name>
bool anyRan(const Rows& rows, const SummaryReporter& results, Name name) {
    return std::any_of(rows.begin(), rows.end(),
                       [&](const auto& row) { return results.find(name(row)) != nullptr; });
}

// Keeps count of the figures checked against a limit and of those that missed it.
struct Verdicts {
    int missed = 0;

    // Returns the table's text and also counts a miss, so call it once for each check; a second
    // call for the same figure would count its miss twice.
    std::string mark(bool met) {
        missed += met ? 0 : 1;
        return met ? "ok" : "MISSED";
    }
};

void printEngine(std::ostream& out, const SummaryPlan& plan, const SummaryReporter& results,
                 Verdicts& verdicts) {
    if (!anyRan(plan.engine, results, [](const auto& row) { return row.benchmark; })) {
        return;
    }
    out << "\nEngine, one core, real-time median\n\n"
        << "| benchmark | median ms | limit ms | allocations | shapes | |\n"
        << "|---|---:|---:|---:|---:|---|\n";
    for (const SummaryPlan::Timed& row : plan.engine) {
        const Figures* f = results.find(row.benchmark);
        if (f == nullptr) {
            continue;
        }
        // A row without a limit gets an empty verdict and cannot add to the misses. A median equal
        // to the limit still passes.
        const std::string verdict = row.limitMs ? verdicts.mark(f->realMs <= *row.limitMs) : "";
        out << "| " << row.benchmark << " | " << fixed(f->realMs, 3) << " | "
            << fixed(row.limitMs, 0) << " | " << fixed(f->counter("allocs"), 1) << " | "
            << fixed(f->counter("shapes"), 0) << " | " << verdict << " |\n";
    }
}

void printCompared(std::ostream& out, const SummaryPlan& plan, const SummaryReporter& results,
                   Verdicts& verdicts) {
    if (!anyRan(plan.compared, results, [](const auto& row) { return row.benchmark; })) {
        return;
    }
    out << "\nThe same shape lists, paired rounds: time of each as a multiple of Halvo's\n\n"
        << "| click | shapes | Halvo ms | Cairo x | QPainter x | plain path x | same pixels "
           "| Cairo differs % | QPainter differs % | target |\n"
        << "|---|---:|---:|---:|---:|---:|---|---:|---:|---|\n";
    for (const SummaryPlan::Compared& row : plan.compared) {
        const Figures* f = results.find(row.benchmark);
        if (f == nullptr) {
            continue;
        }
        const std::optional<double> cairo = f->counter("cairo_ratio");
        // An absent same_pixels counter is read as 0, so the row is marked as missed rather than
        // assumed equal.
        const bool same = f->counter("same_pixels").value_or(0) == 1;
        std::string target = verdicts.mark(same);
        // The ratio is checked when the row sets a minimum and the run reported one; a run without
        // Cairo is judged on its pixels alone. With a minimum of 10 and a ratio of 12.4 the cell
        // reads "ok, Cairo x >= 10: ok". One row can add two misses.
        if (row.minCairoRatio && cairo) {
            target += ", Cairo x >= " + fixed(row.minCairoRatio, 0) + ": " +
                      verdicts.mark(*cairo >= *row.minCairoRatio);
        }
        out << "| " << row.benchmark << " | " << fixed(f->counter("shapes"), 0) << " | "
            << fixed(f->realMs, 3) << " | " << fixed(cairo, 0) << " | "
            << fixed(f->counter("qpainter_ratio"), 0) << " | "
            << fixed(f->counter("plain_ratio"), 1) << " | " << (same ? "yes" : "NO") << " | "
            << fixed(f->counter("cairo_differs_pct"), 2) << " | "
            << fixed(f->counter("qpainter_differs_pct"), 2) << " | " << target << " |\n";
    }
}

void printMemory(std::ostream& out, const SummaryPlan& plan, const SummaryReporter& results,
                 Verdicts& verdicts) {
    if (!anyRan(plan.memory, results, [](const std::string& name) { return name; })) {
        return;
    }
    out << "\nMemory across one click, from the frame's figure after a default click\n\n"
        << "| click | bytes per pixel | picture MiB | peak growth MiB | allocations | |\n"
        << "|---|---:|---:|---:|---:|---|\n";
    for (const std::string& name : plan.memory) {
        const Figures* f = results.find(name);
        if (f == nullptr) {
            continue;
        }
        const double bytes = f->counter("bytes_per_pixel").value_or(0);
        const double growth = f->counter("peak_growth_MiB").value_or(0);
        // Both limits share one verdict, so a row that exceeds both adds a single miss.
        out << "| " << name << " | " << fixed(bytes, 2) << " | "
            << fixed(f->counter("picture_MiB"), 2) << " | " << fixed(growth, 2) << " | "
            << fixed(f->counter("allocs"), 0) << " | "
            << verdicts.mark(bytes <= kMaxBytesPerPixel && growth <= kMaxPeakGrowthMiB) << " |\n";
    }
}

}  // namespace

std::optional<double> Figures::counter(std::string_view name) const {
    const auto it = counters.find(name);
    if (it == counters.end()) {
        return std::nullopt;
    }
    return it->second;
}

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // A benchmark run once has no aggregates, so its own run is kept. With repetitions the
        // single runs, mean and deviation are passed over and the median is kept.
        const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.error_occurred || !(single || median)) {
            continue;
        }
        // The key leaves out arguments and options such as the iteration count, which is what lets
        // the plan use the registered name. Runs that share that name write to the same entry, and
        // the later one's time stands.
        Figures& f = figures_[run.run_name.function_name];
        // The adjusted time is in the run's own unit; dividing by the units per second and
        // multiplying by 1e3 gives milliseconds. 2500 in microseconds becomes 2500 * 1e3 / 1e6 =
        // 2.5.
        f.realMs =
            run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        for (const auto& [name, c] : run.counters) {
            f.counters[name] = c.value;
        }
    }
    // The base class gets the full list, so the console also shows the runs skipped above.
    ConsoleReporter::ReportRuns(runs);
}

const Figures* SummaryReporter::find(std::string_view name) const {
    const auto it = figures_.find(name);
    // The pointer refers into the map, whose entries stay in place as others are added, so it is
    // valid as long as the reporter lives.
    return it == figures_.end() ? nullptr : &it->second;
}

int printSummary(std::ostream& out, const SummaryPlan& plan, const SummaryReporter& results) {
    Verdicts verdicts;
    printEngine(out, plan, results, verdicts);
    printCompared(out, plan, results, verdicts);
    printMemory(out, plan, results, verdicts);
    out << "\nTargets missed: " << verdicts.missed << "\n";
    return verdicts.missed;
}

}  // namespace halvo::bench
