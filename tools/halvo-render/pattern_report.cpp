#include "pattern_report.h"

#include "halvo/io/tone_sheet_label.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "halvo/patterns/generators.h"

namespace halvo::render {
namespace {

constexpr double kCmPerInch = 2.54;

QString tenths(double value) {
    return io::oneDecimal(value);
}

// The share of a frequency (cycles a pixel) that a solid disc of the radius keeps: its Fourier
// transform, 1 at frequency 0.
double discResponse(double frequency, double radius) {
    const double x = 2 * std::numbers::pi * frequency * radius;
    return x < 1e-9 ? 1.0 : std::abs(2 * std::cyl_bessel_j(1.0, x) / x);
}

// Hex's picture repeats over a cell of 2 x spacing columns by one pass of rows. Its ruling is
// its strongest frequency: the cell's dots summed at their places (each a solid disc: its area
// times its response), of the frequencies that repeat with the cell; among equally strong ones
// the lowest. The angle is that of the rows of dots across it, counter-clockwise on the page.
PatternRuling hexRuling(const PatternParameters& p) {
    constexpr int kReachAcross = 12;
    constexpr int kReachDown = 24;
    constexpr double kCloseShare = 1e-9;
    const std::vector<HexDot> dots = hexPassDots(p);
    const double width = 2.0 * p.spacing;
    const auto height = static_cast<double>(hexPassHeight(p.spacing));
    double largest = 0;
    for (const HexDot& dot : dots) {
        largest += dot.radius * dot.radius;
    }
    const double close = kCloseShare * std::numbers::pi * std::max(largest, 1.0);
    double best = 0;
    double bestStrength = 0;
    PatternRuling ruling{static_cast<double>(p.spacing), 0.0};
    // One of each pair f, -f, whose strengths are equal; of equally strong ones at one
    // frequency the first, those leaning right first.
    for (int n = 0; n <= kReachDown; ++n) {
        for (int m = kReachAcross; m >= (n == 0 ? 1 : -kReachAcross); --m) {
            const double fx = m / width;
            const double fy = n / height;
            const double frequency = std::hypot(fx, fy);
            std::complex<double> sum = 0;
            for (const HexDot& dot : dots) {
                const double area = std::numbers::pi * dot.radius * dot.radius;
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

}  // namespace

PatternRuling rulingOf(std::string_view pattern, const PatternParameters& p) {
    const auto s = static_cast<double>(p.spacing);
    if (pattern == "square") {
        return {s / std::numbers::sqrt2, 45.0};
    }
    if (pattern == "circle") {
        return {2 * s, std::nullopt};
    }
    if (pattern == "hex") {
        return hexRuling(p);
    }
    return {s, 0.0};
}

QString toneLabel(const Picture& picture, std::optional<std::int32_t> dpi,
                  std::optional<PatternRuling> ruling) {
    const auto& pixels = picture.pixels();
    const auto black = static_cast<std::int64_t>(std::count(pixels.begin(), pixels.end(), kBlack));
    const auto total = std::max<std::int64_t>(static_cast<std::int64_t>(pixels.size()), 1);
    QString label =
        QStringLiteral("tone: %1 %")
            .arg(tenths(100.0 * static_cast<double>(black) / static_cast<double>(total)));
    if (dpi && ruling) {
        const double lpi = *dpi / ruling->linePixels;
        const QString angle = ruling->angleDegrees
                                  ? QStringLiteral("%1 degrees").arg(tenths(*ruling->angleDegrees))
                                  : QStringLiteral("in rings");
        label += QStringLiteral(" at %1 lpi (%2 lines/cm), %3, %4 dpi")
                     .arg(tenths(lpi), tenths(lpi / kCmPerInch), angle)
                     .arg(*dpi);
    }
    return label;
}

}  // namespace halvo::render
