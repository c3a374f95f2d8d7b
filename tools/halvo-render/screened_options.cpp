/*
 * Declares and reads the command-line options of the gradation and halftone actions, and answers
 * which kinds of screened action a run holds. The checks look at options.actions, so the actions
 * must be filled in before readScreenedOptions runs. Reading stops at the first problem and
 * returns it, leaving whatever was already stored in options.
 */
#include "screened_options.h"

#include <algorithm>
#include <variant>

#include "art_options.h"
#include "decimal_options.h"
#include "print_options.h"

namespace halvo::render {
namespace {

const QString kDirection = QStringLiteral("direction");
const QString kRadial = QStringLiteral("radial");
const QString kArt = QStringLiteral("art");
const QString kScreen = QStringLiteral("screen");

QString latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// --screen into the halftone's method; with diffusion, no option of the screen unless another
// action draws it.
std::optional<UsageError> readMethod(const QCommandLineParser& parser, RenderOptions& options) {
    // The method has to be stored first, because drawsScreen below decides by
    // options.halftone.method.
    if (auto error = readNamed(parser, kScreen, halftoneMethodNamed, halftoneMethodNames(),
                               options.halftone.method)) {
        return error;
    }
    // Past this test the run has a halftone and each of its screened actions is a halftone by
    // diffusion. A tone in the same run makes drawsScreen true, so --lpi is accepted beside a
    // diffusion halftone there but refused when the halftone stands alone.
    if (drawsScreen(options) || !holdsScreened(options, ScreenedKind::Halftone)) {
        return std::nullopt;
    }
    // The refusal names the first option set in this list's order, not in the order typed: with
    // --angle and --lpi both given, it names --lpi.
    for (const char* screenOption : {"shape", "lpi", "lpcm", "angle", "snap", "grain"}) {
        if (parser.isSet(QString::fromLatin1(screenOption))) {
            return UsageError{
                QStringLiteral("--%1: halftone --screen diffusion draws no screen to set")
                    .arg(QString::fromLatin1(screenOption))};
        }
    }
    return std::nullopt;
}

}  // namespace

bool drawsScreen(const RenderOptions& options) {
    return holdsScreened(options, ScreenedKind::Tone) ||
           holdsScreened(options, ScreenedKind::Gradation) ||
           (holdsScreened(options, ScreenedKind::Halftone) &&
            options.halftone.method != HalftoneMethod::Diffusion);
}

// The names come from the kHalftoneMethods table, which serves both the help text and the reading
// of --screen, so a new entry shows up in both. The help gives the table's first entry as the
// default, so the order of entries matters.
QStringList halftoneMethodNames() {
    QStringList names;
    for (const HalftoneMethodEntry& entry : kHalftoneMethods) {
        names << latin1(entry.name);
    }
    return names;
}

bool holdsScreened(const RenderOptions& options, ScreenedKind kind) {
    // Actions of other types give a null pointer here and are passed over; a run with no actions
    // gives false.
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
    options.emplace_back(
        kScreen,
        QStringLiteral("%1: how the art becomes black pixels, one of %2 (default %3): threshold "
                       "draws it through the tone's screen (the --shape's dots or sand); "
                       "diffusion spreads each pixel's error to its neighbours (serpentine, "
                       "Ostromoukhov's coefficients, a modulated threshold), no screen, the "
                       "faithful choice for photographs.")
            .arg(actionNamesOf(kHalftoneUse), halftoneMethodNames().join(QStringLiteral(", ")),
                 latin1(kHalftoneMethods.front().name)),
        QStringLiteral("S"));
    addDecimalOptions(options, kHalftoneUse);
    addArtOptions(options);
}

std::optional<UsageError> readScreenedOptions(const QCommandLineParser& parser,
                                              RenderOptions& options) {
    if (parser.isSet(kDirection) && parser.isSet(kRadial)) {
        return UsageError{
            QStringLiteral("--direction and --radial both set the gradation's course: give one")};
    }
    // Assigned even when the option is absent, so radial is false unless --radial was given.
    options.gradation.radial = parser.isSet(kRadial);
    if (parser.isSet(kArt)) {
        options.art = parser.value(kArt);
    }
    // This comes after --art is stored, since it tests the stored value. An --art without a
    // halftone passes here, and loadArt then leaves it unread.
    if (holdsScreened(options, ScreenedKind::Halftone) && !options.art) {
        return UsageError{QStringLiteral("halftone: no --art picture given to follow")};
    }
    if (auto problem = readMethod(parser, options)) {
        return problem;
    }
    return readArtOptions(parser, options);
}

}  // namespace halvo::render
