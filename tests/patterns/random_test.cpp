#include "halvo/patterns/random.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

#include "random/random_block.h"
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

// The scalar path: `count` RandomBelow(n) - shift calls on a source started at `seed` that has
// already made `drawn` draws.
std::vector<std::int32_t> scalarValues(std::int64_t seed, std::int32_t drawn, std::int32_t n,
                                       std::int32_t shift, std::size_t count) {
    RandomSource source(stoppedAt(seed));
    source.Reseed();
    for (std::int32_t i = 0; i < drawn; ++i) {
        source.next();
    }
    std::vector<std::int32_t> values(count);
    for (std::int32_t& v : values) {
        v = source.RandomBelow(n) - shift;
    }
    return values;
}

// A kernel's values for the same start, and how many it wrote; the rest of out keeps kUnwritten.
constexpr std::int32_t kUnwritten = std::numeric_limits<std::int32_t>::min();

std::vector<std::int32_t> kernelValues(detail::BlockFill fill, std::int64_t seed,
                                       std::int32_t drawn, std::int32_t n, std::int32_t shift,
                                       std::size_t count, std::size_t& written) {
    const std::uint64_t start = static_cast<std::uint64_t>(seed) +
                                static_cast<std::uint64_t>(drawn) * detail::kSplitMixGolden;
    std::vector<std::int32_t> values(count, kUnwritten);
    written = fill(start, values, static_cast<std::uint32_t>(n), shift);
    return values;
}

// Each block kernel this processor runs gives the scalar values for its whole blocks, leaves
// fewer than one block of 16 to the caller and writes nothing past what it reports.
void expectKernelMatchesScalar(const detail::BlockKernel& kernel, std::int64_t seed,
                               std::int32_t drawn, std::int32_t n, std::int32_t shift,
                               std::size_t count) {
    SCOPED_TRACE(::testing::Message() << kernel.name << " seed " << seed << " drawn " << drawn
                                      << " n " << n << " shift " << shift << " count " << count);
    std::size_t written = 0;
    const auto got = kernelValues(kernel.function, seed, drawn, n, shift, count, written);
    auto expected = scalarValues(seed, drawn, n, shift, count);
    ASSERT_LE(written, count);
    EXPECT_LT(count - written, 16U);
    std::fill(expected.begin() + static_cast<std::ptrdiff_t>(written), expected.end(), kUnwritten);
    EXPECT_EQ(got, expected);
}

constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();

TEST(BlockKernels, MatchTheScalarPathOverDivisorsLengthsAndStarts) {
    for (const detail::BlockKernel& kernel : detail::blockKernels().kernels) {
        for (const std::int32_t n : {1, 2, 3, 7, 40, 41, 1000, kLargest}) {
            for (const std::size_t count : {0U, 1U, 7U, 8U, 9U, 63U, 1000U, 4099U}) {
                for (const std::int64_t seed : {std::int64_t{0}, std::int64_t{42}, std::int64_t{-1},
                                                (std::int64_t{1} << 32) + 17}) {
                    for (const std::int32_t drawn : {0, 5}) {
                        expectKernelMatchesScalar(kernel, seed, drawn, n, 0, count);
                        expectKernelMatchesScalar(kernel, seed, drawn, n, n / 2, count);
                    }
                }
            }
        }
    }
}

// The reduction is exact for every divisor, not only the ones the generators use.
TEST(BlockKernels, ReduceExactlyForEverySmallAndSomeLargeDivisors) {
    std::vector<std::int32_t> divisors;
    for (std::int32_t n = 1; n <= 300; ++n) {
        divisors.push_back(n);
    }
    for (const std::int32_t n :
         {65535, 65536, 65537, 1162261467, 1 << 30, (1 << 30) + 1, kLargest - 1, kLargest}) {
        divisors.push_back(n);
    }
    for (const detail::BlockKernel& kernel : detail::blockKernels().kernels) {
        for (const std::int32_t n : divisors) {
            expectKernelMatchesScalar(kernel, 7, 0, n, 0, 4096);
        }
    }
}

// fillBelow and fillJitter, mixed with single draws on the same source, give what single draws
// alone give, including the divisors that draw nothing.
TEST(FillBelow, ContinuesTheSequenceOfSingleDraws) {
    for (const std::int64_t seed : {std::int64_t{42}, std::int64_t{-1}}) {
        RandomSource filled(stoppedAt(seed));
        RandomSource single(stoppedAt(seed));
        filled.Reseed();
        single.Reseed();
        for (const std::int32_t n : {1, 2, 3, 7, 40, 41, 1000, kLargest, 0, -5}) {
            for (const std::size_t count : {0U, 1U, 7U, 8U, 9U, 63U, 1000U, 4099U}) {
                SCOPED_TRACE(::testing::Message()
                             << "seed " << seed << " n " << n << " count " << count);
                std::vector<std::int32_t> below(count, kUnwritten);
                std::vector<std::int32_t> jitter(count, kUnwritten);
                filled.fillBelow(below, n);
                filled.fillJitter(jitter, n);
                std::vector<std::int32_t> expectedBelow(count);
                std::vector<std::int32_t> expectedJitter(count);
                for (std::int32_t& v : expectedBelow) {
                    v = single.RandomBelow(n);
                }
                for (std::int32_t& v : expectedJitter) {
                    v = single.Jitter(n);
                }
                EXPECT_EQ(below, expectedBelow);
                EXPECT_EQ(jitter, expectedJitter);
                EXPECT_EQ(filled.RandomBelow(1000), single.RandomBelow(1000));
            }
        }
    }
}

// Values drawn ahead without moving the source are the ones drawing up to them would give,
// and skipping that many draws lands where drawing them one by one does.
TEST(RandomSource, DrawingAheadAndSkippingMatchDrawingInTurn) {
    for (const std::uint64_t ahead : {0ULL, 1ULL, 7ULL, 8ULL, 1000ULL, 262145ULL}) {
        for (const std::int32_t n : {1, 40, 41, kLargest}) {
            SCOPED_TRACE(::testing::Message() << "ahead " << ahead << " n " << n);
            RandomSource inTurn(stoppedAt(77));
            RandomSource ahead1(stoppedAt(77));
            inTurn.Reseed();
            ahead1.Reseed();
            std::vector<std::int32_t> below(300, kUnwritten);
            std::vector<std::int32_t> jitter(300, kUnwritten);
            ahead1.belowAhead(ahead, below, n);
            ahead1.jitterAhead(ahead + below.size(), jitter, n);
            for (std::uint64_t k = 0; k < ahead; ++k) {
                inTurn.next();
            }
            std::vector<std::int32_t> expectedBelow(below.size());
            std::vector<std::int32_t> expectedJitter(jitter.size());
            for (std::int32_t& v : expectedBelow) {
                v = inTurn.RandomBelow(n);
            }
            for (std::int32_t& v : expectedJitter) {
                v = inTurn.Jitter(n);
            }
            EXPECT_EQ(below, expectedBelow);
            EXPECT_EQ(jitter, expectedJitter);
            ahead1.skip(ahead + below.size() + jitter.size());
            EXPECT_EQ(ahead1.next(), inTurn.next());
        }
    }
}

}  // namespace
}  // namespace halvo
