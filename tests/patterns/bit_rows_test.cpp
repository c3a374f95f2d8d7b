// Pixels packed into one-bit rows and widened back to 32 bits, against a pixel-by-pixel
// reference, at widths around whole bytes and words and at every start and end within a byte.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "halvo/patterns/bilevel_conversion.h"
#include "halvo/patterns/bit_picture.h"
#include "raster/bit_rows.h"

namespace halvo {
namespace {

// The generator is seeded by the caller, so a given width, height and seed give the same picture
// on every run and a failure can be repeated.
BitPicture randomBits(std::int32_t width, std::int32_t height, std::uint32_t seed) {
    BitPicture bits = BitPicture::blank(width, height).value();
    std::mt19937 draws(seed);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            bits.setBlack(x, y, (draws() & 1U) != 0);
        }
    }
    return bits;
}

TEST(BitRows, WideningGivesEveryPixelItsOwnBitsColour) {
    for (const std::int32_t width : {1, 7, 8, 9, 63, 64, 65, 127, 200, 1601}) {
        SCOPED_TRACE("width " + std::to_string(width));
        const BitPicture bits = randomBits(width, 70, static_cast<std::uint32_t>(width));
        const Picture wide = pictureOf(bits);
        ASSERT_EQ(wide.width(), width);
        ASSERT_EQ(wide.height(), 70);
        bool sawBlack = false;
        bool sawWhite = false;
        for (std::int32_t y = 0; y < bits.height(); ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                const bool black = bits.black(x, y);
                sawBlack |= black;
                sawWhite |= !black;
                ASSERT_EQ(wide.pixel(x, y), black ? kBlack : kWhite) << x << ", " << y;
            }
        }
        // From width 7 up there are at least 490 random pixels, so both colours should appear;
        // without them a conversion stuck on one colour could pass. Width 1 has only 70 pixels and
        // is excused.
        EXPECT_TRUE(width == 1 || (sawBlack && sawWhite));
        // The target starts in a colour that is neither black nor white, so a pixel that widenInto
        // leaves unwritten shows up in the comparison.
        Picture reused(width, 70, 0xFF336699U);
        detail::widenInto(bits, reused);
        EXPECT_EQ(reused.pixels(), wide.pixels());
    }
}

TEST(BitRows, PackingSetsExactlyTheGivenPixelsAndKeepsTheRest) {
    constexpr std::int32_t kWidth = 83;
    std::mt19937 draws(7);
    std::vector<Colour> pixels(kWidth);
    for (auto& p : pixels) {
        p = (draws() & 1U) != 0 ? kBlack : kWhite;
    }
    const BitPicture before = randomBits(kWidth, 1, 11);
    // Both loops include kWidth, so empty ranges (from equal to to) are tried, as are ranges
    // ending at 83, three bits into the eleventh byte.
    for (std::int64_t from = 0; from <= kWidth; ++from) {
        for (std::int64_t to = from; to <= kWidth; ++to) {
            // Each range starts from a fresh copy, so bits outside it are compared with known
            // values and not with what an earlier range left.
            BitPicture packed = before;
            detail::packPixels(packed.row(0), pixels.data(), from, to);
            for (std::int32_t x = 0; x < kWidth; ++x) {
                const bool inside = x >= from && x < to;
                ASSERT_EQ(packed.black(x, 0), inside ? pixels[static_cast<std::size_t>(x)] == kBlack
                                                     : before.black(x, 0))
                    << "from " << from << " to " << to << " at " << x;
            }
        }
    }
}

}  // namespace
}  // namespace halvo
