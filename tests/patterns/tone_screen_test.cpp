/*
 * Checks the halftone screen from the request to the drawn sheet: which requests are accepted, how
 * the super-cell is rounded to whole pixels, and whether the rendered picture has the tone,
 * ruling, angle and repeat the screen reports. Most tests build a screen with screenFor, draw it
 * with renderTone and then measure the picture itself by counting pixels, finding its strongest
 * frequency or shifting it against itself. Exact counts hold over whole repeats of the lattice; a
 * sheet that cuts through cells is compared with a tolerance. Tests that compare two pictures or
 * two ways of asking first make sure that both colours occur, since a flat sheet would match
 * trivially.
 */
#include <gtest/gtest.h>
#include <tbb/global_control.h>
#include <tbb/info.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "every_shape.h"
#include "halvo/patterns/screen.h"
#include "strongest_frequency.h"

namespace halvo {
namespace {

using halvo::testing::Frequency;
using halvo::testing::strongestFrequency;

constexpr auto kShapes = halvo::testing::kEveryShape;

// The resolution comes first here, but the request takes the ruling first. Both are plain doubles,
// so the compiler does not notice a swap.
ToneScreen screenFor(double dpi, double lpi, double angle, double value,
                     SpotShape shape = SpotShape::Round) {
    auto screen = ToneScreen::make({lpi, dpi, angle, value, shape});
    EXPECT_TRUE(screen.ok()) << screen.error();
    return std::move(screen).value();
}

// The window must lie inside the picture, since coordinates are not clipped here. Sizes are 64-bit
// because callers pass the lattice repeat, and the sums are narrowed only once they are pixel
// positions.
std::int64_t blackIn(const BitPicture& picture, std::int32_t left, std::int32_t top,
                     std::int64_t width, std::int64_t height) {
    std::int64_t count = 0;
    for (std::int64_t y = top; y < top + height; ++y) {
        for (std::int64_t x = left; x < left + width; ++x) {
            count += picture.black(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
        }
    }
    return count;
}

bool holdsBothColours(const BitPicture& picture) {
    const double share = blackPercent(picture);
    return share > 0 && share < 100;
}

// The distance between two angles in degrees, where a turn of `period` is no turn.
double angleApart(double first, double second, double period) {
    // With a period of 90, angles of 89 and 1 are 88 apart one way and 2 the other, and 2 is
    // returned. The result never exceeds half the period.
    const double apart = std::fmod(std::abs(first - second), period);
    return std::min(apart, period - apart);
}

TEST(ToneScreen, ShapesAreNamedInAnyCase) {
    for (const SpotShapeEntry& entry : kSpotShapes) {
        // Both directions are checked against the same table, so two shapes sharing a name would
        // fail here.
        EXPECT_EQ(spotShapeName(entry.shape), entry.name);
        EXPECT_EQ(spotShapeNamed(entry.name), entry.shape);
    }
    EXPECT_EQ(spotShapeNamed("Round"), SpotShape::Round);
    EXPECT_EQ(spotShapeNamed("EUCLIDEAN"), SpotShape::Euclidean);
    EXPECT_EQ(spotShapeNamed("liNe"), SpotShape::Line);
    EXPECT_FALSE(spotShapeNamed("ellipse").has_value());
    // Case is ignored but nothing else is: spaces are not trimmed, and near matches are not
    // accepted.
    EXPECT_FALSE(spotShapeNamed("round ").has_value());
    EXPECT_FALSE(spotShapeNamed("").has_value());
    // A value past the table has no name, rather than one read from beyond it.
    EXPECT_EQ(spotShapeName(static_cast<SpotShape>(kSpotShapes.size())), "");
    EXPECT_EQ(spotShapeName(static_cast<SpotShape>(-1)), "");
}

TEST(ToneScreen, SnapsAreNamedInAnyCase) {
    EXPECT_EQ(toneSnapNamed("exact"), ToneSnap::Exact);
    EXPECT_EQ(toneSnapNamed("identical"), ToneSnap::Identical);
    for (const ToneSnap snap : kToneSnaps) {
        EXPECT_EQ(toneSnapNamed(toneSnapName(snap)), snap);
    }
    EXPECT_EQ(toneSnapNamed("Exact"), ToneSnap::Exact);
    EXPECT_EQ(toneSnapNamed("IDENTICAL"), ToneSnap::Identical);
    EXPECT_FALSE(toneSnapNamed("").has_value());
    EXPECT_FALSE(toneSnapNamed("exactly").has_value());
    EXPECT_EQ(toneSnapName(static_cast<ToneSnap>(kToneSnaps.size())), "");
}

TEST(ToneScreen, MeasuredToneIsTheAskedOneAndEachSuperCellHoldsExactlyItsShare) {
    // The values crowd where rounding or shape is delicate: just off white and black, on both
    // sides of 50 %, and near 78.5 %, where round dots are about to touch.
    const double values[] = {0, 0.4, 3, 12.5, 30, 49.9, 50, 50.1, 78.5, 95, 99.7, 100};
    const double angles[] = {0, 45, 30, -15, 97.5};
    for (const SpotShape shape : kShapes) {
        for (const double angle : angles) {
            for (const double value : values) {
                const auto screen = screenFor(600, 85, angle, value, shape);
                const std::int64_t n = screen.pixelCount();
                // A super-cell of n pixels can only show multiples of 1 / n, so the asked value is
                // rounded to the nearest whole pixel. 12.5 % of 14400 pixels is 1800.
                EXPECT_EQ(screen.blackPixelCount(),
                          std::llround(value / 100 * static_cast<double>(n)));
                // A rectangle of one lattice repeat by gcd(a, b) rows is one super-cell's worth.
                const std::int64_t rows = n / screen.latticeRepeat();
                // The counted window starts at (7, 3), so the sheet needs at least that much more
                // than one repeat; 9 and 5 give it room. The minimum of 600 makes the sheet wide
                // enough for its overall tone to be meaningful.
                const std::int64_t width = std::max<std::int64_t>(screen.latticeRepeat() + 9, 600);
                const auto picture =
                    renderTone(screen, width, std::max<std::int64_t>(rows + 5, 600)).value();
                const std::string where = std::string(spotShapeName(shape)) + " at " +
                                          std::to_string(angle) + " degrees, " +
                                          std::to_string(value) + " %";
                // The count is exact although the window starts away from the origin: it spans
                // whole repeats, so what it loses on one side comes back on the other.
                EXPECT_EQ(blackIn(picture, 7, 3, screen.latticeRepeat(), rows),
                          screen.blackPixelCount())
                    << where;
                // The whole sheet cuts super-cells at its edges, so its tone is only close. 50 / n
                // is half of one pixel's share in percent, and it outgrows the fixed 0.5 only when
                // a super-cell has fewer than 100 pixels.
                EXPECT_NEAR(blackPercent(picture), value,
                            std::max(50.0 / static_cast<double>(n), 0.5))
                    << where;
            }
        }
    }
}

TEST(ToneScreen, NoneAndFullValuesAreAllWhiteAndAllBlack) {
    for (const SpotShape shape : kShapes) {
        // A width of 301 is no multiple of 8, so rows end partway through a byte; an all-black
        // sheet must still measure exactly 100.
        EXPECT_EQ(blackPercent(renderTone(screenFor(600, 60, 33, 0, shape), 301, 207).value()), 0);
        EXPECT_EQ(blackPercent(renderTone(screenFor(600, 60, 33, 100, shape), 301, 207).value()),
                  100);
    }
}

TEST(ToneScreen, AchievedRulingAndAngleStayNearTheAskedOnesFromEightPixelsACell) {
    const double dpis[] = {300, 600, 1200};
    const double lpis[] = {37.5, 60, 65, 85, 100, 133, 150, 175};
    const double angles[] = {0, 7.3, 15, 22.5, 45, 75, 90, 105, 180, -30, 400.5};
    for (const double dpi : dpis) {
        for (const double lpi : lpis) {
            // Smaller cells are left out because whole-pixel rounding weighs more on them: 300 dpi
            // at 60 lpi is 5 pixels a cell and is skipped, while 37.5 lpi is exactly 8 and stays.
            if (dpi / lpi < 8) {
                continue;
            }
            for (const double angle : angles) {
                const auto screen = screenFor(dpi, lpi, angle, 20);
                EXPECT_NEAR(screen.achievedLpi() / lpi, 1, 0.01)
                    << lpi << " lpi at " << dpi << " dpi, " << angle << " degrees";
                // The angle is compared without folding, so a request for 400.5 degrees must
                // report about 400.5 and not 40.5, and -30 must stay negative.
                EXPECT_NEAR(screen.achievedAngleDegrees(), angle, 0.5)
                    << lpi << " lpi at " << dpi << " dpi, " << angle << " degrees";
            }
        }
    }
    // Eight pixels a cell, where one cell rounds worst, and the finest screens at 2400 dpi.
    for (const auto& [dpi, lpi] :
         {std::pair{600.0, 75.0}, std::pair{2400.0, 133.0}, std::pair{2400.0, 175.0}}) {
        // None of these angles is a multiple of 45 degrees, so a cell's two components differ and
        // have to be rounded separately.
        for (const double angle : {7.3, 22.5, 61.0}) {
            const auto screen = screenFor(dpi, lpi, angle, 20);
            EXPECT_NEAR(screen.achievedLpi() / lpi, 1, 0.01) << lpi << " lpi, " << angle;
            EXPECT_NEAR(screen.achievedAngleDegrees(), angle, 0.5) << lpi << " lpi, " << angle;
        }
    }
}

TEST(ToneScreen, SuperCellIsTheNearestOfUpToTwentyCellsTiesToTheFewest) {
    // 60 lpi at 1200 dpi and 45 degrees: 7 cells of 14.142 px round to (99, -99), 14.1429 a cell.
    const auto diagonal = screenFor(1200, 60, 45, 30);
    EXPECT_EQ(diagonal.cellsPerSide(), 7);
    EXPECT_EQ(diagonal.superCellSide(), (PixelStep{99, -99}));
    EXPECT_EQ(diagonal.superCellOtherSide(), (PixelStep{99, 99}));
    // The area of the super-cell is 99 * 99 + 99 * 99 = 19602 pixels. Any number of them from none
    // to the full count can be black, hence one more level than pixels. Dividing the area by
    // gcd(99, 99) = 99 gives the repeat of 198 along a row.
    EXPECT_EQ(diagonal.pixelCount(), 19602);
    EXPECT_EQ(diagonal.levels(), 19603);
    EXPECT_EQ(diagonal.latticeRepeat(), 198);
    // An exact cell is exact at every k: the fewest cells win.
    const auto upright = screenFor(600, 75, 0, 30);
    EXPECT_EQ(upright.cellsPerSide(), 1);
    EXPECT_EQ(upright.superCellSide(), (PixelStep{8, 0}));
    // Counter-clockwise on the page is up and to the right in the picture, whose y grows down.
    const auto steep = screenFor(600, 60, 90, 30);
    EXPECT_EQ(steep.superCellSide(), (PixelStep{0, -10}));
    EXPECT_NEAR(steep.achievedAngleDegrees(), 90, 1e-9);
}

TEST(ToneScreen, BadRequestsAreRefusedAndNarrowCellsFlagged) {
    // The entries cover a ruling too low and too high, a value on either side of 0 to 100, an
    // angle that is not a number, a resolution of zero and of infinity, and a cell of 600 / 400 =
    // 1.5 pixels. 601 lpi is asked at 2400 dpi so that its cell, almost 4 pixels, is not what gets
    // it refused.
    const ToneRequest bad[] = {
        {0.5, 600, 45, 20, SpotShape::Round}, {601, 2400, 45, 20, SpotShape::Round},
        {60, 600, 45, -1, SpotShape::Round},  {60, 600, 45, 100.5, SpotShape::Round},
        {60, 600, NAN, 20, SpotShape::Round}, {60, 0, 45, 20, SpotShape::Round},
        {400, 600, 45, 20, SpotShape::Round}, {60, INFINITY, 45, 20, SpotShape::Round},
    };
    for (const auto& request : bad) {
        const auto screen = ToneScreen::make(request);
        EXPECT_FALSE(screen.ok()) << request.lpi << " lpi " << request.dpi << " dpi";
        // A refusal must carry a message, not just a failed state.
        EXPECT_FALSE(screen.error().empty());
    }
    EXPECT_NE(ToneScreen::make({400, 600, 45, 20}).error().find("under 2 pixels"),
              std::string::npos);
    // Exactly 2 pixels a cell is still accepted; the limit refuses only what is below it.
    EXPECT_TRUE(ToneScreen::make({300, 600, 45, 20}).ok());
    // The flag for few levels lies between these two: cells of 5 pixels raise it and cells of 6 do
    // not.
    EXPECT_TRUE(screenFor(600, 120, 45, 20).hasFewLevels());
    EXPECT_FALSE(screenFor(600, 100, 45, 20).hasFewLevels());
}

TEST(ToneScreen, LinesAtTheQuarterTurnsArePixelExact) {
    // Cells of 4 px: rows (or columns) whose centres lie half a pixel from a line's middle.
    const auto across = renderTone(screenFor(400, 100, 0, 50, SpotShape::Line), 9, 9).value();
    const auto upright = renderTone(screenFor(400, 100, 90, 50, SpotShape::Line), 9, 9).value();
    for (std::int32_t y = 0; y < 9; ++y) {
        for (std::int32_t x = 0; x < 9; ++x) {
            // At 50 % a line is 2 pixels thick about the lattice row at 0, so it covers -1 to 1.
            // Row 0 has its centre at 0.5 and row 3 at 3.5, half a pixel before the next line at
            // 4; rows 1 and 2 lie 1.5 away and stay white.
            EXPECT_EQ(across.black(x, y), y % 4 == 0 || y % 4 == 3) << x << ", " << y;
            EXPECT_EQ(upright.black(x, y), x % 4 == 0 || x % 4 == 3) << x << ", " << y;
        }
    }
}

TEST(ToneScreen, EverySuperCellIsTheSameAndTheSheetMatchesTheScreenPixelForPixel) {
    const auto screen = screenFor(600, 60, 30, 37, SpotShape::Euclidean);
    const auto picture = renderTone(screen, 1001, 777).value();
    ASSERT_TRUE(holdsBothColours(picture));
    const PixelStep side = screen.superCellSide();
    const PixelStep other = screen.superCellOtherSide();
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        for (std::int32_t x = 0; x < picture.width(); ++x) {
            ASSERT_EQ(picture.black(x, y), screen.black(x, y)) << x << ", " << y;
            // The two sides span the lattice of super-cells, so a picture unchanged by either
            // shift is unchanged by their sums too. A step may be negative, which is why the
            // shifted point is tested against both ends of the sheet before it is read.
            for (const PixelStep step : {side, other}) {
                const auto x2 = x + step.x;
                const auto y2 = y + step.y;
                if (x2 >= 0 && x2 < picture.width() && y2 >= 0 && y2 < picture.height()) {
                    ASSERT_EQ(picture.black(x, y), picture.black(static_cast<std::int32_t>(x2),
                                                                 static_cast<std::int32_t>(y2)))
                        << x << ", " << y;
                }
            }
        }
    }
}

// Sheets whose rows are narrower than a word (held in their own bytes) match the screen pixel
// for pixel and keep the bits past their width 0.
TEST(ToneScreen, NarrowSheetsMatchTheScreenPixelForPixel) {
    const auto screen = screenFor(600, 60, 30, 37, SpotShape::Euclidean);
    for (const auto& [width, height] :
         {std::pair{1, 2000}, std::pair{7, 900}, std::pair{13, 500}, std::pair{57, 300}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const auto picture = renderTone(screen, width, height).value();
        ASSERT_TRUE(holdsBothColours(picture));
        for (std::int32_t y = 0; y < picture.height(); ++y) {
            for (std::int32_t x = 0; x < picture.width(); ++x) {
                ASSERT_EQ(picture.black(x, y), screen.black(x, y)) << x << ", " << y;
            }
            // Pixels fill a byte from its highest bit. A row of 13 uses 5 bits of its second byte,
            // and 0xFF >> 5 = 0x07 selects the three left over. When the width divides by 8
            // nothing is left over, and the mask would cover real pixels, so that case is skipped.
            const unsigned used = static_cast<unsigned>(width) % 8;
            const std::uint8_t last = picture.row(y)[picture.rowBytes() - 1];
            if (used != 0) {
                ASSERT_EQ(last & (0xFFU >> used), 0U) << "row " << y;
            }
        }
    }
}

TEST(ToneScreen, StrongestFrequencyOfTheDrawnSheetIsTheReportedRulingAndAngle) {
    // The slopes 1/2 and 2/3 let a cell side land on whole pixels. Four steps of (2, 1) are (8,
    // 4), 4 * sqrt(5) pixels long, and three of (3, 2) are (9, 6), 3 * sqrt(13) long. The rulings
    // in the table are 600 divided by these lengths, so the repeat stays short.
    const double halfStep = std::atan(0.5) * 180 / std::numbers::pi;
    const double twoThirdsStep = std::atan(2.0 / 3) * 180 / std::numbers::pi;
    const struct {
        double dpi;
        double lpi;
        double angle;
        SpotShape shape;
    } cases[] = {
        {600, 60, 45, SpotShape::Round},
        {300, 50, 45, SpotShape::Euclidean},
        {600, 75, 0, SpotShape::Square},
        // Cells along (2, 1) and (3, 2) pixels, steps of 26.57 and 33.69 degrees.
        {600, 600 / (4 * std::sqrt(5.0)), halfStep, SpotShape::Diamond},
        {600, 600 / (4 * std::sqrt(5.0)), -halfStep, SpotShape::Round},
        {600, 600 / (3 * std::sqrt(13.0)), twoThirdsStep, SpotShape::Round},
        {600, 600 / (4 * std::sqrt(5.0)), halfStep, SpotShape::Line},
        {600, 600 / (3 * std::sqrt(13.0)), -twoThirdsStep, SpotShape::Line},
        {1200, 133, 45, SpotShape::Round},
    };
    for (const auto& c : cases) {
        const auto screen = screenFor(c.dpi, c.lpi, c.angle, 30, c.shape);
        // The sheet is one repeat wide and high, so the screen's waves fit it a whole number of
        // times. That is what allows the ruling to be compared to one part in 1e9; another size
        // would cut a wave at the edge and shift the peak.
        const auto side = static_cast<std::int32_t>(screen.latticeRepeat());
        ASSERT_LE(side, 200);
        const auto picture = renderTone(screen, side, side).value();
        const Frequency frequency = strongestFrequency(
            [&](std::int32_t x, std::int32_t y) { return picture.black(x, y) ? 1.0 : 0.0; }, side,
            side, c.dpi);
        const std::string where = std::string(spotShapeName(c.shape)) + " " +
                                  std::to_string(c.lpi) + " lpi at " + std::to_string(c.angle);
        EXPECT_NEAR(frequency.lpi, screen.achievedLpi(), screen.achievedLpi() * 1e-9) << where;
        // Dots repeat every quarter turn; lines every half turn, their frequency across them.
        if (c.shape == SpotShape::Line) {
            EXPECT_LT(angleApart(frequency.angle, screen.achievedAngleDegrees() + 90, 180), 1e-6)
                << where;
        } else {
            EXPECT_LT(angleApart(frequency.angle, screen.achievedAngleDegrees(), 90), 1e-6)
                << where;
        }
    }
}

TEST(ToneScreen, TileIsTheSmallestRepeatAndHoldsOverTheWholeSheet) {
    const struct {
        double lpi;
        double angle;
        double value;
        SpotShape shape;
        TileSize tile;
    } cases[] = {
        {75, 0, 30, SpotShape::Diamond, {8, 8}},
        {60, 45, 30, SpotShape::Diamond, {198, 198}},
        {60, 30, 20, SpotShape::Diamond, {901, 901}},
        {60, 0, 0, SpotShape::Diamond, {1, 1}},
        {60, 45, 100, SpotShape::Diamond, {1, 1}},
        // Lines along a pixel row or column, and the stripes of two-pixel cells, repeat sooner
        // along one side than along the other.
        {150, 0, 50, SpotShape::Line, {1, 4}},
        {75, 90, 75, SpotShape::Line, {8, 1}},
        {75, 0, 50, SpotShape::Euclidean, {8, 8}},
        {300, 0, 50, SpotShape::Round, {1, 2}},
    };
    for (const auto& c : cases) {
        const auto screen = screenFor(600, c.lpi, c.angle, c.value, c.shape);
        const auto tile = toneTile(screen);
        ASSERT_TRUE(tile.ok()) << tile.error();
        const TileSize found = tile.value();
        EXPECT_EQ(found, c.tile) << c.lpi << " lpi at " << c.angle;
        // The sheet holds at least two copies of the largest tile here, 901 pixels, in both
        // directions, so a wrong repeat has pixels to disagree on.
        const auto sheet = renderTone(screen, 2003, 1901).value();
        EXPECT_TRUE(repeatsEvery(sheet, found.width, found.height));
        // Trying the proper divisors is enough, because a shorter repeat would bring with it one
        // that divides the tile's side. The other side is kept at its full length, so width and
        // height are shown to be smallest separately.
        for (std::int32_t d = 1; d < found.width; ++d) {
            if (found.width % d == 0) {
                EXPECT_FALSE(repeatsEvery(sheet, d, found.height)) << d;
            }
        }
        for (std::int32_t d = 1; d < found.height; ++d) {
            if (found.height % d == 0) {
                EXPECT_FALSE(repeatsEvery(sheet, found.width, d)) << d;
            }
        }
    }
    // A diamond at 50 % is a checkerboard of cells, repeating twice as often as the lattice.
    const auto checker = screenFor(600, 75, 0, 50, SpotShape::Diamond);
    EXPECT_EQ(toneTile(checker).value(), (TileSize{8, 8}));
    // This lattice does repeat, but only after 14417 pixels each way. toneTile answers with an
    // error that names the size instead of returning such a tile.
    const auto refused = toneTile(screenFor(600, 60, 15, 30));
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("14417 x 14417"), std::string::npos) << refused.error();
}

TEST(ToneScreen, SheetIsTheSameForAnyNumberOfWorkers) {
    // With a single core both renderings would run on one worker and agree whatever the code did.
    if (tbb::info::default_concurrency() < 2) {
        GTEST_SKIP() << "one core: nothing to compare";
    }
    const auto screen = screenFor(600, 61.3, 15, 41, SpotShape::Round);
    const auto everyCore = renderTone(screen, 6071, 8598).value();
    ASSERT_TRUE(holdsBothColours(everyCore));
    // The limit lasts as long as this object, so the sheet for the full number of workers has to
    // be drawn before it is created.
    const tbb::global_control oneWorker(tbb::global_control::max_allowed_parallelism, 1);
    const auto oneCore = renderTone(screen, 6071, 8598).value();
    EXPECT_TRUE(oneCore == everyCore);
}

}  // namespace
}  // namespace halvo
