/*
 * Words the translated reports about a drawn tone sheet. The two label functions measure the black
 * in the finished picture and set it beside what was asked, for a ruled screen and for a sand
 * screen. They draw nothing and change nothing: figures come from the screen, its request and the
 * picture.
 */
#include "halvo/io/tone_sheet_label.h"

#include <QCoreApplication>

#include <cmath>

namespace halvo::io {
namespace {

// Divided by the dpi it gives the size of a pixel: at 600 dpi about 0.0423 mm.
constexpr double kMmPerInch = 25.4;

}  // namespace

// Halves go up: 12.25 becomes floor(123.0) / 10, shown as 12.3, and -0.25 becomes -0.2.
QString oneDecimal(double value) {
    return QString::number(std::floor(value * 10 + 0.5) / 10, 'f', 1);
}

// askedPercent, if given, replaces the request's own value both in the text and in the evenness.
QString toneSheetLabel(const ToneScreen& screen, const BitPicture& sheet,
                       std::optional<double> askedPercent) {
    const ToneRequest& asked = screen.request();
    const double mmPerPixel = kMmPerInch / asked.dpi;
    // A screen without wave cycles leaves this empty, so it can be appended below in either case.
    const QString wave =
        screen.waveCycles() > 0
            ? QCoreApplication::translate("halvo::io::ToneReport",
                                          ", wave %1 mm long (%2 mm asked), %3 mm high")
                  .arg(QString::number(screen.achievedWaveLengthMm(), 'f', 3),
                       QString::number(asked.waveLengthMm), QString::number(asked.waveHeightMm))
            : QString();
    // arg fills the lowest numbers still open, so the order of the calls must follow %1 to %13,
    // whatever order a translation puts them in.
    return QCoreApplication::translate(
               "halvo::io::ToneReport",
               "tone: %1 % measured, %2 % asked, %3 lpi at %4 degrees (%5 lpi, %6 "
               "degrees asked), %7 levels, %8 dpi, %9 x %10 px (%11 x %12 mm), evenness %13 "
               "points")
               .arg(oneDecimal(blackPercent(sheet)),
                    oneDecimal(askedPercent.value_or(asked.valuePercent)),
                    oneDecimal(screen.achievedLpi()), oneDecimal(screen.achievedAngleDegrees()),
                    oneDecimal(asked.lpi), oneDecimal(asked.angleDegrees))
               .arg(screen.levels())
               .arg(asked.dpi)
               .arg(sheet.width())
               .arg(sheet.height())
               .arg(oneDecimal(sheet.width() * mmPerPixel), oneDecimal(sheet.height() * mmPerPixel),
                    oneDecimal(toneEvenness(screen, askedPercent))) +
           wave;
}

// An empty result means there is nothing to note. The width given is dpi divided by lpi: 600 dpi
// at 150 lpi makes cells 4.0 pixels wide.
std::optional<QString> fewLevelsNote(const ToneScreen& screen) {
    if (!screen.hasFewLevels()) {
        return std::nullopt;
    }
    const ToneRequest& asked = screen.request();
    return QCoreApplication::translate("halvo::io::ToneReport",
                                       "%1 lpi at %2 dpi gives cells %3 pixels wide, under %4, so "
                                       "each cell has few levels of grey")
        .arg(asked.lpi)
        .arg(asked.dpi)
        .arg(asked.dpi / asked.lpi, 0, 'f', 1)
        .arg(kFewLevelsCellPixels);
}

QString sandSheetLabel(const SandScreen& screen, const BitPicture& sheet, double dpi,
                       std::optional<double> askedPercent) {
    const SandRequest& asked = screen.request();
    const double mmPerPixel = kMmPerInch / dpi;
    // %5 stands twice in the text and is filled by one arg, as the array is square.
    QString label =
        QCoreApplication::translate("halvo::io::ToneReport",
                                    "tone: %1 % measured, %2 % asked, sand of seed %3, grain %4 "
                                    "px, a %5 x %5 array tiling every %6 px, %7 dpi, %8 x %9 px "
                                    "(%10 x %11 mm)")
            .arg(oneDecimal(blackPercent(sheet)),
                 oneDecimal(askedPercent.value_or(asked.valuePercent)))
            .arg(asked.seed)
            .arg(asked.grain)
            .arg(screen.array().side())
            .arg(screen.tileSide())
            .arg(dpi)
            .arg(sheet.width())
            .arg(sheet.height())
            .arg(oneDecimal(sheet.width() * mmPerPixel), oneDecimal(sheet.height() * mmPerPixel));
    // The exact count belongs to the screen's own value, so it is left out when another percentage
    // was asked.
    if (!askedPercent) {
        // Four decimals keep small steps visible: 1 black cell of 16384 is 0.0061 %.
        const std::int64_t black = screen.blackCells();
        const std::int64_t cells = screen.array().cells();
        label +=
            QCoreApplication::translate("halvo::io::ToneReport",
                                        ", exactly %1 of %2 cells black in each tile (%3 %)")
                .arg(black)
                .arg(cells)
                .arg(100.0 * static_cast<double>(black) / static_cast<double>(cells), 0, 'f', 4);
    }
    return label;
}

}  // namespace halvo::io
