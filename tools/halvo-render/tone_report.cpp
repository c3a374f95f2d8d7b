#include "tone_report.h"

#include <algorithm>

namespace halvo::render {
namespace {

// numerator / denominator in tenths, rounded half up, as "12.3"; denominator above 0.
QString tenths(std::int64_t numerator, std::int64_t denominator) {
    const std::int64_t t = (20 * numerator + denominator) / (2 * denominator);
    return QStringLiteral("%1.%2").arg(t / 10).arg(t % 10);
}

}  // namespace

QString toneLabel(const Picture& picture, std::optional<std::int32_t> dpi,
                  std::optional<std::int32_t> spacing) {
    const auto& pixels = picture.pixels();
    const auto black = static_cast<std::int64_t>(std::count(pixels.begin(), pixels.end(), kBlack));
    const auto total = std::max<std::int64_t>(static_cast<std::int64_t>(pixels.size()), 1);
    QString label = QStringLiteral("tone: %1 %").arg(tenths(100 * black, total));
    if (dpi && spacing) {
        constexpr std::int64_t kHundredthsOfCmPerInch = 254;
        label += QStringLiteral(" at %1 lpi (%2 lines/cm), %3 dpi")
                     .arg(tenths(*dpi, *spacing))
                     .arg(tenths(std::int64_t{100} * *dpi, kHundredthsOfCmPerInch * *spacing))
                     .arg(*dpi);
    }
    return label;
}

}  // namespace halvo::render
