#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/sand_screen.h"
#include "radial_power.h"
#include "sand/blue_noise_ranks.h"

namespace halvo {
namespace {

constexpr std::int64_t kArrayCells = std::int64_t{kSandArraySide} * kSandArraySide;

SandScreen screenOf(std::uint64_t seed, std::int32_t grain) {
    auto screen = SandScreen::make(seed, grain);
    EXPECT_TRUE(screen.ok()) << screen.error();
    return screen.value();
}

BitPicture drawn(const SandScreen& screen, std::int32_t width, std::int32_t height, double value) {
    auto sheet = BitPicture::blank(width, height);
    EXPECT_TRUE(sheet.ok()) << sheet.error();
    drawSandTone(sheet.value(), screen, value);
    return sheet.value();
}

std::int64_t blackIn(const BitPicture& picture, std::int32_t x0, std::int32_t y0,
                     std::int32_t side) {
    std::int64_t count = 0;
    for (std::int32_t y = y0; y < y0 + side; ++y) {
        for (std::int32_t x = x0; x < x0 + side; ++x) {
            count += picture.black(x, y) ? 1 : 0;
        }
    }
    return count;
}

TEST(SandArray, RanksArePermutationsThatTheSeedPicks) {
    const auto first = SandArray::forSeed(1);
    std::vector<std::uint32_t> sorted(first->ranks().begin(), first->ranks().end());
    std::ranges::sort(sorted);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        ASSERT_EQ(sorted[i], i);
    }
    // Made anew, the same seed gives the same ranks; the cache hands out the one array.
    const auto again = sand::blueNoiseRanks(kSandArraySide, 1);
    EXPECT_TRUE(std::ranges::equal(again, first->ranks()));
    EXPECT_EQ(SandArray::forSeed(1).get(), first.get());
    const auto second = SandArray::forSeed(2);
    std::int64_t moved = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        moved += first->ranks()[i] != second->ranks()[i] ? 1 : 0;
    }
    EXPECT_GT(moved, kArrayCells * 9 / 10);
}

TEST(SandArray, SameRanksOnEveryMachine) {
    // FNV-1a of the ranks of seed 1: integer weights and a seeded tie order leave nothing to
    // the machine or the worker count.
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (const std::uint32_t rank : SandArray::forSeed(1)->ranks()) {
        hash = (hash ^ rank) * 0x100000001B3ULL;
    }
    EXPECT_EQ(hash, 17254340631667070317ULL);
}

TEST(SandArray, OtherSidesAreRefused) {
    EXPECT_THROW((void)SandArray::forSeed(1, 100), std::invalid_argument);
    EXPECT_THROW((void)SandArray::forSeed(1, 4), std::invalid_argument);
    EXPECT_EQ(SandArray::forSeed(1, 16)->cells(), 256);
}

TEST(SandScreen, GrainsOutOfRangeAreRefused) {
    for (const std::int32_t grain : {0, 5, -1}) {
        const auto screen = SandScreen::make(1, grain);
        EXPECT_FALSE(screen.ok()) << grain;
        EXPECT_NE(screen.error().find("grain"), std::string::npos);
    }
}

// Each tile holds exactly round(P / 100 x cells) black cells of grain x grain pixels.
TEST(SandScreen, EveryTileHoldsTheExactCount) {
    for (const std::int32_t grain : {1, 2, 3, 4}) {
        const SandScreen screen = screenOf(1, grain);
        const std::int32_t tile = screen.tileSide();
        for (const double value : {0.0, 0.004, 2.0, 17.3, 33.3, 50.0, 66.7, 98.0, 99.999, 100.0}) {
            SCOPED_TRACE(::testing::Message() << "grain " << grain << ", " << value << " %");
            const auto cells = std::llround(value / 100 * static_cast<double>(kArrayCells));
            const BitPicture sheet = drawn(screen, 2 * tile, tile + 5, value);
            EXPECT_EQ(blackIn(sheet, 0, 0, tile), cells * grain * grain);
            EXPECT_EQ(blackIn(sheet, tile, 0, tile), cells * grain * grain);
            // The cells are whole grain x grain squares.
            for (std::int32_t y = 0; y < sheet.height(); y += 7) {
                for (std::int32_t x = 0; x < sheet.width(); x += 5) {
                    ASSERT_EQ(sheet.black(x, y), sheet.black(x / grain * grain, y / grain * grain));
                }
            }
        }
    }
}

