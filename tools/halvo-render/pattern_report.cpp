/*
 * Writes the one-line tone label from the share of black pixels, and adds the ruling only when
 * both the dpi and the line distance in pixels are there to work it out.
 */
#include "pattern_report.h"

#include "halvo/io/tone_sheet_label.h"

#include <algorithm>

namespace halvo::render {
namespace {

constexpr double kCmPerInch = 2.54;

QString tenths(double value) {
    return io::oneDecimal(value);
}

// "tone: 15.2 %" for a black share of percent.
QString shareLabel(double percent) {
    return QStringLiteral("tone: %1 %").arg(tenths(percent));
}

}  // namespace

QString toneLabel(const Picture& picture, std::optional<std::int32_t> dpi,
                  std::optional<PatternRuling> ruling) {
    const auto& pixels = picture.pixels();
    const auto black = static_cast<std::int64_t>(std::count(pixels.begin(), pixels.end(), kBlack));
    // At least 1, so an empty picture gives 0.0 % and not a division by zero.
    const auto total = std::max<std::int64_t>(static_cast<std::int64_t>(pixels.size()), 1);
    QString label = shareLabel(100.0 * static_cast<double>(black) / static_cast<double>(total));
    if (dpi && ruling) {
        const double lpi = *dpi / ruling->linePixels;
        const QString angle = ruling->angleDegrees
                                  ? QStringLiteral("%1 degrees").arg(tenths(*ruling->angleDegrees))
                                  : QStringLiteral("in rings");
        // The first arg fills %1 to %3 at once, which leaves %4 for the dpi.
        label += QStringLiteral(" at %1 lpi (%2 lines/cm), %3, %4 dpi")
                     .arg(tenths(lpi), tenths(lpi / kCmPerInch), angle)
                     .arg(*dpi);
    }
    return label;
}

QString toneLabel(const BitPicture& sheet) {
    return shareLabel(blackPercent(sheet));
}

}  // namespace halvo::render
