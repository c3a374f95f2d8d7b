#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "halvo/patterns/screen.h"
#include "halvo/patterns/tone_outline.h"
#include "local_tone.h"
#include "strongest_frequency.h"

// Crossed lines and sine waves: two line screens at right angles, and lines that follow a sine
// whose length fits the screen's repeat.
namespace halvo {
namespace {

using halvo::testing::Frequency;
using halvo::testing::strongestFrequency;

constexpr double kMmPerInch = 25.4;

ToneScreen screenOf(const ToneRequest& request) {
    auto screen = ToneScreen::make(request);
    EXPECT_TRUE(screen.ok()) << screen.error();
    return std::move(screen).value();
}

// The distance between two angles in degrees, where a half turn is no turn.
double linesApart(double first, double second) {
    const double apart = std::fmod(std::abs(first - second), 180.0);
    return std::min(apart, 180 - apart);
}

// A cross's picture has its strongest frequency at the ruling and angle, and, of those at
// other angles, the strongest at the same ruling at right angles: both screens are drawn. (A
// line screen's next is its own second harmonic.) The super-cell (12, 6) tiles 30 x 30 pixels.
TEST(LineTones, CrossedLinesRunAlongTheAngleAndAcrossIt) {
    const double lpi = 600 / std::sqrt(180.0);
    const double angle = std::atan2(6.0, 12.0) * 180 / std::numbers::pi;
    for (const double value : {15.0, 40.0, 75.0}) {
        SCOPED_TRACE(value);
        const ToneScreen screen = screenOf({lpi, 600, angle, value, SpotShape::Cross});
        ASSERT_EQ(screen.superCellSide(), (PixelStep{12, -6}));
        const TileSize tile = toneTile(screen).value();
        const BitPicture picture = renderTone(screen, tile.width, tile.height).value();
        const auto ink = [&](std::int32_t x, std::int32_t y) {
            return picture.black(x, y) ? 1.0 : 0.0;
        };
        const Frequency along = strongestFrequency(ink, tile.width, tile.height, 600);
        EXPECT_NEAR(along.lpi, lpi, 1e-6);
        EXPECT_NEAR(std::min(linesApart(along.angle, angle), linesApart(along.angle, angle + 90)),
                    0, 1e-6);
        const Frequency across = strongestFrequency(
            ink, tile.width, tile.height, 600,
            [&](const Frequency& f) { return linesApart(f.angle, along.angle) > 1; });
        EXPECT_NEAR(across.lpi, lpi, 1e-6);
        EXPECT_NEAR(linesApart(across.angle, along.angle + 90), 0, 1e-6);
    }
}

// At 0 degrees line j of a wave runs at y = cell (j + A sin(2 pi x / L)), L the length the
// screen reports and A half its height in cells: the middle of the black about it, taken over
// the lines and five columns about each, lies within a pixel of that, over two super-cells (so
// across their seam) and for a length the lattice holds only by repeating the super-cell.
TEST(LineTones, AWaveFollowsTheSineOfItsReportedLengthAndHeight) {
    struct WaveCase {
        double lpi;
        double lengthMm;
        double heightMm;
    };
    for (const WaveCase& c : {WaveCase{60, 3, 0.5}, WaveCase{100, 1.7, 0.6}}) {
        SCOPED_TRACE(std::to_string(c.lpi) + " lpi");
        ToneRequest request{c.lpi, 600, 0, 40, SpotShape::Wave};
        request.waveLengthMm = c.lengthMm;
        request.waveHeightMm = c.heightMm;
        const ToneScreen screen = screenOf(request);
        const double cell = 600 / c.lpi;
        const double length = screen.achievedWaveLengthMm() / kMmPerInch * 600;
        const double amplitude = c.heightMm / 2 / kMmPerInch * 600;
        EXPECT_NEAR(screen.achievedWaveLengthMm(), c.lengthMm, 0.1);
        const auto width = static_cast<std::int32_t>(2 * screen.superCellSide().x);
        constexpr std::int32_t kHeight = 240;
        constexpr std::int32_t kSpan = 2;
        const BitPicture picture = renderTone(screen, width, kHeight).value();
        const auto sineAt = [&](std::int32_t x) {
            return amplitude * std::sin(2 * std::numbers::pi * (x + 0.5) / length);
        };
        for (std::int32_t x = 0; x < width; ++x) {
            double sum = 0;
            double count = 0;
            double sine = 0;
            for (std::int32_t column = x - kSpan; column <= x + kSpan; ++column) {
                sine += sineAt(column) / (2 * kSpan + 1);
            }
            for (int j = 3; j * cell < kHeight - 3 * cell; ++j) {
                for (std::int32_t column = x - kSpan; column <= x + kSpan; ++column) {
                    const double centre = cell * j + sineAt(column);
                    for (auto y = static_cast<std::int32_t>(centre - cell); y <= centre + cell;
                         ++y) {
                        if (std::abs(y + 0.5 - centre) < cell / 2 &&
                            picture.black((column + width) % width, y)) {
                            sum += y + 0.5 - cell * j;
                            count += 1;
                        }
                    }
                }
            }
            ASSERT_GT(count, 0) << "column " << x;
            EXPECT_NEAR(sum / count, sine, 1) << "column " << x;
        }
    }
}

// Through a blur of 0.3 mm a flat tone of crossed or wavy lines keeps within a fraction of a
// point of its value.
TEST(LineTones, TheLocalToneHardlySwings) {
    struct EvenCase {
        double dpi;
        double lpi;
        double angle;
        double value;
        SpotShape shape;
        double largestRange;
    };
    const EvenCase cases[] = {
        {600, 60, 45, 30, SpotShape::Cross, 0.75}, {600, 60, 45, 70, SpotShape::Wave, 0.75},
        {600, 85, 45, 50, SpotShape::Wave, 0.75},  {1200, 60, 15, 30, SpotShape::Wave, 0.4},
        {1200, 85, 75, 70, SpotShape::Cross, 0.4},
    };
    for (const EvenCase& c : cases) {
        const ToneScreen screen = screenOf({c.lpi, c.dpi, c.angle, c.value, c.shape});
        const auto side = static_cast<std::int32_t>(c.dpi * 1.5);
        const BitPicture sheet = renderTone(screen, side, side).value();
        EXPECT_LE(testing::localToneRange(sheet, c.dpi), c.largestRange)
            << spotShapeName(c.shape) << " " << c.lpi << " lpi at " << c.angle << " degrees, "
            << c.dpi << " dpi, " << c.value << " %";
    }
}

// A wave's vector strip is its line's: black over share x its length exactly, its edges the
// sine moved by half the share either way.
TEST(LineTones, AWaveStripHasTheLinesAreaAndFollowsTheSine) {
    ToneRequest request{60, 600, 30, 35, SpotShape::Wave};
    request.waveHeightMm = 0.8;
    const ToneScreen screen = screenOf(request);
    const ToneMarks marks = toneMarks(screen, 500, 400);
    ASSERT_FALSE(marks.places.empty());
    double twice = 0;
    double low = marks.outline.start.u;
    double high = low;
    CellPoint from = marks.outline.start;
    const double cellMm = screen.cellSide() / 600 * kMmPerInch;
    const double length = screen.achievedWaveLengthMm() / cellMm;
    const double amplitude = 0.4 / cellMm;
    for (const OutlinePiece& piece : marks.outline.pieces) {
        ASSERT_FALSE(piece.arc);
        twice += from.u * piece.to.v - from.v * piece.to.u;
        low = std::min(low, piece.to.u);
        high = std::max(high, piece.to.u);
        const double sine = amplitude * std::sin(2 * std::numbers::pi * piece.to.u / length);
        EXPECT_NEAR(std::abs(piece.to.v - sine), 0.175, 0.01);
        from = piece.to;
    }
    EXPECT_NEAR(std::abs(twice) / 2, 0.35 * (high - low), 1e-9 * (high - low));
    EXPECT_NEAR(std::remainder(low, length), 0, 1e-9);
}

// A wave's length and height out of their ranges are refused with the range.
TEST(LineTones, AWaveOutOfRangeIsRefused) {
    ToneRequest longWave{60, 600, 45, 30, SpotShape::Wave};
    longWave.waveLengthMm = 50.5;
    EXPECT_EQ(ToneScreen::make(longWave).error(), "the wave length must be from 0.5 to 50 mm");
    ToneRequest tallWave{60, 600, 45, 30, SpotShape::Wave};
    tallWave.waveHeightMm = std::nan("");
    EXPECT_EQ(ToneScreen::make(tallWave).error(), "the wave height must be from 0 to 10 mm");
}

}  // namespace
}  // namespace halvo
