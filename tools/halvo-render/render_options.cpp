#include "render_options.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <utility>

#include "halvo/io/file_names.h"
#include "halvo/io/frame_export.h"
#include "halvo/version.h"
#include "print_options.h"
#include "recipe_run.h"
#include "screened_options.h"

namespace halvo::render {
namespace {

// The transfers' action names and the tone's; the patterns' come from the registry.
constexpr std::array<std::pair<const char*, ScreenedKind>, 3> kScreenedNames{{
    {"tone", ScreenedKind::Tone},
    {"gradation", ScreenedKind::Gradation},
    {"halftone", ScreenedKind::Halftone},
}};
constexpr std::array<std::pair<const char*, Transfer>, 2> kTransferNames{{
    {"f1-to-f2", Transfer::Frame1ToFrame2},
    {"f2-to-f1", Transfer::Frame2ToFrame1},
}};

// The action a command-line word names, or nullopt.
std::optional<Action> actionNamed(const QString& word) {
    for (const PatternEntry& pattern : patternRegistry()) {
        if (word ==
            QLatin1String(pattern.action.data(), static_cast<qsizetype>(pattern.action.size()))) {
            return Action{&pattern};
        }
    }
    for (const auto& [name, transfer] : kTransferNames) {
        if (word == QLatin1String(name)) {
            return Action{transfer};
        }
    }
    for (const auto& [name, kind] : kScreenedNames) {
        if (word == QLatin1String(name)) {
            return Action{ToneAction{kind}};
        }
    }
    return std::nullopt;
}

// A parameter option: its name, what it sets, its range and the field it fills.
struct ParameterOption {
    const char* name;
    const char* meaning;
    ParameterRange range;
    std::int32_t& (*field)(RenderOptions&);
};

const std::array<ParameterOption, 6> kParameterOptions{{
    {"size1", "Size1, the first dot size", kSize1Range,
     [](RenderOptions& o) -> std::int32_t& { return o.pattern.size1; }},
    {"size2", "Size2, the second dot size", kSize2Range,
     [](RenderOptions& o) -> std::int32_t& { return o.pattern.size2; }},
    {"spacing", "spacing, the distance between dots", kSpacingRange,
     [](RenderOptions& o) -> std::int32_t& { return o.pattern.spacing; }},
    {"random", "Random, the largest random displacement", kRandomRange,
     [](RenderOptions& o) -> std::int32_t& { return o.pattern.random; }},
    {"f1f2-ratio", "F1->F2[Rasio], how much f1-to-f2 shrinks Frame1", kTileRatioRange,
     [](RenderOptions& o) -> std::int32_t& { return o.tileRatio; }},
    {"f2f1-ratio", "F2->F1[Rasio], the side in 80s of the square f2-to-f1 takes", kCornerRatioRange,
     [](RenderOptions& o) -> std::int32_t& { return o.cornerRatio; }},
}};

const QString kHelp = QStringLiteral("help");
const QString kVersionOption = QStringLiteral("version");
const QString kSeed = QStringLiteral("seed");
const QString kLoad = QStringLiteral("load");
const QString kFrame1 = QStringLiteral("frame1");
const QString kFrame2 = QStringLiteral("frame2");
const QString kDpi = QStringLiteral("dpi");
const QString kTransparent = QStringLiteral("transparent");
const QString kReport = QStringLiteral("report");

constexpr ParameterRange kDpiRange{io::kMinDpi, io::kMaxDpi, io::kDefaultDpi, 0};

QString actionList() {
    QStringList names;
    for (const PatternEntry& pattern : patternRegistry()) {
        names << QString::fromLatin1(pattern.action.data(),
                                     static_cast<qsizetype>(pattern.action.size()));
    }
    for (const auto& [name, transfer] : kTransferNames) {
        names << QString::fromLatin1(name);
    }
    for (const auto& [name, kind] : kScreenedNames) {
        names << QString::fromLatin1(name);
    }
    return names.join(QStringLiteral(", "));
}

void addOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Draws Halvo's patterns without the window. Each ACTION is a click on the "
                       "window's button of that name (%1), run in the order given on Frame1 "
                       "(200 x 200) and Frame2 (1600 x 1600, or the --sheet); tone redraws Frame2 "
                       "as a print screen (--lpi, --value, --angle, --shape), gradation as a "
                       "fading one (--from, --to) and "
                       "halftone as dots that follow the --art. Then prints the dot "
                       "count the window would show.")
            .arg(actionList()));
    parser.addOption({{QStringLiteral("h"), kHelp}, QStringLiteral("Show this help.")});
    parser.addOption({kVersionOption, QStringLiteral("Show the version.")});
    for (const ParameterOption& p : kParameterOptions) {
        parser.addOption({QString::fromLatin1(p.name),
                          QStringLiteral("%1: %2 to %3 (default %4).")
                              .arg(QString::fromLatin1(p.meaning))
                              .arg(p.range.minimum)
                              .arg(p.range.maximum)
                              .arg(p.range.start),
                          QStringLiteral("N")});
    }
    parser.addOption({kSeed, QStringLiteral("Seed the random draws with second N, not the clock."),
                      QStringLiteral("N")});
    parser.addOption(
        {kLoad,
         QStringLiteral("Load the picture FILE (BMP, PNG, JPEG, GIF, PBM, PGM, PPM) into "
                        "Frame1, at its own size, before the actions."),
         QStringLiteral("FILE")});
    parser.addOption({kFrame1,
                      QStringLiteral("After the actions, write Frame1 to FILE (.png, .bmp, .svg, "
                                     ".pdf, .tif; SVG and PDF embed its picture)."),
                      QStringLiteral("FILE")});
    parser.addOption({kFrame2,
                      QStringLiteral("After the actions, write Frame2 to FILE (.png, .bmp, .svg, "
                                     ".pdf, .tif; SVG and PDF hold the shapes drawn since Frame2 "
                                     "was last cleared, a tone's dots as paths, or the picture "
                                     "a transfer left). A "
                                     "black-and-white frame is written at one bit a pixel; "
                                     "TIFF (CCITT Group 4) holds only such frames."),
                      QStringLiteral("FILE")});
    parser.addOption({kDpi,
                      QStringLiteral("The resolution the outputs carry and --sheet is measured "
                                     "at: %1 to %2 (default %3, or %4 with tone). PNG, BMP and "
                                     "TIFF record it; SVG and PDF pages take their size from it.")
                          .arg(kDpiRange.minimum)
                          .arg(kDpiRange.maximum)
                          .arg(kDpiRange.start)
                          .arg(kToneDefaultDpi),
                      QStringLiteral("N")});
    parser.addOption(
        {kTransparent,
         QStringLiteral("Write white as fully transparent (PNG, SVG, PDF; not BMP or TIFF).")});
    parser.addOption({kReport, QStringLiteral("After the dot count, print Frame2's tone: its share "
                                              "of black pixels and, with --dpi, the ruling and "
                                              "angle of what the last pattern drew; after tone, "
                                              "the measured and asked tone, ruling and angle.")});
    addPrintOptions(parser);
    addScreenedOptions(parser);
    addRecipeOptions(parser);
    parser.addPositionalArgument(QStringLiteral("ACTION"),
                                 QStringLiteral("%1, run in the order given.").arg(actionList()),
                                 QStringLiteral("ACTION..."));
}

