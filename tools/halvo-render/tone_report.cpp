#include "tone_report.h"

#include "halvo/io/tone_report.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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

// Hex draws rows about 0.866 x spacing apart, every other one moved 20 pixels along: a rectangular
// cell of spacing x two rows holding two dots. Its ruling is its strongest frequency: the
// cell's two dots summed (its structure factor) times the response of a Size1 dot; the angle
// is that of the rows of dots across that frequency, counter-clockwise on the page.
PatternRuling hexRuling(std::int32_t spacing, std::int32_t radius) {
    constexpr double kRowFactor = 1.732;
    constexpr std::int32_t kHalfRowsPerPass = 8;
    constexpr std::int32_t kRowShift = 20;
    constexpr int kReach = 6;
    const auto s = static_cast<double>(spacing);
    // The rows' y are truncated to whole pixels; a pass of eight rows repeats exactly.
    const double rows = std::trunc(kHalfRowsPerPass * s * kRowFactor * 0.5) / kHalfRowsPerPass;
    const double shift = kRowShift % spacing;
    double best = 0;
    double bestStrength = 0;
    PatternRuling ruling{s, 0.0};
    for (int n = 0; n <= kReach; ++n) {
        for (int m = -kReach; m <= kReach; ++m) {
            const double fx = m / s;
            const double fy = n / (2 * rows);
            const double frequency = std::hypot(fx, fy);
            const double phase = 2 * std::numbers::pi * (m * shift / s + n / 2.0);
            const double strength =
                std::hypot(1 + std::cos(phase), std::sin(phase)) * discResponse(frequency, radius);
            if (frequency == 0) {
                continue;
            }
            const bool stronger = strength > bestStrength + 1e-9;
            const bool asStrongButLower =
                std::abs(strength - bestStrength) <= 1e-9 && frequency < best - 1e-12;
            if (stronger || asStrongButLower) {
                best = frequency;
                bestStrength = strength;
                // The rows run at right angles to the frequency; y of the page is upward.
                const double across = std::atan2(fy, fx) * 180 / std::numbers::pi - 90;
                ruling = {1 / frequency, across <= -90 ? across + 180 : across};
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
        return hexRuling(p.spacing, p.size1);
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
