#include "halvo/patterns/random.h"

#include <gtest/gtest.h>

#include <set>

#include "recording_canvas.h"

namespace halvo {
namespace {

using testing::stoppedAt;

TEST(RandomBelow, ZeroDrawsNothingAndGivesZero) {
    RandomSource used(stoppedAt(3));
    RandomSource fresh(stoppedAt(3));
    used.Reseed();
    fresh.Reseed();
    EXPECT_EQ(used.RandomBelow(0), 0);
    EXPECT_EQ(used.RandomBelow(1000000), fresh.RandomBelow(1000000));
}

// SplitMix64 from state 0 starts 0xE220A8397B1DCDAF, 0x6E789E6AA1B965F4, 0x06C45D188009454F:
// the source gives their top 32 bits, and RandomBelow reduces them by mod.
TEST(RandomBelow, IsTheRawOutputModN) {
    RandomSource source(stoppedAt(0));
    source.Reseed();
    EXPECT_EQ(source.next(), 0xE220A839U);
    EXPECT_EQ(source.RandomBelow(1000), static_cast<std::int32_t>(0x6E789E6AU % 1000));
    EXPECT_EQ(source.RandomBelow(40), static_cast<std::int32_t>(0x06C45D18U % 40));
}

TEST(Reseed, RestartsTheSequenceFromTheClock) {
    std::int64_t now = 100;
    RandomSource source([&now] { return now; });
    source.Reseed();
    const std::int32_t first = source.RandomBelow(1 << 30);
    source.Reseed();
    EXPECT_EQ(source.RandomBelow(1 << 30), first);
    now = 101;
    source.Reseed();
    EXPECT_NE(source.RandomBelow(1 << 30), first);
}

// The ranges Jitter(R) covers, and whether it draws: R 0 draws nothing, R 1 draws and gives 0.
TEST(Jitter, CoversItsRangeForEveryRandomSetting) {
    struct Case {
        std::int32_t r, lowest, highest;
        bool draws;
    };
    for (const Case& c :
         {Case{0, 0, 0, false}, Case{1, 0, 0, true}, Case{2, -1, 0, true}, Case{3, -1, 1, true},
          Case{10, -5, 4, true}, Case{39, -19, 19, true}, Case{40, -20, 19, true}}) {
        SCOPED_TRACE(c.r);
        RandomSource source(stoppedAt(11));
        RandomSource reference(stoppedAt(11));
        source.Reseed();
        reference.Reseed();
        std::set<std::int32_t> seen;
        for (int i = 0; i < 4000; ++i) {
            seen.insert(source.Jitter(c.r));
        }
        EXPECT_EQ(*seen.begin(), c.lowest);
        EXPECT_EQ(*seen.rbegin(), c.highest);
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.highest - c.lowest + 1));
        if (!c.draws) {
            EXPECT_EQ(source.RandomBelow(1 << 30), reference.RandomBelow(1 << 30));
        }
    }
}

TEST(RandomSource, SecondsPast32BitsStayDistinct) {
    RandomSource wide(stoppedAt((std::int64_t{1} << 32) + 17));
    RandomSource narrow(stoppedAt(17));
    wide.Reseed();
    narrow.Reseed();
    EXPECT_NE(wide.next(), narrow.next());
}

}  // namespace
}  // namespace halvo
