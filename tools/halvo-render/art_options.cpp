/*
 * Defines, describes and reads the four options that place a halftone's art on its sheet and set
 * its grey levels. Each name is one constant shared by the help entry, the list of actions using
 * it and the reading code, so the three cannot drift apart in spelling. Reading goes placement,
 * offset, scale, levels and stops at the first error, which it returns. Accepted values are
 * written straight into the options passed in, so an absent option keeps the value already there.
 * How a number may be spelled is decided by typedNumber and readDecimal, not here.
 */
#include "art_options.h"

#include <array>
#include <variant>

#include "decimal_options.h"
#include "halvo/patterns/screened_sheet.h"
#include "halvo/patterns/tone_settings.h"

namespace halvo::render {
namespace {

const QString kArtFit = QStringLiteral("art-fit");
const QString kArtOffset = QStringLiteral("art-offset");
const QString kArtScale = QStringLiteral("art-scale");
const QString kLevels = QStringLiteral("levels");

// Used by both the help texts and the range errors, so that they quote the same bounds.
QString rangeOf(const DecimalSetting& setting) {
    return QStringLiteral("%1 to %2").arg(setting.minimum).arg(setting.maximum);
}

// The numbers of a comma-separated option value, each within its setting; or why not.
template <std::size_t N>
std::optional<UsageError> readNumbers(const QCommandLineParser& parser, const QString& option,
                                      const QString& form,
                                      const std::array<DecimalSetting, N>& settings,
                                      const std::array<double*, N>& targets) {
    if (!parser.isSet(option)) {
        return std::nullopt;
    }
    const QString text = parser.value(option);
    // Empty parts are kept: "1,,2" counts as three parts and its middle one is refused below as
    // not a number, while "5" for a pair is one part and fails the count here.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != static_cast<qsizetype>(N)) {
        return UsageError{QStringLiteral("--%1: '%2': give %3").arg(option, text, form)};
    }
    // Part, setting and target belong together by position. Targets are filled as the loop goes:
    // for "3,x", with 3 in range, the 3 is already stored when x is refused, so the options may be
    // partly updated after an error.
    for (std::size_t n = 0; n < N; ++n) {
        const QString& part = parts[static_cast<qsizetype>(n)];
        // Trimming lets "10, 20" through, since the number reader itself accepts no surrounding
        // spaces.
        const std::variant<double, UsageError> number = typedNumber(option, part.trimmed());
        if (const auto* error = std::get_if<UsageError>(&number)) {
            return *error;
        }
        const double value = std::get<double>(number);
        if (!settings[n].contains(value)) {
            return UsageError{QStringLiteral("--%1: %2 is out of range (%3)")
                                  .arg(option, part.trimmed(), rangeOf(settings[n]))};
        }
        *targets[n] = value;
    }
    return std::nullopt;
}

// The name is matched as typed, without trimming, and place.fit changes only once the name is
// known.
std::optional<UsageError> readFit(const QCommandLineParser& parser, ArtPlacement& place) {
    if (!parser.isSet(kArtFit)) {
        return std::nullopt;
    }
    const QString name = parser.value(kArtFit);
    const std::optional<ArtFit> fit = artFitNamed(name.toStdString());
    if (!fit) {
        return UsageError{QStringLiteral("--art-fit: unknown placement '%1' (choose from %2)")
                              .arg(name, artFitNames().join(QStringLiteral(", ")))};
    }
    place.fit = *fit;
    return std::nullopt;
}

}  // namespace

QStringList artFitNames() {
    QStringList names;
    for (const ArtFitEntry& entry : kArtFits) {
        // The length is passed with the pointer, so nothing relies on a terminating null after the
        // name.
        names << QString::fromLatin1(entry.name.data(), static_cast<qsizetype>(entry.name.size()));
    }
    return names;
}

