/*
 * Declares the sheet, tone and tile options and turns their values into a sheet size and a
 * finished screen in RenderOptions. readPrintOptions drives the reading: it settles the dpi first,
 * because the sheet and the screen are both measured with it, then reads the sheet and the decimal
 * settings, and builds a screen only for a run with a screened action. readTone then chooses
 * between dots and sand. Each reader returns an error or nullopt, and the first error ends the
 * reading. The name lists serve the help texts and the refusals alike.
 */
#include "print_options.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <variant>

#include "decimal_options.h"
#include "halvo/io/frame_export.h"

namespace halvo::render {
namespace {

const QString kSheet = QStringLiteral("sheet");
const QString kLpi = QStringLiteral("lpi");
const QString kLpcm = QStringLiteral("lpcm");
const QString kShape = QStringLiteral("shape");
const QString kAngle = QStringLiteral("angle");
const QString kGrain = QStringLiteral("grain");
const QString kTile = QStringLiteral("tile");
const QString kSnap = QStringLiteral("snap");

constexpr double kCmPerInch = 2.54;
// The --lpi limits divided by 2.54, so both options admit the same rulings; 60 lines per inch is
// about 23.6 per centimetre.
constexpr DecimalSetting kLpcmSetting{kLpiSetting.minimum / kCmPerInch,
                                      kLpiSetting.maximum / kCmPerInch,
                                      kLpiSetting.start / kCmPerInch};

// The length is passed along because a string_view need not end in a null character.
QString latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The ruling from --lpi, or --lpcm in lines per centimetre; one of the two at most.
std::optional<UsageError> readRuling(const QCommandLineParser& parser, ToneRequest& request) {
    if (parser.isSet(kLpi) && parser.isSet(kLpcm)) {
        return UsageError{QStringLiteral("--lpi and --lpcm both give the ruling: give one")};
    }
    double lpcm = 0;
    if (auto error = readDecimal(parser, kLpcm, kLpcmSetting, lpcm)) {
        return error;
    }
    if (parser.isSet(kLpcm)) {
        // Dividing a limit by 2.54 and multiplying it back can round slightly past it, so the
        // result is clamped. Inside the limits it is plain conversion: 24 lines per centimetre
        // times 2.54 is 60.96 per inch. This replaces the lpi that the decimal options left in the
        // request.
        request.lpi = std::clamp(lpcm * kCmPerInch, kLpiSetting.minimum, kLpiSetting.maximum);
    }
    return std::nullopt;
}

// The sand screen of --seed (0 without it), --grain and --value. Refuses the dot screen's
// options, which sand has no use for.
std::optional<UsageError> readSand(const QCommandLineParser& parser, RenderOptions& options) {
    // Refusing here, rather than ignoring, tells the user that a ruling, angle or snap would not
    // change the sand.
    for (const QString& dotOption : {kLpi, kLpcm, kAngle, kSnap}) {
        if (parser.isSet(dotOption)) {
            return UsageError{QStringLiteral("--%1: --shape %2 has no ruling, angle or snap")
                                  .arg(dotOption, latin1(kSandShapeName))};
        }
    }
    // The cast wraps a negative seed modulo 2^64, so --seed -1 becomes 18446744073709551615. The
    // grain, value and dpi must already be in options.
    const SandRequest request{static_cast<std::uint64_t>(options.seed.value_or(0)),
                              options.sandGrain, options.toneRequest.valuePercent,
                              static_cast<double>(*options.dpi)};
    const Outcome<SandScreen> screen = SandScreen::make(request);
    if (!screen) {
        return UsageError{QStringLiteral("tone: %1").arg(QString::fromStdString(screen.error()))};
    }
    options.tone = screen.value();
    return std::nullopt;
}

// The tone's request from its options, at the run's dpi, made into its screen: dots, or sand
// for --shape sand. Refuses --grain on dots.
std::optional<UsageError> readTone(const QCommandLineParser& parser, RenderOptions& options) {
    ToneRequest& request = options.toneRequest;
    // Dereferenced unchecked: readPrintOptions gives a screened run its default dpi before coming
    // here.
    request.dpi = *options.dpi;
    // Starts from the request's own shape, so a run without --shape keeps its spot and goes on to
    // the dot screen.
    ScreenShapeEntry shape{request.shape, {}, {}};
    if (auto error = readNamed(parser, kShape, screenShapeNamed, shapeNames(), shape)) {
        return error;
    }
    // An entry without a spot is the sand. It leaves before the ruling and snap are read, since
    // readSand refuses those options.
    if (!shape.spot) {
        return readSand(parser, options);
    }
    if (parser.isSet(kGrain)) {
        return UsageError{
            QStringLiteral("--grain: only --shape %1 has a grain").arg(latin1(kSandShapeName))};
    }
    request.shape = *shape.spot;
    if (auto error = readRuling(parser, request)) {
        return error;
    }
    if (auto error = readNamed(parser, kSnap, toneSnapNamed, snapNames(), request.snap)) {
        return error;
    }
    // The request is complete only now, with dpi, shape, ruling and snap in place; make() has the
    // last word on whether they fit together.
    const Outcome<ToneScreen> screen = ToneScreen::make(request);
    if (!screen) {
        return UsageError{QStringLiteral("tone: %1").arg(QString::fromStdString(screen.error()))};
    }
    options.tone = screen.value();
    return std::nullopt;
}

// Leaves options.sheet untouched without --sheet. Lengths in mm or inches depend on the dpi, so
// this runs after the dpi is settled: 8.5x11in at 600 dpi is 5100 x 6600 pixels.
std::optional<UsageError> readSheet(const QCommandLineParser& parser, RenderOptions& options) {
    if (!parser.isSet(kSheet)) {
        return std::nullopt;
    }
    const auto dpi = static_cast<double>(options.dpi.value_or(io::kDefaultDpi));
    const Outcome<SheetSize> size = parseSheetSize(parser.value(kSheet).toStdString(), dpi);
    if (!size) {
        return UsageError{QStringLiteral("--sheet: %1").arg(QString::fromStdString(size.error()))};
    }
    options.sheet = size.value();
    return std::nullopt;
}

// The papers' names, portrait only: "a3, a4, ...".
QString paperNames() {
    QStringList names;
    for (const Paper& paper : kPapers) {
        names << latin1(paper.name);
    }
    return names.join(QStringLiteral(", "));
}

}  // namespace

QStringList shapeNames() {
    QStringList names;
    for (const ScreenShapeEntry& entry : kScreenShapes) {
        names << latin1(entry.name);
    }
    return names;
}

// Lists the portrait names first, then the same papers again with the landscape suffix, so each
// paper gives two entries.
QStringList sheetNames() {
    QStringList names;
    for (const Paper& paper : kPapers) {
        names << latin1(paper.name);
    }
    for (const Paper& paper : kPapers) {
        names << latin1(paper.name) + latin1(kLandscapeSuffix);
    }
    return names;
}

QStringList snapNames() {
    QStringList names;
    for (const ToneSnap snap : kToneSnaps) {
        names << latin1(toneSnapName(snap));
    }
    return names;
}

void addPrintOptions(QList<QCommandLineOption>& options) {
    // The first arg() call fills %1 and %2 together; the second then fills the lowest marker left,
    // %3, with the pixel limit.
    options.emplace_back(
        kSheet,
        QStringLiteral("Frame2's size for the run, at --dpi: a paper (%1, in any case; b4 and b5 "
                       "of the JIS B series; add %2 to turn it) or WxH in mm, in or px "
                       "(257x364mm, 8.5x11in, 6000x8000px). Default 1600 x 1600 px; at most %3 "
                       "pixels.")
            .arg(paperNames(), latin1(kLandscapeSuffix))
            .arg(kMaxSheetPixels),
        QStringLiteral("SIZE"));
    addDecimalOptions(options, kToneUse);
    options.emplace_back(kLpcm,
                         QStringLiteral("%1: the ruling in lines per centimetre instead of --lpi.")
                             .arg(actionNamesOf(kScreenUse)),
                         QStringLiteral("L"));
    options.emplace_back(
        kShape,
        QStringLiteral("%1: the dots' shape, %2, in any case (default %3); %4 is a stochastic "
                       "screen of fine grain (--grain, --seed), exact in every tile, without "
                       "ruling, angle or snap.")
            .arg(actionNamesOf(kScreenUse), shapeNames().join(QStringLiteral(", ")),
                 latin1(spotShapeName(ToneRequest{}.shape)), latin1(kSandShapeName)),
        QStringLiteral("S"));
    options.emplace_back(
        kSnap,
        QStringLiteral("%1: how the cells meet the pixel grid, one of %2 "
                       "(default %3): exact keeps the ruling and angle asked, its dots "
                       "balanced to within a pixel; identical rounds one cell to whole pixels, "
                       "every dot alike at that cell's ruling and angle.")
            .arg(actionNamesOf(kScreenUse), snapNames().join(QStringLiteral(", ")),
                 latin1(toneSnapName(ToneRequest{}.snap))),
        QStringLiteral("S"));
    options.emplace_back(
        kTile, QStringLiteral("Write one period of Frame2's pattern in place of the whole "
                              "frame: a tile that repeats without a seam (sand: its array's "
                              "side times the grain). For tone, and "
                              "for patterns that repeat (Random 0 or 1; not circle)."));
}

std::optional<UsageError> readPrintOptions(const QCommandLineParser& parser,
                                           RenderOptions& options) {
    options.tile = parser.isSet(kTile);
    const bool screened = usesOf(options.actions).meets(kScreenUse);
    // An explicit --dpi stays. Otherwise screened actions and effect lines take the tone default,
    // while other runs leave dpi empty and readSheet falls back to io::kDefaultDpi.
    if ((screened || usesOf(options.actions).meets(kEffectUse)) && !options.dpi) {
        options.dpi = kToneDefaultDpi;
    }
    if (auto error = readSheet(parser, options)) {
        return error;
    }
    // Comes before readTone, which takes the value and the ruling from the request that these
    // options fill.
    if (auto error = readDecimalOptions(parser, options)) {
        return error;
    }
    // Without a screened action no screen is made and options.tone stays unset. readTone does not
    // look at --shape or --snap then; unusedOptionWarnings reports them instead.
    if (screened) {
        return readTone(parser, options);
    }
    return std::nullopt;
}

}  // namespace halvo::render
