/*
 * Compares steadySineCosine with the standard library's sine and cosine, first in a dense sweep
 * that keeps the worst error, then at a few large angles and at zero, where the results must be
 * exact.
 */
#include "effects/steady_trig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace halvo::effects {
namespace {

// Against the long double functions, over every quarter of the turn and many turns either way.
TEST(SteadyTrig, SineAndCosineAreWithinTwoTenthsOfAQuadrillionth) {
    double worst = 0;
    for (int i = -200000; i <= 200000; ++i) {
        // The sweep ends at 20 times e, about 54.4 radians, which is more than eight turns each
        // way.
        const double radians = i * 1.0e-4 * std::numbers::e;
        const SineCosine turn = steadySineCosine(radians);
        const long double wide = radians;
        worst = std::max(worst, std::abs(turn.sin - static_cast<double>(std::sin(wide))));
        worst = std::max(worst, std::abs(turn.cos - static_cast<double>(std::cos(wide))));
    }
    EXPECT_LE(worst, 2e-16);
    for (const double large : {1e3, -7.5e4, 9.99e5}) {
        const SineCosine turn = steadySineCosine(large);
        EXPECT_NEAR(turn.sin, std::sin(large), 2e-16) << large;
        EXPECT_NEAR(turn.cos, std::cos(large), 2e-16) << large;
    }
    EXPECT_EQ(steadySineCosine(0).sin, 0);
    EXPECT_EQ(steadySineCosine(0).cos, 1);
}

}  // namespace
}  // namespace halvo::effects
