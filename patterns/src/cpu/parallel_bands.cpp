/*
 * Cuts the range from 0 to count into bands and runs the caller's function once on each through
 * TBB, so calls may overlap and come in any order. The first call with something to do reads
 * HALVO_THREADS and may cap TBB's parallelism for the rest of the process.
 */
#include "halvo/patterns/parallel_bands.h"

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>

#include <charconv>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace halvo {

namespace {

// The worker count HALVO_THREADS asks for, or 0 when it is unset or not a whole number from 1.
std::size_t requestedWorkers() {
    const char* text = std::getenv("HALVO_THREADS");  // NOLINT(concurrency-mt-unsafe)
    if (text == nullptr) {
        return 0;
    }
    const std::string_view digits(text);
    std::size_t workers = 0;
    const auto [last, status] =
        std::from_chars(digits.data(), digits.data() + digits.size(), workers);
    // The whole text must be digits: "8x" stops short of the end, "-2" is no unsigned number and a
    // value too big for size_t sets an error, so each gives 0.
    if (status != std::errc() || last != digits.data() + digits.size() || workers < 1) {
        return 0;
    }
    return workers;
}

// Set once for the process: the worker limit from the environment, if any.
void limitWorkersOnce() {
    // The cap holds only while the global_control lives, hence the static.
    static const std::unique_ptr<tbb::global_control> limit = [] {
        const std::size_t workers = requestedWorkers();
        return workers == 0 ? nullptr
                            : std::make_unique<tbb::global_control>(
                                  tbb::global_control::max_allowed_parallelism, workers);
    }();
}

}  // namespace

void forEachBand(std::int64_t count, std::int64_t bandSize,
                 const std::function<void(std::int64_t begin, std::int64_t end)>& work) {
    if (count <= 0) {
        return;
    }
    limitWorkersOnce();
    const std::int64_t size = bandSize < 1 ? 1 : bandSize;
    // Rounds up to count a short last band: 10 in bands of 4 gives 3, the last one 8 to 10.
    const std::int64_t bands = (count + size - 1) / size;
    if (bands == 1) {
        work(0, count);
        return;
    }
    tbb::parallel_for(
        tbb::blocked_range<std::int64_t>(0, bands, 1),
        [&](const tbb::blocked_range<std::int64_t>& range) {
            for (std::int64_t band = range.begin(); band != range.end(); ++band) {
                const std::int64_t begin = band * size;
                work(begin, begin + size < count ? begin + size : count);
            }
        },
        tbb::simple_partitioner());
}

}  // namespace halvo
