/*
 * Checks the two transfers between frames: tileAcross repeats a shrunken Frame1 over Frame2, and
 * copyCorner scales a square from Frame2's top-left corner over Frame1. The ratio acts in opposite
 * ways, giving tiles of 200 / ratio pixels but a corner of ratio * 80. Expected pixels come from
 * scaleCopy, from frames held at 32 bits, or from coordinate arithmetic. Each test builds its own
 * frames, so no state carries over.
 */
#include "halvo/patterns/transfers.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "halvo/patterns/bilevel_conversion.h"
#include "halvo/patterns/raster.h"

namespace halvo {
namespace {

// A Frame1 picture in which every pixel differs from its neighbours.
Picture distinctPixels(std::int32_t w, std::int32_t h) {
    Picture p(w, h);
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            // A step right adds 7919 and a step down 104729, neither a multiple of 2^24, so the
            // mask cannot make neighbours equal.
            p.setPixel(x, y, static_cast<Colour>((x * 7919 + y * 104729) & 0xFFFFFF));
        }
    }
    return p;
}

// A black-and-white picture with no run longer than a few pixels.
BitPicture speckled(std::int32_t w, std::int32_t h, std::int32_t seed) {
    BitPicture bits = BitPicture::blank(w, h).value();
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            // The unsigned product wraps modulo 2^32, and about one pixel in eleven comes out
            // black.
            const auto mixed = static_cast<std::uint32_t>(x * 31 + y * 17 + seed) * 2654435761U;
            bits.setBlack(x, y, (mixed >> 13U) % 11 == 0);
        }
    }
    return bits;
}

// Both transfers keep black-and-white frames at one bit a pixel, with the pixels the 32-bit
// copies give; Frame2 holds a sheet larger than its control, as a tone sheet does.
TEST(Transfers, KeepBlackAndWhiteFramesAtOneBit) {
    const BitPicture sheet = speckled(1700, 1750, 1);
    const BitPicture loaded = speckled(200, 200, 2);
    for (const std::int32_t ratio : {1, 3, 5}) {
        SCOPED_TRACE(ratio);
        Frame frame1(kFrame1Side, kFrame1Side);
        Frame frame2(kFrame2Side, kFrame2Side);
        frame1.replacePicture(BitPicture(loaded));
        frame2.replacePicture(BitPicture(sheet));
        Frame wide1(kFrame1Side, kFrame1Side);
        Frame wide2(kFrame2Side, kFrame2Side);
        wide1.replacePicture(BitPicture(loaded));
        wide2.replacePicture(BitPicture(sheet));
        // The results are dropped: the calls put the wide frames on the 32-bit path before either
        // transfer runs.
        wide1.picture();
        wide2.picture();
        copyCorner(frame2, frame1, ratio);
        copyCorner(wide2, wide1, ratio);
        ASSERT_NE(frame1.bitsIfBilevel(), nullptr);
        ASSERT_NE(frame2.bitsIfBilevel(), nullptr);
        // Goes through the bits, not frame1.picture(), because frame1 must still be at one bit
        // when tileAcross reads it.
        const Picture corner = pictureOf(*frame1.bitsIfBilevel());
        EXPECT_EQ(corner, wide1.picture());
        const auto black = std::count(corner.pixels().begin(), corner.pixels().end(), kBlack);
        // Two blank pictures would also compare equal, so the corner must hold both colours.
        EXPECT_GT(black, 0);
        EXPECT_LT(black, 200 * 200);

        tileAcross(frame1, frame2, ratio);
        ASSERT_NE(frame1.bitsIfBilevel(), nullptr);
        ASSERT_NE(frame2.bitsIfBilevel(), nullptr);
        tileAcross(wide1, wide2, ratio);
        const Picture tiled = pictureOf(*frame2.bitsIfBilevel());
        EXPECT_EQ(tiled, wide2.picture());
        EXPECT_NE(tiled, pictureOf(sheet));
        // This point is on the 1700 x 1750 sheet but past 1600 both ways, so tiling must leave it
        // alone.
        EXPECT_EQ(tiled.pixel(1650, 1700), pictureOf(sheet).pixel(1650, 1700));
    }
}

