#include "screened_options.h"

#include <algorithm>
#include <variant>

#include "print_options.h"

namespace halvo::render {
namespace {

const QString kFrom = QStringLiteral("from");
const QString kTo = QStringLiteral("to");
const QString kDirection = QStringLiteral("direction");
const QString kRadial = QStringLiteral("radial");
const QString kArt = QStringLiteral("art");
const QString kDotGain = QStringLiteral("dot-gain");
const QString kKeepSolid = QStringLiteral("keep-solid");

constexpr DecimalRange kPercent{0, 100};
constexpr DecimalRange kDotGainPoints{0, 30};
constexpr DecimalRange kKeepSolidPercent{0, 25};

std::optional<UsageError> readGradation(const QCommandLineParser& parser,
                                        GradationRequest& gradation) {
    if (parser.isSet(kDirection) && parser.isSet(kRadial)) {
        return UsageError{
            QStringLiteral("--direction and --radial both set the gradation's course: give one")};
    }
    gradation.radial = parser.isSet(kRadial);
    if (auto error = readDecimal(parser, kFrom, kPercent, gradation.fromPercent)) {
        return error;
    }
    if (auto error = readDecimal(parser, kTo, kPercent, gradation.toPercent)) {
        return error;
    }
    return readDecimal(parser, kDirection, kTurnDegrees, gradation.directionDegrees);
}

std::optional<UsageError> readHalftone(const QCommandLineParser& parser, RenderOptions& options) {
    if (auto error =
            readDecimal(parser, kDotGain, kDotGainPoints, options.halftone.dotGainPoints)) {
        return error;
    }
    if (auto error =
            readDecimal(parser, kKeepSolid, kKeepSolidPercent, options.halftone.keepSolidPercent)) {
        return error;
    }
    if (parser.isSet(kArt)) {
        options.art = parser.value(kArt);
    }
    if (holdsScreened(options, ScreenedKind::Halftone) && !options.art) {
        return UsageError{QStringLiteral("halftone: no --art picture given to follow")};
    }
    return std::nullopt;
}

}  // namespace

bool holdsScreened(const RenderOptions& options, ScreenedKind kind) {
    return std::any_of(options.actions.begin(), options.actions.end(), [&](const Action& a) {
        const auto* screened = std::get_if<ToneAction>(&a);
        return screened != nullptr && screened->kind == kind;
    });
}

void addScreenedOptions(QCommandLineParser& parser) {
    parser.addOption({kFrom,
                      QStringLiteral("gradation: the tone value it starts from, 0 to 100 "
                                     "(default 0)."),
                      QStringLiteral("P")});
    parser.addOption({kTo,
                      QStringLiteral("gradation: the tone value it ends at, 0 to 100 (default "
                                     "100)."),
                      QStringLiteral("Q")});
    parser.addOption({kDirection,
                      QStringLiteral("gradation: the direction it runs, in degrees clockwise on "
                                     "the page, -360 to 360: 0 left to right, 90 top to bottom "
                                     "(default)."),
                      QStringLiteral("D")});
    parser.addOption({kRadial, QStringLiteral("gradation: run from the sheet's centre to its "
                                              "farthest corner (no --direction).")});
    parser.addOption({kArt,
                      QStringLiteral("halftone: the picture (BMP, PNG, JPEG, GIF, PBM, PGM, PPM, "
                                     "TIFF; grey, colour, palette or 1-bit, 8 or 16 bits; damaged "
                                     "files refused) whose darkness the dots follow, stretched "
                                     "to the --sheet or giving Frame2 its size."),
                      QStringLiteral("FILE")});
    parser.addOption({kDotGain,
                      QStringLiteral("halftone: points a print gains at 50 %, taken off the "
                                     "middle tones beforehand, 0 to 30 (default 0)."),
                      QStringLiteral("G")});
    parser.addOption({kKeepSolid,
                      QStringLiteral("halftone: art darker than 100 - T % stays solid black and "
                                     "lighter than T % white, pixel for pixel, 0 to 25 (default "
                                     "0, off)."),
                      QStringLiteral("T")});
}

std::optional<UsageError> readScreenedOptions(const QCommandLineParser& parser,
                                              RenderOptions& options) {
    if (auto error = readGradation(parser, options.gradation)) {
        return error;
    }
    return readHalftone(parser, options);
}

}  // namespace halvo::render
