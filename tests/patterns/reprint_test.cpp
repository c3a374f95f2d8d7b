#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "halvo/patterns/bilevel_conversion.h"
#include "halvo/patterns/reprint.h"
#include "halvo/patterns/screen.h"
#include "picture_text.h"

namespace halvo {
namespace {

BitPicture bitsOf(const std::vector<std::string>& rows) {
    return *bilevelOf(testing::fromText(rows));
}

std::vector<std::string> textOf(const BitPicture& bits) {
    return testing::asText(pictureOf(bits));
}

double blackShare(const BitPicture& bits) {
    std::int64_t black = 0;
    for (std::int32_t y = 0; y < bits.height(); ++y) {
        for (std::int32_t x = 0; x < bits.width(); ++x) {
            black += bits.black(x, y) ? 1 : 0;
        }
    }
    return 100.0 * static_cast<double>(black) / (static_cast<double>(bits.width()) * bits.height());
}

// Each output pixel is black when the sheet's black covers at least half of its square.
TEST(Reprint, AnOutputPixelIsBlackWhenHalfItsSquareIs) {
    struct Case {
        const char* name;
        std::vector<std::string> sheet;
        double scale;
        std::vector<std::string> printed;
    };
    const std::vector<Case> cases{
        {"the same size", {"#..#", ".##.", "#..."}, 1.0, {"#..#", ".##.", "#..."}},
        {"half: two of four, one of four",
         {"##..#.", "....#.", "#....#", "#....."},
         0.5,
         {"#.#", "#.."}},
        // 7 px become 2 squares of 3.5 px: the first holds 1.5 black of 3.5 (pixel 0 and half of
        // pixel 3), the second all 3.5.
        {"a scale that does not divide", {"#..####"}, 2.0 / 7.0, {".#"}},
        {"double: every pixel four times", {"#.", ".#"}, 2.0, {"##..", "##..", "..##", "..##"}},
        {"at least one pixel", {"#."}, 0.01, {"#"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome<BitPicture> printed = reprinted(bitsOf(c.sheet), c.scale);
        ASSERT_TRUE(printed) << printed.error();
        EXPECT_EQ(textOf(printed.value()), c.printed);
    }
}

// A reduced print loses the edges of dots that shrink below its grid: a 20 % tone at 600 dpi
// printed at 80 % on a 600 dpi device comes out lighter, while a solid and an empty sheet stay.
TEST(Reprint, AReducedToneLosesWhatAnAverageHides) {
    const ToneScreen screen = ToneScreen::make({60, 600, 45, 20, SpotShape::Round}).value();
    const BitPicture sheet = renderTone(screen, 600, 600).value();
    ASSERT_NEAR(blackShare(sheet), 20.0, 0.3);
    const BitPicture printed = reprinted(sheet, 0.8).value();
    EXPECT_EQ(printed.width(), 480);
    EXPECT_EQ(printed.height(), 480);
    const double share = blackShare(printed);
    EXPECT_LT(share, 19.5);
    EXPECT_GT(share, 14.0);

    BitPicture solid = BitPicture::blank(50, 30).value();
    for (std::int32_t y = 0; y < 30; ++y) {
        for (std::int32_t x = 0; x < 50; ++x) {
            solid.setBlack(x, y, true);
        }
    }
    EXPECT_EQ(blackShare(reprinted(solid, 0.37).value()), 100.0);
    EXPECT_EQ(blackShare(reprinted(BitPicture::blank(50, 30).value(), 0.37).value()), 0.0);
}

TEST(Reprint, RefusesWhatCannotBePrinted) {
    const BitPicture sheet = bitsOf({"#."});
    for (const double scale : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(), 1e6}) {
        EXPECT_FALSE(reprinted(sheet, scale)) << scale;
    }
    EXPECT_FALSE(reprinted(BitPicture(), 0.5));
}

}  // namespace
}  // namespace halvo