// The parser's help with its first line, which names the program as it was started, replaced
// by the usage line.
QString usageText(const QCommandLineParser& parser) {
    QString text = parser.helpText();
    text.replace(0, text.indexOf(QLatin1Char('\n')),
                 QStringLiteral("Usage: halvo-render [OPTIONS] ACTION..."));
    return text;
}

// A whole number as typed: an optional sign, then ASCII digits only. `value` is absent when
// the number does not fit in 64 bits.
struct WholeNumber {
    bool whole = false;
    std::optional<std::int64_t> value;
};

WholeNumber wholeNumber(const QString& text) {
    const QStringView digits =
        text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))
            ? QStringView(text).mid(1)
            : QStringView(text);
    const bool whole = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    if (!whole) {
        return {};
    }
    bool fits = false;
    const qlonglong value = text.toLongLong(&fits);
    return {true, fits ? std::optional<std::int64_t>(value) : std::nullopt};
}

UsageError notWhole(const QString& option, const QString& text) {
    return {QStringLiteral("--%1: '%2' is not a whole number").arg(option, text)};
}

// Stores a whole-number option's value in target when the option is given; refuses a value
// that is not a whole number or lies outside range (bounds inclusive).
std::optional<UsageError> readRanged(const QCommandLineParser& parser, const QString& name,
                                     const ParameterRange& range,
                                     std::optional<std::int32_t>& target) {
    if (!parser.isSet(name)) {
        return std::nullopt;
    }
    const QString text = parser.value(name);
    const WholeNumber n = wholeNumber(text);
    if (!n.whole) {
        return notWhole(name, text);
    }
    if (!n.value || *n.value < range.minimum || *n.value > range.maximum) {
        return UsageError{QStringLiteral("--%1: %2 is out of range (%3 to %4)")
                              .arg(name, text)
                              .arg(range.minimum)
                              .arg(range.maximum)};
    }
    target = static_cast<std::int32_t>(*n.value);
    return std::nullopt;
}

