#include "halvo/patterns/pattern_registry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace halvo {
namespace {

using enum PatternParameter;

// Jitter(0) and Jitter(1) are both 0, and Square's sizes vary only from Random 2: a pattern that
// reads Random draws at random above 1.
Outcome<TileSize> refusedAtRandom(const PatternParameters& p) {
    return Outcome<TileSize>::failure("Random " + std::to_string(p.random) +
                                      " draws at random, so the pattern does not repeat "
                                      "(use --random 0)");
}

// Simple, Square and Slit: one lattice of spacing x spacing.
Outcome<TileSize> latticeRepeat(const PatternParameters& p) {
    if (p.random > 1) {
        return refusedAtRandom(p);
    }
    return TileSize{p.spacing, p.spacing};
}

// Hex: one pass down, and across every spacing when both sizes agree, else every two, since
// Size2 takes every other column.
Outcome<TileSize> hexRepeat(const PatternParameters& p) {
    return TileSize{p.size1 == p.size2 ? p.spacing : 2 * p.spacing, hexPassHeight(p.spacing)};
}

Outcome<TileSize> circleRepeat(const PatternParameters& /*p*/) {
    return Outcome<TileSize>::failure(
        "circle draws concentric rings, which do not repeat (tile another pattern at "
        "--random 0, or tone)");
}

// Simple and Slit: lines every spacing, square to the page.
PatternRuling latticeRuling(const PatternParameters& p) {
    return {static_cast<double>(p.spacing), 0.0};
}

// Circle's rings, black and white in turn, repeat every two spacings.
PatternRuling circleRuling(const PatternParameters& p) {
    return {2.0 * p.spacing, std::nullopt};
}

// The share of a frequency (cycles a pixel) that a solid disc of the radius keeps: its Fourier
// transform, 1 at frequency 0.
double discResponse(double frequency, double radius) {
    const double x = 2 * std::numbers::pi * frequency * radius;
    return x < 1e-9 ? 1.0 : std::abs(2 * std::cyl_bessel_j(1.0, x) / x);
}

// The ruling of a picture that repeats over a width x height cell holding `dots`: its strongest
// frequency, the cell's dots summed at their places (each a solid disc: its area times its
// response, times its share), of the frequencies that repeat with the cell; among equally
// strong ones the lowest. The angle is that of the rows of dots across it, counter-clockwise on
// the page. Without a dot that shows, `blank`: the lattice the dots would have made.
PatternRuling strongestCellFrequency(const std::vector<CellDot>& dots, double width, double height,
                                     PatternRuling blank) {
    constexpr int kReachAcross = 12;
    constexpr int kReachDown = 24;
    constexpr double kCloseShare = 1e-9;
    double largest = 0;
    for (const CellDot& dot : dots) {
        largest += dot.radius * dot.radius;
    }
    const double close = kCloseShare * std::numbers::pi * std::max(largest, 1.0);
    double best = 0;
    double bestStrength = 0;
    PatternRuling ruling = blank;
    // One of each pair f, -f, whose strengths are equal; of equally strong ones at one
    // frequency the first, those leaning right first.
    for (int n = 0; n <= kReachDown; ++n) {
        for (int m = kReachAcross; m >= (n == 0 ? 1 : -kReachAcross); --m) {
            const double fx = m / width;
            const double fy = n / height;
            const double frequency = std::hypot(fx, fy);
            std::complex<double> sum = 0;
            for (const CellDot& dot : dots) {
                const double area = std::numbers::pi * dot.radius * dot.radius * dot.share;
                const double phase = -2 * std::numbers::pi * (fx * dot.x + fy * dot.y);
                sum += std::polar(area * discResponse(frequency, dot.radius), phase);
            }
            const double strength = std::abs(sum);
            const bool stronger = strength > bestStrength + close;
            const bool asStrongButLower =
                std::abs(strength - bestStrength) <= close && frequency < best - 1e-12;
            if (stronger || asStrongButLower) {
                best = frequency;
                bestStrength = strength;
                // The rows run at right angles to the frequency; y of the page is upward.
                const double across = std::atan2(-fy, fx) * 180 / std::numbers::pi + 90;
                ruling = {1 / frequency, across > 90 ? across - 180 : across};
            }
        }
    }
    return ruling;
}

// Hex's picture repeats over a cell of 2 x spacing columns by one pass of rows: at spacing 40
// with dots of one size a triangular lattice, rows 34.6 pixels apart at 0 degrees; with Size2's
// dots much the larger their rows, 69.3 pixels apart.
PatternRuling hexRuling(const PatternParameters& p) {
    return strongestCellFrequency(hexPassDots(p), 2.0 * p.spacing,
                                  static_cast<double>(hexPassHeight(p.spacing)), latticeRuling(p));
}

// Square's picture repeats every spacing: with small dots its main and shifted lattices make
// one at 45 degrees, spacing / sqrt(2) apart; dots of more than about half the spacing across
// set their shifted lattice off its centre enough that the main one's rows, every spacing,
// are the stronger.
PatternRuling squareRuling(const PatternParameters& p) {
    const auto side = static_cast<double>(p.spacing);
    return strongestCellFrequency(squareCellDots(p), side, side,
                                  {side / std::numbers::sqrt2, 45.0});
}

constexpr std::array kSimpleReads{Size1, Spacing, Random};
constexpr std::array kHexReads{Size1, Size2, Spacing};
constexpr std::array kAllReads{Size1, Size2, Spacing, Random};
constexpr std::array kCircleReads{Spacing, Random};

constexpr std::array kPatterns{
    PatternEntry{.action = "simple",
                 .caption = "Simple",
                 .reads = kSimpleReads,
                 .reseeds = true,
                 .draw = drawSimple,
                 .repeat = latticeRepeat,
                 .ruling = latticeRuling},
    PatternEntry{.action = "hex",
                 .caption = "Hex",
                 .reads = kHexReads,
                 .reseeds = false,
                 .draw = drawHex,
                 .repeat = hexRepeat,
                 .ruling = hexRuling},
    PatternEntry{.action = "square",
                 .caption = "Square",
                 .reads = kAllReads,
                 .reseeds = true,
                 .draw = drawSquare,
                 .repeat = latticeRepeat,
                 .ruling = squareRuling},
    PatternEntry{.action = "slit",
                 .caption = "Slit",
                 .reads = kAllReads,
                 .reseeds = true,
                 .draw = drawSlit,
                 .repeat = latticeRepeat,
                 .ruling = latticeRuling},
    PatternEntry{.action = "circle",
                 .caption = "Circle",
                 .reads = kCircleReads,
                 .reseeds = true,
                 .draw = drawCircle,
                 .repeat = circleRepeat,
                 .ruling = circleRuling},
};

}  // namespace

bool PatternEntry::readsParameter(PatternParameter parameter) const {
    return std::find(reads.begin(), reads.end(), parameter) != reads.end();
}

std::span<const PatternEntry> patternRegistry() {
    return kPatterns;
}

const PatternEntry* findPattern(std::string_view action) {
    const auto* found =
        std::find_if(kPatterns.begin(), kPatterns.end(),
                     [action](const PatternEntry& e) { return e.action == action; });
    return found == kPatterns.end() ? nullptr : found;
}

const PatternEntry& patternNamed(std::string_view action) {
    if (const PatternEntry* entry = findPattern(action)) {
        return *entry;
    }
    throw std::out_of_range("no pattern named '" + std::string(action) + "'");
}

}  // namespace halvo
