/*
 * Checks a picture of one bit a pixel: how its rows are packed into bytes, which sizes it refuses,
 * how its black share is counted and how a repeating tile is recognised. Pictures start from
 * blank, are painted through setBlack, and are then read back as raw bytes or handed to the
 * measuring functions. The bit counting kernels are held against a slow count over the same bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cpu/bit_count.h"
#include "halvo/patterns/bit_picture.h"

namespace halvo {
namespace {

// The square at the origin is white, and the pattern repeats every 2 * square pixels along each
// axis.
BitPicture checkerOf(std::int32_t width, std::int32_t height, std::int32_t square) {
    auto picture = BitPicture::blank(width, height).value();
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            picture.setBlack(x, y, ((x / square) + (y / square)) % 2 == 1);
        }
    }
    return picture;
}

TEST(BitPicture, PacksRowsMostSignificantBitFirstWithBlackAsOne) {
    // Rows of 8 bytes or more are padded to a multiple of 8; narrower ones take their bytes.
    EXPECT_EQ(BitPicture::blank(70, 1).value().strideBytes(), 16U);
    EXPECT_EQ(BitPicture::blank(64, 1).value().strideBytes(), 8U);
    EXPECT_EQ(BitPicture::blank(1, 1).value().strideBytes(), 1U);
    auto picture = BitPicture::blank(13, 2).value();
    EXPECT_EQ(picture.strideBytes(), 2U);
    EXPECT_EQ(picture.rowBytes(), 2U);
    picture.setBlack(0, 0, true);
    picture.setBlack(9, 0, true);
    picture.setBlack(12, 1, true);
    EXPECT_EQ(picture.row(0)[0], 0x80);
    // Pixel 9 is bit 1 from the top of byte 1, 0x80 >> 1; pixel 12 below is 0x80 >> 4.
    EXPECT_EQ(picture.row(0)[1], 0x40);
    EXPECT_EQ(picture.row(1)[1], 0x08);
    picture.setBlack(9, 0, false);
    EXPECT_EQ(picture.row(0)[1], 0x00);
    EXPECT_TRUE(picture.black(12, 1));
    EXPECT_FALSE(picture.black(11, 1));
}

TEST(BitPicture, SizesBeyondTheSheetLimitOrWithoutPixelsAreRefusedUnallocated) {
    EXPECT_FALSE(BitPicture::blank(0, 10).ok());
    EXPECT_FALSE(BitPicture::blank(10, -1).ok());
    EXPECT_FALSE(BitPicture::blank(40000, 30001).ok());
    EXPECT_NE(BitPicture::blank(kMaxSheetPixels, 2).error().find("over the limit"),
              std::string::npos);
    // The limit itself is still allowed.
    EXPECT_TRUE(BitPicture::blank(kMaxSheetPixels, 1).ok());
}

TEST(BitPicture, BlackShareCountsEveryPixelOnce) {
    EXPECT_DOUBLE_EQ(blackPercent(checkerOf(10, 10, 1)), 50);
    // A row of 9 pixels takes 2 bytes, so counting the padding would divide by 64 instead of 36.
    auto picture = BitPicture::blank(9, 4).value();
    picture.setBlack(8, 3, true);
    EXPECT_DOUBLE_EQ(blackPercent(picture), 100.0 / 36);
}

// Every kernel the processor runs, the plain one included, counts each bit once, from any
// starting byte and over any length: whole words, the bytes past them, and none at all.
TEST(BitCountKernels, CountEverySetBitOnceFromAnyStartOverAnyLength) {
    std::vector<std::uint8_t> bytes(300);
    // A fixed seed keeps the bytes, and so any failure, the same on every run.
    std::uint32_t state = 12345;
    for (auto& byte : bytes) {
        state = state * 1103515245U + 12345U;
        byte = static_cast<std::uint8_t>(state >> 23U);
    }
    bytes[0] = 0xFF;
    bytes[299] = 0xFF;
    const auto bitByBit = [&](std::size_t start, std::size_t size) {
        std::int64_t count = 0;
        for (std::size_t bit = 0; bit < 8 * size; ++bit) {
            count += (static_cast<unsigned>(bytes[start + bit / 8]) >> (bit % 8)) & 1U;
        }
        return count;
    };
    for (const detail::BitCountKernel& kernel : detail::bitCountKernels().kernels) {
        SCOPED_TRACE(kernel.name);
        for (std::size_t start = 0; start < 9; ++start) {
            // Every size up to 80, then steps of 37 up to 265, which never reach the last byte;
            // the whole-buffer check after the loops does.
            for (std::size_t size = 0; start + size <= bytes.size(); size += size < 80 ? 1 : 37) {
                ASSERT_EQ(kernel.function(bytes.data() + start, size), bitByBit(start, size))
                    << start << " + " << size;
            }
        }
        ASSERT_EQ(kernel.function(bytes.data(), bytes.size()), bitByBit(0, bytes.size()));
    }
}

TEST(BitPicture, RepeatIsFoundOnlyWhereEveryPixelRepeats) {
    const auto checker = checkerOf(61, 37, 3);
    EXPECT_TRUE(repeatsEvery(checker, 6, 6));
    EXPECT_TRUE(repeatsEvery(checker, 12, 18));
    // A shift by one square, 3 pixels, swaps the colours.
    EXPECT_FALSE(repeatsEvery(checker, 3, 6));
    EXPECT_FALSE(repeatsEvery(checker, 6, 3));
    EXPECT_FALSE(repeatsEvery(checker, 5, 6));
    // A tile as large as the picture has nothing to disagree with.
    EXPECT_TRUE(repeatsEvery(checker, 61, 37));
    EXPECT_FALSE(repeatsEvery(checker, 0, 6));

    auto broken = checker;
    broken.setBlack(60, 36, !broken.black(60, 36));
    EXPECT_FALSE(repeatsEvery(broken, 6, 6));
    auto brokenInTile = checker;
    // In the top row of tiles, this pixel can only disagree with (53, 2) beside it or (59, 8)
    // below.
    brokenInTile.setBlack(59, 2, !brokenInTile.black(59, 2));
    EXPECT_FALSE(repeatsEvery(brokenInTile, 6, 6));
}

}  // namespace
}  // namespace halvo