std::optional<UsageError> readParameters(const QCommandLineParser& parser, RenderOptions& options) {
    for (const ParameterOption& p : kParameterOptions) {
        std::optional<std::int32_t> value;
        if (auto error = readRanged(parser, QString::fromLatin1(p.name), p.range, value)) {
            return error;
        }
        if (value) {
            p.field(options) = *value;
        }
    }
    return readRanged(parser, kDpi, kDpiRange, options.dpi);
}

std::optional<UsageError> readSeed(const QCommandLineParser& parser, RenderOptions& options) {
    if (!parser.isSet(kSeed)) {
        return std::nullopt;
    }
    const QString text = parser.value(kSeed);
    const WholeNumber n = wholeNumber(text);
    if (!n.whole) {
        return notWhole(kSeed, text);
    }
    if (!n.value) {
        return UsageError{QStringLiteral("--seed: %1 is out of range (64-bit)").arg(text)};
    }
    options.seed = n.value;
    return std::nullopt;
}

std::optional<UsageError> readOutput(const QCommandLineParser& parser, const QString& option,
                                     std::optional<OutputFile>& output) {
    if (!parser.isSet(option)) {
        return std::nullopt;
    }
    const QString path = parser.value(option);
    const std::optional<io::FileKind> kind = io::fileKindForPath(path);
    if (!kind) {
        return UsageError{
            QStringLiteral("--%1: cannot write '%2': the extension must be .png, .bmp, .svg, "
                           ".pdf, .tif or .tiff")
                .arg(option, io::shownName(path))};
    }
    if (parser.isSet(kTransparent) && !io::holdsTransparency(*kind)) {
        return UsageError{
            QStringLiteral("--transparent: '%1' is a BMP or TIFF file, which cannot hold "
                           "transparency (write .png, .svg or .pdf)")
                .arg(io::shownName(path))};
    }
    output = OutputFile{path, *kind};
    return std::nullopt;
}

std::optional<UsageError> readFiles(const QCommandLineParser& parser, RenderOptions& options) {
    if (parser.isSet(kLoad)) {
        options.load = parser.value(kLoad);
    }
    if (auto error = readOutput(parser, kFrame1, options.frame1)) {
        return error;
    }
    if (auto error = readOutput(parser, kFrame2, options.frame2)) {
        return error;
    }
    if (options.frame1 && options.frame2 &&
        io::sameFile(options.frame1->path, options.frame2->path)) {
        return UsageError{
            QStringLiteral("--frame1 '%1' and --frame2 '%2' name one file")
                .arg(io::shownName(options.frame1->path), io::shownName(options.frame2->path))};
    }
    return std::nullopt;
}

std::optional<UsageError> readActions(const QStringList& words, RenderOptions& options) {
    if (words.isEmpty()) {
        return UsageError{QStringLiteral("no action given (choose from %1)").arg(actionList())};
    }
    for (const QString& word : words) {
        const std::optional<Action> action = actionNamed(word);
        if (!action) {
            return UsageError{
                QStringLiteral("unknown action '%1' (choose from %2)").arg(word, actionList())};
        }
        options.actions.push_back(*action);
    }
    return std::nullopt;
}

}  // namespace

ParseOutcome parseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    addOptions(parser);
    if (!parser.parse(arguments)) {
        return UsageError{parser.errorText()};
    }
    if (parser.isSet(kHelp)) {
        return HelpRequest{usageText(parser)};
    }
    if (parser.isSet(kVersionOption)) {
        return HelpRequest{
            QStringLiteral("halvo-render %1\n").arg(QString::fromLatin1(halvo::kVersion))};
    }
    RenderOptions options;
    options.transparent = parser.isSet(kTransparent);
    options.report = parser.isSet(kReport);
    for (auto* read : {readParameters, readSeed, readFiles}) {
        if (auto error = read(parser, options)) {
            return *std::move(error);
        }
    }
    if (auto error = readActions(parser.positionalArguments(), options)) {
        return *std::move(error);
    }
    if (auto error = readPrintOptions(parser, options)) {
        return *std::move(error);
    }
    if (auto error = readScreenedOptions(parser, options)) {
        return *std::move(error);
    }
    return options;
}

}  // namespace halvo::render
