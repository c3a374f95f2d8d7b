#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "halvo/patterns/raster.h"
#include "halvo/patterns/reference.h"

namespace halvo {
namespace {

// What an optimised row says of pixel x: covered over [begin, end), fill over
// [innerBegin, innerEnd).
EllipsePixel pixelOf(std::int64_t begin, std::int64_t end, std::int64_t innerBegin,
                     std::int64_t innerEnd, std::int64_t x) {
    if (x < begin || x >= end) {
        return EllipsePixel::Outside;
    }
    return x >= innerBegin && x < innerEnd ? EllipsePixel::Fill : EllipsePixel::Outline;
}

std::string rowText(std::int64_t w, std::int64_t h, std::int64_t y) {
    std::string text;
    for (std::int64_t x = 0; x < w; ++x) {
        const EllipsePixel p = ellipsePixel(w, h, x, y);
        text += p == EllipsePixel::Outside ? '.' : (p == EllipsePixel::Fill ? '#' : 'o');
    }
    return text;
}

// The span code the frame, the layered writer and the plain canvas draw with, both as cached
// shapes and walked row by row from a neighbour's result, gives the literal rule's pixels.
TEST(EllipseRule, TheSpanCodeGivesTheLiteralRuleForEveryBoxUpTo64By64) {
    constexpr std::int64_t kLargest = 64;
    for (std::int64_t w = 1; w <= kLargest; ++w) {
        for (std::int64_t h = 1; h <= kLargest; ++h) {
            const EllipseShape shape(w, h);
            std::int64_t near = -1;
            ColumnSpan above = ellipseSpanFrom(w, h, -1, near);
            ColumnSpan here = ellipseSpanFrom(w, h, 0, near);
            for (std::int64_t y = 0; y < h; ++y) {
                const ColumnSpan below = ellipseSpanFrom(w, h, y + 1, near);
                const EllipseRow row = shape.row(y);
                const std::int64_t inBegin = innerBegin(here, above, below);
                const std::int64_t inEnd = innerEnd(here, above, below);
                for (std::int64_t x = 0; x < w; ++x) {
                    const EllipsePixel literal = ellipsePixel(w, h, x, y);
                    ASSERT_EQ(pixelOf(row.begin, row.end, row.innerBegin, row.innerEnd, x), literal)
                        << w << " x " << h << " box, cached row " << y << " column " << x
                        << ", literal row " << rowText(w, h, y);
                    ASSERT_EQ(pixelOf(here.begin, here.end, inBegin, inEnd, x), literal)
                        << w << " x " << h << " box, walked row " << y << " column " << x
                        << ", literal row " << rowText(w, h, y);
                }
                above = here;
                here = below;
            }
        }
    }
}

// The rule's own cases: a 10 x 10 disc touches all four sides and leaves the corners; a thin
// box keeps its middle pixels on the rows no centre reaches; nothing lies outside the box.
TEST(EllipseRule, TouchesEverySideAndKeepsTheMiddleOfRowsNoCentreReaches) {
    EXPECT_EQ(rowText(10, 10, 0), "...oooo...");
    EXPECT_EQ(rowText(10, 10, 4), "o########o");
    EXPECT_EQ(rowText(10, 10, 9), "...oooo...");
    EXPECT_EQ(rowText(1, 1, 0), "o");
    EXPECT_EQ(rowText(3, 3, 1), "o#o");
    EXPECT_EQ(rowText(2, 20, 0), "oo");
    EXPECT_EQ(rowText(7, 40, 0), "...o...");
    EXPECT_EQ(rowText(40, 2, 0), std::string(40, 'o'));
    EXPECT_EQ(ellipsePixel(10, 10, -1, 4), EllipsePixel::Outside);
    EXPECT_EQ(ellipsePixel(10, 10, 4, 10), EllipsePixel::Outside);
    EXPECT_EQ(ellipsePixel(0, 10, 0, 4), EllipsePixel::Outside);
}

}  // namespace
}  // namespace halvo
