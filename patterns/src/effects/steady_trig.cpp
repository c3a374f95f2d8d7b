#include "steady_trig.h"

#include <cmath>
#include <cstdint>

namespace halvo::effects {

namespace {

// pi / 2 as a head of 33 bits (so that q times it is exact for |q| below 2^20) and its tail.
constexpr double kQuarterTurnHead = 1.57079632673412561417e+00;
constexpr double kQuarterTurnTail = 6.07710050650619224932e-11;
constexpr double kQuarterTurnsPerRadian = 6.36619772367581382433e-01;

// sin(r) and cos(r) for |r| <= pi / 4: the minimax polynomials of the classic Sun kernels.
double sineKernel(double r) {
    const double z = r * r;
    const double tail =
        -1.66666666666666324348e-01 +
        z * (8.33333333332248946124e-03 +
             z * (-1.98412698298579493134e-04 +
                  z * (2.75573137070700676789e-06 +
                       z * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10))));
    return r + r * z * tail;
}

double cosineKernel(double r) {
    const double z = r * r;
    const double tail =
        4.16666666666666019037e-02 +
        z * (-1.38888888888741095749e-03 +
             z * (2.48015872894767294178e-05 +
                  z * (-2.75573143513906633035e-07 +
                       z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11))));
    const double half = 0.5 * z;
    const double rest = 1 - half;
    return rest + (((1 - rest) - half) + z * z * tail);
}

}  // namespace

SineCosine steadySineCosine(double radians) {
    const double quarter = std::nearbyint(radians * kQuarterTurnsPerRadian);
    const double r = (radians - quarter * kQuarterTurnHead) - quarter * kQuarterTurnTail;
    const double s = sineKernel(r);
    const double c = cosineKernel(r);
    switch (static_cast<std::int64_t>(std::fmod(quarter, 4.0)) & 3) {
        case 0:
            return {s, c};
        case 1:
            return {c, -s};
        case 2:
            return {-s, -c};
        default:
            return {-c, s};
    }
}

}  // namespace halvo::effects
