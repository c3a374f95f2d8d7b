// HALVO_THREADS is read when the first band runs, so this suite sets it in its own main before
// anything else runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "halvo/patterns/parallel_bands.h"

namespace halvo {
namespace {

// The threads that ran count bands of one item, each band long enough for idle workers to join.
std::set<std::thread::id> threadsRunning(std::int64_t count) {
    std::set<std::thread::id> threads;
    std::mutex guard;
    forEachBand(count, 1, [&](std::int64_t, std::int64_t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::lock_guard lock(guard);
        threads.insert(std::this_thread::get_id());
    });
    return threads;
}

TEST(WorkerLimit, HalvoThreadsOfOneRunsEveryBandOnTheCallingThread) {
    const auto threads = threadsRunning(64);
    ASSERT_EQ(threads.size(), 1U);
    EXPECT_EQ(*threads.begin(), std::this_thread::get_id());
}

TEST(WorkerLimit, BandsCoverTheRangeOnceInPiecesOfTheBandSize) {
    std::vector<int> covered(103, 0);
    forEachBand(103, 10, [&](std::int64_t begin, std::int64_t end) {
        EXPECT_TRUE(end - begin == 10 || (begin == 100 && end == 103)) << begin << ".." << end;
        for (std::int64_t i = begin; i < end; ++i) {
            ++covered[static_cast<std::size_t>(i)];
        }
    });
    EXPECT_EQ(std::count(covered.begin(), covered.end(), 1), 103);
    bool ran = false;
    forEachBand(0, 10, [&](std::int64_t, std::int64_t) { ran = true; });
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace halvo

int main(int argc, char** argv) {
    setenv("HALVO_THREADS", "1", 1);  // NOLINT(concurrency-mt-unsafe)
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