TEST(TileAcross, RepeatsFrame1ScaledAtEveryRatio) {
    struct Case {
        std::int32_t ratio, tile;
    };
    // Tile sides round down: at ratio 3, 24 tiles of 66 reach 1584 and the last 16 columns show a
    // cut tile.
    for (const Case c : {Case{1, 200}, Case{2, 100}, Case{3, 66}, Case{4, 50}, Case{5, 40}}) {
        SCOPED_TRACE(c.ratio);
        Frame frame1(kFrame1Side, kFrame1Side);
        Frame frame2(kFrame2Side, kFrame2Side);
        frame1.replacePicture(distinctPixels(200, 200));
        frame2.FillRect({0, 0, 1600, 1600});
        tileAcross(frame1, frame2, c.ratio);
        Picture tile(c.tile, c.tile);
        scaleCopy(tile, {0, 0, c.tile, c.tile}, frame1.picture(), {0, 0, 200, 200});
        const Picture& result = frame2.picture();
        for (std::int32_t y = 0; y < 1600; y += 3) {
            for (std::int32_t x = 0; x < 1600; ++x) {
                ASSERT_EQ(result.pixel(x, y), tile.pixel(x % c.tile, y % c.tile)) << x << "," << y;
            }
        }
    }
}

TEST(TileAcross, SqueezesALoadedPictureIntoEachTile) {
    Frame frame1(kFrame1Side, kFrame1Side);
    Frame frame2(kFrame2Side, kFrame2Side);
    frame1.replacePicture(distinctPixels(640, 480));
    tileAcross(frame1, frame2, 4);
    Picture tile(50, 50);
    scaleCopy(tile, {0, 0, 50, 50}, frame1.picture(), {0, 0, 640, 480});
    // 1549 and 1599 both leave 49 when divided by 50, so this is a tile's last pixel.
    EXPECT_EQ(frame2.picture().pixel(1549, 1599), tile.pixel(49, 49));
    EXPECT_EQ(frame2.picture().pixel(73, 21), tile.pixel(23, 21));
}

TEST(CopyCorner, ScalesTheCornerSquareOverFrame1) {
    for (const std::int32_t ratio : {1, 2, 3, 5, 20}) {
        SCOPED_TRACE(ratio);
        Frame frame1(kFrame1Side, kFrame1Side);
        Frame frame2(kFrame2Side, kFrame2Side);
        frame2.replacePicture(distinctPixels(1600, 1600));
        copyCorner(frame2, frame1, ratio);
        Picture expected(200, 200);
        // Ratio 1 enlarges an 80 pixel square to 200, 5 halves a 400 one, and 20 takes the whole
        // 1600.
        const std::int32_t side = ratio * 80;
        scaleCopy(expected, {0, 0, 200, 200}, frame2.picture(), {0, 0, side, side});
        EXPECT_EQ(frame1.picture(), expected);
    }
}

TEST(CopyCorner, FillsAWholeLoadedPicture) {
    Frame frame1(kFrame1Side, kFrame1Side);
    Frame frame2(kFrame2Side, kFrame2Side);
    frame1.replacePicture(Picture(640, 480, 0x123456U));
    frame2.FillRect({0, 0, 1600, 1600});
    copyCorner(frame2, frame1, 5);
    // The copy must fill the loaded 640 x 480, not just a 200 square.
    EXPECT_EQ(frame1.picture(), Picture(640, 480, kBlack));
}

TEST(Transfers, TileThenCornerShowsEightByEightCopies) {
    Frame frame1(kFrame1Side, kFrame1Side);
    Frame frame2(kFrame2Side, kFrame2Side);
    frame1.FillRect({0, 0, 100, 100});
    // Copied by value, since copyCorner overwrites frame1.
    const Picture original = frame1.picture();
    tileAcross(frame1, frame2, 4);
    copyCorner(frame2, frame1, 5);
    const Picture& result = frame1.picture();
    for (std::int32_t y = 0; y < 200; ++y) {
        for (std::int32_t x = 0; x < 200; ++x) {
            // The 400 pixel corner holds 8 x 8 tiles of 50, each drawn 25 wide. For x = 30 the
            // corner column is 60, tile column 10 and original column 40, which is (30 % 25) * 8.
            ASSERT_EQ(result.pixel(x, y), original.pixel((x % 25) * 8, (y % 25) * 8))
                << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace halvo
