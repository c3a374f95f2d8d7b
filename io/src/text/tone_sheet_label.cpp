#include "halvo/io/tone_sheet_label.h"

#include <QCoreApplication>

#include <cmath>

namespace halvo::io {
namespace {

constexpr double kMmPerInch = 25.4;

}  // namespace

QString oneDecimal(double value) {
    return QString::number(std::floor(value * 10 + 0.5) / 10, 'f', 1);
}

QString toneSheetLabel(const ToneScreen& screen, const BitPicture& sheet,
                       std::optional<double> askedPercent) {
    const ToneRequest& asked = screen.request();
    const double mmPerPixel = kMmPerInch / asked.dpi;
    return QCoreApplication::translate(
               "halvo::io::ToneReport",
               "tone: %1 % measured, %2 % asked, %3 lpi at %4 degrees (%5 lpi, %6 "
               "degrees asked), %7 levels, %8 dpi, %9 x %10 px (%11 x %12 mm), evenness %13 "
               "points")
        .arg(oneDecimal(blackPercent(sheet)), oneDecimal(askedPercent.value_or(asked.valuePercent)),
             oneDecimal(screen.achievedLpi()), oneDecimal(screen.achievedAngleDegrees()),
             oneDecimal(asked.lpi), oneDecimal(asked.angleDegrees))
        .arg(screen.levels())
        .arg(asked.dpi)
        .arg(sheet.width())
        .arg(sheet.height())
        .arg(oneDecimal(sheet.width() * mmPerPixel), oneDecimal(sheet.height() * mmPerPixel),
             oneDecimal(toneEvenness(screen, askedPercent)));
}

}  // namespace halvo::io
