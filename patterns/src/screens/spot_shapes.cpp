#include "spot_shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "effects/steady_trig.h"
#include "floor_division.h"

namespace halvo::screens {
namespace {

std::int64_t roundKey(std::int64_t u, std::int64_t v, std::int64_t /*n*/) {
    return u * u + v * v;
}

double roundFront(std::int64_t u, std::int64_t v, std::int64_t /*n*/) {
    return std::hypot(static_cast<double>(u), static_cast<double>(v));
}

// Round to half the cell, round white holes beyond.
std::int64_t euclideanKey(std::int64_t u, std::int64_t v, std::int64_t n) {
    if (u + v <= n) {
        return u * u + v * v;
    }
    return 2 * n * n - ((n - u) * (n - u) + (n - v) * (n - v));
}

double euclideanFront(std::int64_t u, std::int64_t v, std::int64_t n) {
    const auto du = static_cast<double>(u);
    const auto dv = static_cast<double>(v);
    const auto half = static_cast<double>(n);
    if (u + v <= n) {
        return std::hypot(du, dv);
    }
    return half * std::numbers::sqrt2 - std::hypot(half - du, half - dv);
}

std::int64_t squareKey(std::int64_t u, std::int64_t v, std::int64_t /*n*/) {
    return std::max(u, v);
}

double squareFront(std::int64_t u, std::int64_t v, std::int64_t /*n*/) {
    return std::max(static_cast<double>(u), static_cast<double>(v));
}

std::int64_t diamondKey(std::int64_t u, std::int64_t v, std::int64_t /*n*/) {
    return u + v;
}

double diamondFront(std::int64_t u, std::int64_t v, std::int64_t /*n*/) {
    return (static_cast<double>(u) + static_cast<double>(v)) / std::numbers::sqrt2;
}

std::int64_t lineKey(std::int64_t /*u*/, std::int64_t v, std::int64_t /*n*/) {
    return v;
}

double lineFront(std::int64_t /*u*/, std::int64_t v, std::int64_t /*n*/) {
    return static_cast<double>(v);
}

// Nearest either line through the dot centre, along one axis or the other.
std::int64_t crossKey(std::int64_t u, std::int64_t v, std::int64_t /*n*/) {
    return std::min(u, v);
}

double crossFront(std::int64_t u, std::int64_t v, std::int64_t /*n*/) {
    return static_cast<double>(std::min(u, v));
}

std::int64_t noKey(std::int64_t /*u*/, std::int64_t /*v*/, std::int64_t /*n*/) {
    return 0;
}

double noFront(std::int64_t /*u*/, std::int64_t /*v*/, std::int64_t /*n*/) {
    return 0;
}

CellOutline noOutline(double /*share*/) {
    return {};
}

// One row for each shape of kSpotShapes, in its order.
constexpr std::array<SpotShapeDrawing, kSpotShapes.size()> kDrawings{{
    {SpotShape::Round, roundKey, roundFront, roundOutline, false},
    {SpotShape::Euclidean, euclideanKey, euclideanFront, euclideanOutline, false},
    {SpotShape::Square, squareKey, squareFront, squareOutline, false},
    {SpotShape::Diamond, diamondKey, diamondFront, diamondOutline, false},
    {SpotShape::Line, lineKey, lineFront, lineOutline, true},
    {SpotShape::Cross, crossKey, crossFront, crossOutline, false},
    // Ranked on coordinates that follow the sine (waveShift), a wave is a line.
    {SpotShape::Wave, lineKey, lineFront, lineOutline, true},
}};

constexpr SpotShapeDrawing kNoDrawing{SpotShape::Round, noKey, noFront, noOutline, false};

// Whether row i of the drawings draws the shape of row i of kSpotShapes. (A row without all its
// functions does not compile: a missing field initializer is an error.)
constexpr bool drawingsFollowTheShapes() {
    for (std::size_t i = 0; i < kDrawings.size(); ++i) {
        if (kDrawings.at(i).shape != kSpotShapes.at(i).shape) {
            return false;
        }
    }
    return true;
}
static_assert(drawingsFollowTheShapes(), "every shape of kSpotShapes needs its drawing");

}  // namespace

std::int64_t waveShift(std::int64_t u, std::int64_t twoN, std::int64_t cellsPerSide,
                       std::int64_t cycles, double amplitude) {
    if (cycles <= 0) {
        return 0;
    }
    const std::int64_t turn = twoN * cellsPerSide;
    const std::int64_t phase = floorMod(u * cycles, turn);
    const double radians =
        2 * std::numbers::pi * static_cast<double>(phase) / static_cast<double>(turn);
    return std::llround(static_cast<double>(twoN) * amplitude *
                        effects::steadySineCosine(radians).sin);
}

const SpotShapeDrawing& drawingOf(SpotShape shape) {
    const auto* found =
        std::find_if(kDrawings.begin(), kDrawings.end(),
                     [&](const SpotShapeDrawing& row) { return row.shape == shape; });
    return found == kDrawings.end() ? kNoDrawing : *found;
}

}  // namespace halvo::screens
