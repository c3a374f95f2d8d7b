#include "tone_report.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace halvo::render {
namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kCmPerInch = 2.54;

// value to one decimal, rounded half up: "12.3".
QString tenths(double value) {
    return QString::number(std::floor(value * 10 + 0.5) / 10, 'f', 1);
}

}  // namespace

PatternRuling rulingOf(Action pattern, const PatternParameters& p) {
    const auto s = static_cast<double>(p.spacing);
    switch (pattern) {
        case Action::Square:
            return {s / std::numbers::sqrt2, 45.0};
        case Action::Circle:
            return {2 * s, std::nullopt};
        default:
            return {s, 0.0};
    }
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

QString toneSheetLabel(const ToneScreen& screen, const BitPicture& sheet) {
    const ToneRequest& asked = screen.request();
    const double mmPerPixel = kMmPerInch / asked.dpi;
    return QStringLiteral(
               "tone: %1 % measured, %2 % asked, %3 lpi at %4 degrees (%5 lpi, %6 "
               "degrees asked), %7 levels, %8 dpi, %9 x %10 px (%11 x %12 mm)")
        .arg(tenths(blackPercent(sheet)), tenths(asked.valuePercent), tenths(screen.achievedLpi()),
             tenths(screen.achievedAngleDegrees()), tenths(asked.lpi), tenths(asked.angleDegrees))
        .arg(screen.levels())
        .arg(asked.dpi)
        .arg(sheet.width())
        .arg(sheet.height())
        .arg(tenths(sheet.width() * mmPerPixel), tenths(sheet.height() * mmPerPixel));
}

}  // namespace halvo::render
