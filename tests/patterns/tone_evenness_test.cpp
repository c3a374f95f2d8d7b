#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <optional>
#include <string>

#include "blurred_range.h"
#include "halvo/patterns/screen.h"

namespace halvo {
namespace {

using halvo::testing::blurredRange;

constexpr double kSigmaMm = 0.3;
constexpr double kMmPerInch = 25.4;

ToneScreen screenFor(const ToneRequest& request) {
    auto screen = ToneScreen::make(request);
    EXPECT_TRUE(screen.ok()) << screen.error();
    return std::move(screen).value();
}

// The range of a side x side sheet of the screen's tone through the eye's blur, measured on
// the picture.
double measuredRange(const ToneScreen& screen, std::int32_t side) {
    const BitPicture sheet = renderTone(screen, side, side).value();
    return blurredRange(
        [&](std::int32_t x, std::int32_t y) { return sheet.black(x, y) ? 1.0 : 0.0; }, side, side,
        kSigmaMm / kMmPerInch * screen.request().dpi);
}

std::string described(const ToneRequest& r) {
    return std::to_string(r.dpi) + " dpi " + std::to_string(r.lpi) + " lpi " +
           std::to_string(r.angleDegrees) + " degrees " + std::to_string(r.valuePercent) + " % " +
           std::string(spotShapeName(r.shape)) + " " + std::string(toneSnapName(r.snap));
}

// The engine's evenness is the range measured on a sheet large enough to hold a whole period
// inside its border: round dots at several values, square dots with gaps of one pixel, a screen
// whose lattice has one row (15 degrees), a fine one, one dot alike everywhere, and the flat
// 0 and 100 %.
TEST(ToneEvenness, IsTheRangeOfTheBlurredSheet) {
    const struct {
        ToneRequest request;
        std::int32_t side;
    } cases[] = {
        {{60, 600, 45, 10, SpotShape::Round}, 1200},
        {{60, 600, 45, 20, SpotShape::Round}, 1200},
        {{60, 600, 45, 50, SpotShape::Round}, 1200},
        {{60, 600, 45, 85, SpotShape::Square}, 1800},
        {{60, 600, 15, 30, SpotShape::Round}, 1200},
        {{85, 600, 75, 40, SpotShape::Diamond}, 1200},
        {{60, 1200, 45, 30, SpotShape::Euclidean}, 1200},
        {{60, 600, 45, 20, SpotShape::Round, ToneSnap::Identical}, 1200},
        {{60, 600, 45, 0, SpotShape::Round}, 600},
        {{60, 600, 45, 100, SpotShape::Square}, 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(described(c.request));
        const ToneScreen screen = screenFor(c.request);
        const double measured = measuredRange(screen, c.side);
        EXPECT_NEAR(toneEvenness(screen), measured, 0.01);
        if (c.request.valuePercent == 0 || c.request.valuePercent == 100) {
            EXPECT_EQ(toneEvenness(screen), 0);
        }
    }
    // A coarse screen at 600 dpi still shows its own lattice through the blur: the measure
    // does not flatten it.
    const ToneScreen coarse = screenFor({45, 600, 0, 50, SpotShape::Round});
    EXPECT_GT(toneEvenness(coarse), 0.4);
    EXPECT_NEAR(toneEvenness(coarse), measuredRange(coarse, 1200), 0.01);
}

// At another value the evenness is that of the screen drawn at that value, on the same ranks.
TEST(ToneEvenness, TakesTheValueAsked) {
    const ToneScreen at20 = screenFor({60, 600, 45, 20, SpotShape::Square});
    for (const double value : {10.0, 50.0, 85.0}) {
        SCOPED_TRACE(value);
        const ToneScreen drawn = screenFor({60, 600, 45, value, SpotShape::Square});
        EXPECT_NEAR(toneEvenness(at20, value), measuredRange(drawn, 1200), 0.01);
    }
    EXPECT_EQ(toneEvenness(at20, 0.0), 0);
    EXPECT_EQ(toneEvenness(at20, 100.0), 0);
}

TEST(ToneEvenness, IsTheSameOnOneWorker) {
    const ToneScreen screen = screenFor({60, 600, 15, 85, SpotShape::Square});
    const double everyWorker = toneEvenness(screen);
    const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
    EXPECT_EQ(toneEvenness(screen), everyWorker);
}

}  // namespace
}  // namespace halvo