void addArtOptions(QList<QCommandLineOption>& options) {
    const QString uses = actionNamesOf(kHalftoneUse);
    // The help calls the first placement of the engine's table the default, which holds only while
    // ArtPlacement starts out with that same entry.
    options.emplace_back(
        kArtFit,
        QStringLiteral("%1: how the art lies on the sheet, one of %2 (default %3): fit shows it "
                       "whole, centred, the rest white paper; fill covers the sheet, centred, "
                       "cropped; both keep its aspect ratio; stretch takes the sheet's sides.")
            .arg(uses, artFitNames().join(QStringLiteral(", ")), artFitNames().first()),
        QStringLiteral("F"));
    // The marker %3 stands twice in the text and a single arg call fills both, since X and Y share
    // one setting.
    options.emplace_back(
        kArtOffset,
        QStringLiteral("%1: the art moved from where --art-fit lays it, X to the right and Y "
                       "down, in mm at --dpi, each %2 (default %3,%3).")
            .arg(uses, rangeOf(kArtOffsetSetting))
            .arg(kArtOffsetSetting.start),
        QStringLiteral("X,Y"));
    options.emplace_back(
        kArtScale,
        QStringLiteral("%1: the art scaled about its centre by S over where --art-fit lays it, "
                       "%2 (default %3).")
            .arg(uses, rangeOf(kArtScaleSetting))
            .arg(kArtScaleSetting.start),
        QStringLiteral("S"));
    // The first arg call fills %1 to %4 in one pass; each chained call then takes the lowest
    // marker left, so the three defaults must follow in the order B, W, G.
    options.emplace_back(
        kLevels,
        QStringLiteral("%1: levels taken to the art's grey (0 black to 255 white) before it is "
                       "screened: grey at the black point B or below turns black, at the white "
                       "point W or above white, and the grey between is spread over the range "
                       "and raised to 1 / gamma G; B %2, W %3, B below W, G %4 (default "
                       "%5,%6,%7).")
            .arg(uses, rangeOf(kBlackPointSetting), rangeOf(kWhitePointSetting),
                 rangeOf(kGammaSetting))
            .arg(kBlackPointSetting.start)
            .arg(kWhitePointSetting.start)
            .arg(kGammaSetting.start),
        QStringLiteral("B,W,G"));
}

// This list is kept by hand beside addArtOptions: an option added there needs its row here too.
std::vector<std::pair<QString, ActionUses>> artOptionUses() {
    return {{kArtFit, kHalftoneUse},
            {kArtOffset, kHalftoneUse},
            {kArtScale, kHalftoneUse},
            {kLevels, kHalftoneUse}};
}

std::optional<UsageError> readArtOptions(const QCommandLineParser& parser, RenderOptions& options) {
    ArtPlacement& place = options.halftone.place;
    ArtLevels& levels = options.halftone.levels;
    if (auto error = readFit(parser, place)) {
        return error;
    }
    // The count is spelled out because it cannot be deduced from braced lists. The pointers must
    // stand in the order the user types the numbers.
    if (auto error = readNumbers<2>(parser, kArtOffset, QStringLiteral("X,Y in mm"),
                                    {kArtOffsetSetting, kArtOffsetSetting},
                                    {&place.offsetXMm, &place.offsetYMm})) {
        return error;
    }
    if (auto error = readDecimal(parser, kArtScale, kArtScaleSetting, place.scale)) {
        return error;
    }
    if (auto error = readNumbers<3>(
            parser, kLevels, QStringLiteral("B,W,G: the black point, the white point and gamma"),
            {kBlackPointSetting, kWhitePointSetting, kGammaSetting},
            {&levels.blackPoint, &levels.whitePoint, &levels.gamma})) {
        return error;
    }
    // The separate ranges say nothing about how the two points relate, so this runs once both are
    // read. Equal points, such as 128 and 128, are refused too, as no grey would lie between them
    // to spread. The test also runs without --levels, on the values already in the options.
    if (levels.blackPoint >= levels.whitePoint) {
        return UsageError{
            QStringLiteral("--levels: the black point %1 must lie below the white point %2")
                .arg(levels.blackPoint)
                .arg(levels.whitePoint)};
    }
    return std::nullopt;
}

}  // namespace halvo::render
