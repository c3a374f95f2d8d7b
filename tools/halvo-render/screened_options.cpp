#include "screened_options.h"

#include <algorithm>
#include <variant>

#include "art_options.h"
#include "decimal_options.h"

namespace halvo::render {
namespace {

const QString kDirection = QStringLiteral("direction");
const QString kRadial = QStringLiteral("radial");
const QString kArt = QStringLiteral("art");

}  // namespace

bool holdsScreened(const RenderOptions& options, ScreenedKind kind) {
    return std::any_of(options.actions.begin(), options.actions.end(), [&](const Action& a) {
        const auto* screened = std::get_if<ToneAction>(&a);
        return screened != nullptr && screened->kind == kind;
    });
}

void addScreenedOptions(QList<QCommandLineOption>& options) {
    addDecimalOptions(options, kGradationUse);
    options.emplace_back(kRadial, QStringLiteral("%1: run from the sheet's centre to its "
                                                 "farthest corner (no --direction).")
                                      .arg(actionNamesOf(kGradationUse)));
    options.emplace_back(
        kArt,
        QStringLiteral("%1: the picture (BMP, PNG, JPEG, GIF, PBM, PGM, PPM, "
                       "TIFF; grey, colour, palette or 1-bit, 8 or 16 bits; damaged "
                       "files refused) whose darkness the dots follow, laid on "
                       "the --sheet as --art-fit says or giving Frame2 its size.")
            .arg(actionNamesOf(kHalftoneUse)),
        QStringLiteral("FILE"));
    addDecimalOptions(options, kHalftoneUse);
    addArtOptions(options);
}

std::optional<UsageError> readScreenedOptions(const QCommandLineParser& parser,
                                              RenderOptions& options) {
    if (parser.isSet(kDirection) && parser.isSet(kRadial)) {
        return UsageError{
            QStringLiteral("--direction and --radial both set the gradation's course: give one")};
    }
    options.gradation.radial = parser.isSet(kRadial);
    if (parser.isSet(kArt)) {
        options.art = parser.value(kArt);
    }
    if (holdsScreened(options, ScreenedKind::Halftone) && !options.art) {
        return UsageError{QStringLiteral("halftone: no --art picture given to follow")};
    }
    return readArtOptions(parser, options);
}

}  // namespace halvo::render
