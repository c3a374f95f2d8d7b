/*
 * Draws ellipses, filled rectangles and scaled copies into in-memory pictures and compares the
 * pixels with text drawings, with other pictures or with rules tested pixel by pixel. Ellipse
 * cases go through one helper that paints on a fresh white picture, and most copy cases through
 * another that returns the changed destination, so a case can usually be stated as a single
 * expression. Larger sizes, where a drawing would be unreadable, are checked by symmetry, coverage
 * and outline rules instead. The one-bit copy is held against the 32-bit copy of the same picture.
 */
#include "halvo/patterns/raster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "halvo/patterns/bilevel_conversion.h"
#include "picture_text.h"

namespace halvo {
namespace {

using testing::asText;
using Text = std::vector<std::string>;

// Differs from both black and white, so a fill can be told from its outline and an untouched
// background from a copied white pixel.
constexpr Colour kGrey = 0x808080U;

// Starts from white with its own shape cache on each call, so no cached shape carries over from
// one case to the next. The box may reach past the w x h picture.
Picture ellipseIn(std::int32_t w, std::int32_t h, Rect box, Colour fill, Colour outline) {
    Picture p(w, h, kWhite);
    EllipseShapeCache cache;
    paintEllipse(p, box, fill, outline, cache);
    return p;
}

TEST(Ellipse, SolidTenByTenDisc) {
    EXPECT_EQ(asText(ellipseIn(10, 10, {0, 0, 10, 10}, kBlack, kBlack)),
              (Text{"...####...", ".########.", ".########.", "##########", "##########",
                    "##########", "##########", ".########.", ".########.", "...####..."}));
}

TEST(Ellipse, OutlineRunsAlongTheEdgeInsideTheBox) {
    // Right and bottom are exclusive: the box covers columns and rows 1 to 7, leaving a one-pixel
    // white border that would show an outline drawn outside it.
    EXPECT_EQ(asText(ellipseIn(9, 9, {1, 1, 8, 8}, kWhite, kBlack)),
              (Text{".........", "...###...", "..#...#..", ".#.....#.", ".#.....#.", ".#.....#.",
                    "..#...#..", "...###...", "........."}));
}

TEST(Ellipse, EmptyBoxesDrawNothing) {
    // In turn: zero width, zero width and height, and zero height with a width of 6.
    for (const Rect box : {Rect{0, 0, 0, 10}, Rect{5, 5, 5, 5}, Rect{3, 8, 9, 8}}) {
        EXPECT_EQ(ellipseIn(12, 12, box, kBlack, kBlack), Picture(12, 12, kWhite));
    }
}

TEST(Ellipse, CornersInAnyOrderGiveTheSameEllipse) {
    const Picture expected = ellipseIn(12, 12, {0, 0, 10, 10}, kGrey, kBlack);
    EXPECT_EQ(ellipseIn(12, 12, {10, 10, 0, 0}, kGrey, kBlack), expected);
    EXPECT_EQ(ellipseIn(12, 12, {10, 0, 0, 10}, kGrey, kBlack), expected);
    EXPECT_EQ(ellipseIn(12, 12, {0, 10, 10, 0}, kGrey, kBlack), expected);
}

TEST(Ellipse, IsCutAtThePictureEdges) {
    // The second box is the first moved 10 columns left, so column 0 of the cut picture must equal
    // column 10 of the whole one. Clipping must not reshape the ellipse to fit the visible part.
    const Picture whole = ellipseIn(20, 10, {5, 0, 15, 10}, kBlack, kBlack);
    const Picture cut = ellipseIn(10, 10, {-5, 0, 5, 10}, kBlack, kBlack);
    for (std::int32_t y = 0; y < 10; ++y) {
        for (std::int32_t x = 0; x < 10; ++x) {
            EXPECT_EQ(cut.pixel(x, y), whole.pixel(x + 10, y)) << x << "," << y;
        }
    }
    // Column 1600 is the first one past the right edge, so nothing of this box is visible.
    EXPECT_EQ(ellipseIn(1600, 12, {1600, 0, 1610, 10}, kBlack, kBlack), Picture(1600, 12));
}

// Checks the shape rules on an outlined ellipse filling the whole w x h picture: each row one
// span, widening toward the middle, touching all four sides, symmetric about both axes, and
// the pen exactly on the covered pixels that have a side neighbour outside the ellipse.
void expectWellFormed(std::int32_t w, std::int32_t h) {
    const Picture p = ellipseIn(w, h, {0, 0, w, h}, kGrey, kBlack);
    // Positions off the picture count as uncovered, so pixels on the picture's border qualify as
    // outline. Grey and black both count as covered, which is why the fill must not be white here.
    const auto covered = [&](std::int32_t x, std::int32_t y) {
        return x >= 0 && y >= 0 && x < w && y < h && p.pixel(x, y) != kWhite;
    };
    bool touchesLeft = false;
    bool touchesRight = false;
    std::int32_t previousWidth = 0;
    for (std::int32_t y = 0; y < h; ++y) {
        // Starting values for an empty row: if no pixel is covered, first stays w and last stays
        // -1, and the ASSERT_LE below fails.
        std::int32_t first = w;
        std::int32_t last = -1;
        for (std::int32_t x = 0; x < w; ++x) {
            ASSERT_EQ(covered(x, y), covered(w - 1 - x, y)) << "mirror x at " << x << "," << y;
            ASSERT_EQ(covered(x, y), covered(x, h - 1 - y)) << "mirror y at " << x << "," << y;
            if (covered(x, y)) {
                first = std::min(first, x);
                last = x;
                // Only the four side neighbours count; a pixel that meets the outside just at a
                // corner must keep the fill colour.
                const bool edge = !covered(x - 1, y) || !covered(x + 1, y) || !covered(x, y - 1) ||
                                  !covered(x, y + 1);
                ASSERT_EQ(p.pixel(x, y), edge ? kBlack : kGrey) << x << "," << y;
            }
        }
        ASSERT_LE(first, last) << "row " << y << " is empty";
        for (std::int32_t x = first; x <= last; ++x) {
            ASSERT_TRUE(covered(x, y)) << "gap in row " << y;
        }
        const std::int32_t width = last - first + 1;
        // Only the upper half is compared, including the middle row of an odd height (rows 0 to 2
        // for h = 5). The vertical mirror check covers the lower half.
        if (2 * y < h) {
            ASSERT_GE(width, previousWidth) << "row " << y << " narrower than the one above";
        }
        previousWidth = width;
        touchesLeft = touchesLeft || first == 0;
        touchesRight = touchesRight || last == w - 1;
    }
    // Top and bottom need no flags, since each row, the first and last included, has already been
    // shown to hold a covered pixel.
    EXPECT_TRUE(touchesLeft && touchesRight);
}

TEST(Ellipse, ShapesAreWellFormedAtEverySize) {
    const std::pair<std::int32_t, std::int32_t> sizes[] = {
        {1, 1},     {2, 2},     {3, 3},     {1, 9},       {9, 1},      {2, 100},
        {100, 2},   {10, 10},   {40, 40},   {41, 17},     {17, 41},    {255, 3},
        {256, 256}, {257, 257}, {300, 120}, {1600, 1600}, {1599, 1601}};
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        // A failed ASSERT leaves only the helper, so the remaining sizes still run; the trace
        // names the size that failed.
        expectWellFormed(w, h);
    }
}

TEST(Ellipse, SquareBoxesGiveRoundDiscs) {
    for (const std::int32_t side : {5, 10, 40, 300}) {
        const Picture p = ellipseIn(side, side, {0, 0, side, side}, kBlack, kBlack);
        for (std::int32_t y = 0; y < side; ++y) {
            for (std::int32_t x = 0; x < side; ++x) {
                // Swapping x and y must change nothing, which catches an ellipse whose two axes
                // are rounded differently.
                ASSERT_EQ(p.pixel(x, y), p.pixel(y, x)) << side << ": " << x << "," << y;
            }
        }
    }
}

TEST(Ellipse, HugeBoxesCentredOnThePictureStaySymmetric) {
    // The box is centred on 800 with a radius of 15180, while the picture's corners are only about
    // 1131 from the centre. The whole picture is therefore interior, and the black outline must
    // not appear.
    const Picture p = ellipseIn(1600, 1600, {-14380, -14380, 15980, 15980}, kWhite, kBlack);
    EXPECT_EQ(p, Picture(1600, 1600, kWhite));
    // Here the radius is 1000. Row 0 lies 800 above the centre, so the half width there is
    // sqrt(1000² - 800²) = 600 and the outline should start near column 800 - 600 = 200. The
    // corners, about 1131 away, lie outside.
    const Picture ring = ellipseIn(1600, 1600, {-200, -200, 1800, 1800}, kWhite, kBlack);
    for (std::int32_t i = 0; i < 1600; ++i) {
        ASSERT_EQ(ring.pixel(i, 0), ring.pixel(1599 - i, 1599));
        ASSERT_EQ(ring.pixel(0, i), ring.pixel(i, 0));
    }
    const auto top = ring.row(0);
    // If row 0 had no black pixel, this would be 1600 and fail the check below.
    const auto outlineStart = std::find(top.begin(), top.end(), kBlack) - top.begin();
    EXPECT_NEAR(static_cast<double>(outlineStart), 200.0, 2.0);
    EXPECT_EQ(ring.pixel(800, 0), kWhite);
    EXPECT_EQ(ring.pixel(0, 0), kWhite);
}

TEST(FillRect, CoversExactlyItsColumnsAndRows) {
    Picture p(6, 4, kWhite);
    fillRect(p, {1, 1, 4, 3}, kBlack);
    EXPECT_EQ(asText(p), (Text{"......", ".###..", ".###..", "......"}));
}

TEST(FillRect, IsClippedAndEmptyRectanglesFillNothing) {
    Picture p(1600, 1600, kWhite);
    fillRect(p, {3, 0, 3, 1600}, kBlack);
    // Left is greater than right. Unlike paintEllipse, fillRect does not swap the corners: such a
    // rectangle is empty.
    fillRect(p, {10, 10, 5, 20}, kBlack);
    fillRect(p, {1600, 0, 1700, 10}, kBlack);
    EXPECT_EQ(p, Picture(1600, 1600, kWhite));
    fillRect(p, {-50, -50, 1650, 1650}, kBlack);
    EXPECT_EQ(p, Picture(1600, 1600, kBlack));
}

// Takes the destination by value, so a case can pass a temporary and the caller's picture is never
// changed.
Picture copied(Picture destination, Rect to, const Picture& source, Rect from) {
    scaleCopy(destination, to, source, from);
    return destination;
}

TEST(CopyRect, EqualSizesCopyExactlyAndReplaceColours) {
    Picture source(3, 2);
    source.setPixel(0, 0, 0x123456U);
    source.setPixel(2, 1, kBlack);
    const Picture result = copied(Picture(5, 4, kGrey), {1, 1, 4, 3}, source, {0, 0, 3, 2});
    EXPECT_EQ(result.pixel(1, 1), 0x123456U);
    // The source pixel here is white and must overwrite the grey; white is not treated as
    // transparent. The two grey checks below lie just outside the target rectangle.
    EXPECT_EQ(result.pixel(2, 1), kWhite);
    EXPECT_EQ(result.pixel(3, 2), kBlack);
    EXPECT_EQ(result.pixel(0, 0), kGrey);
    EXPECT_EQ(result.pixel(4, 3), kGrey);
}

TEST(CopyRect, ReductionKeepsEveryIsolatedBlackPixel) {
    Picture source(400, 400, kWhite);
    for (std::int32_t i = 0; i < 400; i += 7) {
        source.setPixel(i, (i * 13) % 400, kBlack);
    }
    const Picture result = copied(Picture(200, 200), {0, 0, 200, 200}, source, {0, 0, 400, 400});
    for (std::int32_t y = 0; y < 200; ++y) {
        for (std::int32_t x = 0; x < 200; ++x) {
            // Halving both axes maps each destination pixel to a 2 x 2 source block. The black
            // pixel at (7, 91), for example, must show at (3, 45).
            const bool anyBlack = source.pixel(2 * x, 2 * y) == kBlack ||
                                  source.pixel(2 * x + 1, 2 * y) == kBlack ||
                                  source.pixel(2 * x, 2 * y + 1) == kBlack ||
                                  source.pixel(2 * x + 1, 2 * y + 1) == kBlack;
            ASSERT_EQ(result.pixel(x, y), anyBlack ? kBlack : kWhite) << x << "," << y;
        }
    }
}

// A one-bit source copies as its 32-bit picture does: reductions, enlargements, equal sizes,
// rectangles off either picture's edges and rows that start inside a byte.
TEST(CopyRect, AOneBitSourceCopiesAsItsPictureDoes) {
    // A width of 203 is not a multiple of 8, so each row ends partway through a byte.
    BitPicture bits = BitPicture::blank(203, 157).value();
    for (std::int32_t y = 0; y < bits.height(); ++y) {
        for (std::int32_t x = 0; x < bits.width(); ++x) {
            // Mixes scattered pixels with solid 11 x 5 blocks, giving both isolated bits and long
            // runs.
            bits.setBlack(x, y, (x * 7 + y * 13) % 29 < 3 || (x / 11 + y / 5) % 9 == 0);
        }
    }
    const Picture picture = pictureOf(bits);
    const Rect whole{0, 0, 203, 157};
    // Each pair is destination, then source. The last one halves exactly but starts at column 1,
    // so its pixel pairs straddle byte boundaries.
    const std::pair<Rect, Rect> cases[] = {
        {{0, 0, 50, 40}, whole},
        {{3, 5, 97, 81}, {9, 3, 203, 157}},
        {{0, 0, 203, 157}, whole},
        {{-7, -3, 60, 90}, {-20, 11, 150, 170}},
        {{0, 0, 120, 100}, {5, 5, 37, 29}},
        {{10, 10, 30, 30}, {190, 150, 260, 200}},
        {{0, 0, 64, 64}, {1, 1, 129, 129}},
    };
    for (const auto& [to, from] : cases) {
        SCOPED_TRACE(::testing::Message() << to.left << "," << to.top << " from " << from.left);
        const Picture expected = copied(Picture(90, 80, kGrey), to, picture, from);
        Picture fromBits(90, 80, kGrey);
        scaleCopy(fromBits, to, bits, from);
        EXPECT_EQ(fromBits, expected);
    }
    // Guards the comparisons above: on a nearly solid pattern, wrongly placed pixels could go
    // unnoticed.
    EXPECT_GT(blackPercent(bits), 5.0);
    EXPECT_LT(blackPercent(bits), 95.0);
}

TEST(CopyRect, ReductionCombinesColoursByAnd) {
    Picture source(2, 1);
    source.setPixel(0, 0, 0xF0F0F0U);
    source.setPixel(1, 0, 0x3C3C3CU);
    // Per channel, 0xF0 & 0x3C = 0x30, which neither an average nor the darker of the two would
    // give.
    EXPECT_EQ(copied(Picture(1, 1), {0, 0, 1, 1}, source, {0, 0, 2, 1}).pixel(0, 0), 0x303030U);
}

// Each source column falls in exactly one destination column, whatever the ratio: a single
// black source column shows as exactly one black destination column.
TEST(CopyRect, EverySourcePixelLandsInExactlyOneDestinationPixel) {
    for (const auto& [from, to] : {std::pair{7, 3}, {400, 240}, {5, 4}, {1600, 200}, {9, 9}}) {
        for (std::int32_t column = 0; column < from; ++column) {
            Picture source(from, 1, kWhite);
            source.setPixel(column, 0, kBlack);
            const Picture result = copied(Picture(to, 1), {0, 0, to, 1}, source, {0, 0, from, 1});
            const auto blacks = std::count(result.pixels().begin(), result.pixels().end(), kBlack);
            // A count of 0 would mean the column was skipped, and 2 that it was read for two
            // neighbouring destination columns.
            ASSERT_EQ(blacks, 1) << from << "->" << to << " column " << column;
        }
    }
}

TEST(CopyRect, EnlargementRepeatsPixels) {
    const Picture source = testing::fromText({"#.", ".#"});
    // Five columns from two cannot split evenly: x * 2 / 5 rounded down gives 0, 0, 0, 1, 1, so
    // the first source column appears three times and the second twice.
    EXPECT_EQ(asText(copied(Picture(5, 4), {0, 0, 5, 4}, source, {0, 0, 2, 2})),
              (Text{"###..", "###..", "...##", "...##"}));
}

TEST(CopyRect, AxesScaleOnTheirOwn) {
    const Picture source = testing::fromText({"#...", "....", "....", "...#"});
    // Width halves, combining column pairs, while height doubles, repeating each row.
    EXPECT_EQ(asText(copied(Picture(2, 8), {0, 0, 2, 8}, source, {0, 0, 4, 4})),
              (Text{"#.", "#.", "..", "..", "..", "..", ".#", ".#"}));
}

TEST(CopyRect, DestinationIsClippedAndEmptyRectanglesCopyNothing) {
    const Picture source(4, 4, kBlack);
    // The sizes are equal, so this is a plain shift: two columns fall off the left and two rows
    // off the bottom.
    EXPECT_EQ(asText(copied(Picture(3, 3), {-2, 1, 2, 5}, source, {0, 0, 4, 4})),
              (Text{"...", "##.", "##."}));
    EXPECT_EQ(copied(Picture(3, 3), {2, 2, 2, 3}, source, {0, 0, 4, 4}), Picture(3, 3));
    // A source with left and right reversed is empty; it does not mirror the copy.
    EXPECT_EQ(copied(Picture(3, 3), {0, 0, 3, 3}, source, {4, 0, 0, 4}), Picture(3, 3));
}

TEST(CopyRect, SourceOutsideItsPictureReadsWhite) {
    const Picture source(2, 2, kBlack);
    // Columns 2 and 3 have no source pixels, yet they turn white instead of keeping the
    // destination's grey.
    EXPECT_EQ(asText(copied(Picture(4, 1, kGrey), {0, 0, 4, 1}, source, {0, 0, 4, 1})),
              (Text{"##.."}));
}

}  // namespace
}  // namespace halvo