// A pixel is black where its threshold, the rank of its cell counted from the sheet's origin,
// is under the tone's count: over a sheet whose width is no multiple of 8 or of the tile.
TEST(SandScreen, PixelsFollowTheirThresholds) {
    const SandScreen screen = screenOf(3, 3);
    const double value = 41.5;
    const auto cells = static_cast<std::uint32_t>(screen.blackCells(value));
    const BitPicture sheet = drawn(screen, 1003, 40, value);
    for (std::int32_t y = 0; y < sheet.height(); ++y) {
        for (std::int32_t x = 0; x < sheet.width(); ++x) {
            ASSERT_EQ(sheet.black(x, y), screen.threshold(x, y) < cells) << x << ", " << y;
        }
        const auto last = sheet.row(y)[sheet.rowBytes() - 1];
        ASSERT_EQ(last & 0xFFU >> (sheet.width() % 8), 0) << "bits past the width, row " << y;
    }
    EXPECT_EQ(screen.threshold(-1, -1),
              screen.threshold(screen.tileSide() - 1, screen.tileSide() - 1));
    EXPECT_EQ(screen.threshold(5, 2), screen.array().rank(1, 0));
}

TEST(SandScreen, TilesWrapWithoutASeam) {
    for (const std::int32_t grain : {1, 3}) {
        const SandScreen screen = screenOf(1, grain);
        const std::int32_t tile = screen.tileSide();
        const BitPicture sheet = drawn(screen, 2 * tile, 2 * tile, 37);
        EXPECT_TRUE(repeatsEvery(sheet, tile, tile)) << grain;
        const double black = blackPercent(sheet);
        EXPECT_GT(black, 36.9);
        EXPECT_LT(black, 37.1);
    }
}

TEST(SandScreen, SameSheetForAnyWorkerCount) {
    const SandScreen screen = screenOf(1, 2);
    const BitPicture everyCore = drawn(screen, 3001, 700, 63);
    const tbb::global_control oneWorker(tbb::global_control::max_allowed_parallelism, 1);
    EXPECT_EQ(drawn(screen, 3001, 700, 63), everyCore);
}

// The spectrum of 1024 px flat patches against white noise's, measured the same way.
TEST(SandScreen, SpectrumIsBlueAndWithoutDirection) {
    constexpr std::int32_t kPatch = 1024;
    const SandScreen screen = screenOf(1, 1);
    std::mt19937_64 random(7);
    std::vector<std::uint32_t> whiteRanks(static_cast<std::size_t>(kPatch) * kPatch);
    std::iota(whiteRanks.begin(), whiteRanks.end(), 0U);
    std::ranges::shuffle(whiteRanks, random);
    // At most this many dB of white noise's power below half the principal frequency: -10 dB
    // away from the middle tones, where the array reaches it; about -9 dB between 32 and 68 %.
    struct Case {
        double value;
        double lowestDb;
    };
    for (const Case& asked :
         {Case{2, -10}, Case{5, -10}, Case{10, -10}, Case{20, -10}, Case{30, -10}, Case{40, -8.5},
          Case{50, -9}, Case{60, -8.5}, Case{70, -10}, Case{80, -10}, Case{90, -10}, Case{95, -10},
          Case{98, -10}}) {
        SCOPED_TRACE(::testing::Message() << asked.value << " %");
        const BitPicture sheet = drawn(screen, kPatch, kPatch, asked.value);
        const auto sand = testing::noiseSpectrum(
            [&](std::int32_t x, std::int32_t y) { return sheet.black(x, y) ? 1.0 : 0.0; }, kPatch,
            kSandArraySide);
        const auto whiteCount =
            static_cast<std::uint32_t>(std::llround(asked.value / 100 * kPatch * kPatch));
        const auto white = testing::noiseSpectrum(
            [&](std::int32_t x, std::int32_t y) {
                return whiteRanks[static_cast<std::size_t>(y) * kPatch +
                                  static_cast<std::size_t>(x)] < whiteCount
                           ? 1.0
                           : 0.0;
            },
            kPatch, kPatch);
        EXPECT_NEAR(white.lowEnergyDb, 0, 0.5);
        EXPECT_LE(sand.lowEnergyDb, asked.lowestDb);
        EXPECT_NEAR(sand.anisotropyDb, white.anisotropyDb, 1.0);
    }
}

}  // namespace
}  // namespace halvo
