#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "halvo/patterns/filled_shapes.h"

namespace halvo {
namespace {

// Whether p lies inside the shape by the even-odd rule: the number of edges crossing the
// horizontal ray to p's right is odd. An edge counts for y in [its lower y, its upper y), and a
// crossing at p itself is not to its right, so a point on an edge belongs to the right side.
bool insideEvenOdd(const FilledShape& shape, SheetPoint p) {
    bool inside = false;
    for (const Ring& ring : shape.rings) {
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const SheetPoint a = ring[i];
            const SheetPoint b = ring[(i + 1) % ring.size()];
            if ((a.y <= p.y) != (b.y <= p.y)) {
                const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
                inside = inside != (p.x < x);
            }
        }
    }
    return inside;
}

// The picture the shapes must give: each pixel black when its centre is inside one of them.
BitPicture expectedPicture(const std::vector<FilledShape>& shapes, std::int32_t width,
                           std::int32_t height) {
    BitPicture picture = BitPicture::blank(width, height).value();
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            for (const FilledShape& shape : shapes) {
                if (insideEvenOdd(shape, {x + 0.5, y + 0.5})) {
                    picture.setBlack(x, y, true);
                }
            }
        }
    }
    return picture;
}

std::string rowsOf(const BitPicture& picture) {
    std::string text;
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        for (std::int32_t x = 0; x < picture.width(); ++x) {
            text += picture.black(x, y) ? '#' : '.';
        }
        text += '\n';
    }
    return text;
}

struct ShapeCase {
    const char* name;
    std::vector<FilledShape> shapes;
};

TEST(FilledShapes, PixelsAreBlackExactlyWhereTheirCentresAreInside) {
    const std::vector<ShapeCase> cases{
        {"a slanted triangle", {{{{{1.2, 0.7}, {29.6, 9.3}, {7.9, 20.4}}}}}},
        // Vertical edges through pixel centres and a corner on one: the left edge's pixels
        // belong to the shape, the right edge's to the outside.
        {"a square on pixel centres", {{{{{3.5, 2.5}, {12.5, 2.5}, {12.5, 9.5}, {3.5, 9.5}}}}}},
        // Corners on the centre line of a row, where one edge ends and the next begins.
        {"a diamond with corners on pixel centres",
         {{{{{10, 2.5}, {20.5, 10.5}, {10, 18.5}, {0.5, 10.5}}}}}},
        {"a frame with a hole turning the other way",
         {{{{{2, 1}, {30, 1}, {30, 20}, {2, 20}},
            {{9.3, 6.1}, {9.3, 15.2}, {22.7, 15.2}, {22.7, 6.1}}}}}},
        {"a star crossing itself", {{{{{16, 0.3}, {21, 21}, {3, 7}, {29, 7}, {11, 21}}}}}},
        {"a shape reaching past every side", {{{{{-5, -4}, {40, 3}, {25, 30}, {-3, 24}}}}}},
        {"two overlapping shapes",
         {{{{{0, 0}, {20, 0}, {20, 10}, {0, 10}}}}, {{{{10, 5}, {31, 5}, {31, 21}, {10, 21}}}}}},
        {"a slim sliver thinner than a pixel", {{{{{0.5, 3.2}, {31.5, 4.1}, {31.5, 4.3}}}}}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const BitPicture drawn = renderFilledShapes(c.shapes, 32, 22).value();
        const BitPicture expected = expectedPicture(c.shapes, 32, 22);
        ASSERT_GT(blackPercent(expected), 0);
        ASSERT_LT(blackPercent(expected), 100);
        EXPECT_EQ(rowsOf(drawn), rowsOf(expected));
    }
}

TEST(FilledShapes, TwoShapesSharingAnEdgeCoverEachPixelOnce) {
    // A square cut along its diagonal, which runs through pixel centres.
    const FilledShape lower{{{{2, 2}, {26.5, 26.5}, {2, 26.5}}}};
    const FilledShape upper{{{{26.5, 26.5}, {2, 2}, {26.5, 2}}}};
    const FilledShape square{{{{2, 2}, {26.5, 2}, {26.5, 26.5}, {2, 26.5}}}};
    const BitPicture a = renderFilledShapes({&lower, 1}, 30, 30).value();
    const BitPicture b = renderFilledShapes({&upper, 1}, 30, 30).value();
    const BitPicture whole = renderFilledShapes({&square, 1}, 30, 30).value();
    for (std::int32_t y = 0; y < 30; ++y) {
        for (std::int32_t x = 0; x < 30; ++x) {
            EXPECT_FALSE(a.black(x, y) && b.black(x, y)) << x << "," << y;
            EXPECT_EQ(a.black(x, y) || b.black(x, y), whole.black(x, y)) << x << "," << y;
        }
    }
}

TEST(FilledShapes, AShapeWithAPointThatIsNotFiniteDrawsNothing) {
    const std::vector<FilledShape> shapes{{{{{1, 1}, {NAN, 9}, {9, 9}}}},
                                          {{{{1, 1}, {9, 1}, {9, INFINITY}}}}};
    const BitPicture drawn = renderFilledShapes(shapes, 12, 12).value();
    EXPECT_EQ(blackPercent(drawn), 0);
}

}  // namespace
}  // namespace halvo
