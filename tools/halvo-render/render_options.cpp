/*
 * Turns a command line into a RenderOptions, a text to print or a usage error, and maps between
 * actions, their words and the options they use. namedActions is the source of the action words,
 * and allOptions feeds the parser, the completion lists and the spelling suggestions, so these
 * agree. parseCommandLine runs the readers in an order that matters: parameters, seed and files,
 * then actions, then the print options that depend on both. Later readers may rely on what earlier
 * ones stored. The first error ends the parse; options the run does not use become warnings at the
 * end.
 */
#include "render_options.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <utility>

#include "art_options.h"
#include "decimal_options.h"
#include "effect_options.h"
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
// Kept apart from the screened names because namedActions lists the transfers first, and its order
// is the one users see.
constexpr std::array<std::pair<const char*, Transfer>, 2> kTransferNames{{
    {"f1-to-f2", Transfer::Frame1ToFrame2},
    {"f2-to-f1", Transfer::Frame2ToFrame1},
}};

// Every action with its command-line word, in the order --help lists them: the registry's
// patterns, the transfers, the screened actions, the effect lines.
std::vector<std::pair<QString, Action>> namedActions() {
    std::vector<std::pair<QString, Action>> actions;
    for (const PatternEntry& pattern : patternRegistry()) {
        // The action holds the address of the registry's entry, not a copy, so the entry must
        // outlive the action.
        actions.emplace_back(QString::fromLatin1(pattern.action.data(),
                                                 static_cast<qsizetype>(pattern.action.size())),
                             Action{&pattern});
    }
    for (const auto& [name, transfer] : kTransferNames) {
        actions.emplace_back(QString::fromLatin1(name), Action{transfer});
    }
    for (const auto& [name, kind] : kScreenedNames) {
        actions.emplace_back(QString::fromLatin1(name), Action{ToneAction{kind}});
    }
    for (const EffectKind kind : kEffectKinds) {
        actions.emplace_back(effectName(kind), Action{EffectAction{kind}});
    }
    return actions;
}

// The action a command-line word names, or nullopt.
std::optional<Action> actionNamed(const QString& word) {
    // An exact comparison, so case matters: "tone" is found and "Tone" is not. The table is built
    // anew on each call, which is cheap enough for the few words of a command line.
    for (const auto& [name, action] : namedActions()) {
        if (word == name) {
            return action;
        }
    }
    return std::nullopt;
}

// A parameter option: its name, what it sets, the actions that use it, its range and the field
// it fills.
struct ParameterOption {
    const char* name;
    const char* meaning;
    // Compared with the run's actions to warn about an option that has no effect.
    ActionUses uses;
    // Both bounds are allowed values; start is the default that the help shows.
    ParameterRange range;
    // Gives a reference to the field inside the given options, so one loop can fill fields that
    // lie in different structs.
    std::int32_t& (*field)(RenderOptions&);
};

// One row gives a parameter its option, its help text, its range check and its warning, since
// allOptions, readParameters and unusedOptionWarnings all walk this table. The array's size has to
// grow with a new row.
const std::array<ParameterOption, 7> kParameterOptions{{
    {"size1", "Size1, the first dot size", kPatternUse, kSize1Range,
     [](RenderOptions& o) -> std::int32_t& { return o.pattern.size1; }},
    {"size2", "Size2, the second dot size", kPatternUse, kSize2Range,
     [](RenderOptions& o) -> std::int32_t& { return o.pattern.size2; }},
    {"spacing", "spacing, the distance between dots", kPatternUse, kSpacingRange,
     [](RenderOptions& o) -> std::int32_t& { return o.pattern.spacing; }},
    {"random", "Random, the largest random displacement", kPatternUse, kRandomRange,
     [](RenderOptions& o) -> std::int32_t& { return o.pattern.random; }},
    {"f1f2-ratio", "F1->F2[Rasio], how much f1-to-f2 shrinks Frame1", kTileAcrossUse,
     kTileRatioRange, [](RenderOptions& o) -> std::int32_t& { return o.tileRatio; }},
    {"f2f1-ratio", "F2->F1[Rasio], the side in 80s of the square f2-to-f1 takes", kCornerCopyUse,
     kCornerRatioRange, [](RenderOptions& o) -> std::int32_t& { return o.cornerRatio; }},
    {"grain", "Grain, the side in pixels of a --shape sand cell", kScreenUse, kSandGrainRange,
     [](RenderOptions& o) -> std::int32_t& { return o.sandGrain; }},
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
const QString kCompletion = QStringLiteral("completion");

// The options of the tables' neighbours that only some actions use.
const std::array<std::pair<const char*, ActionUses>, 7> kActionOptionUses{{
    {"seed", kPatternUse | kEffectUse | kScreenUse},
    {"screen", kHalftoneUse},
    {"lpcm", kScreenUse},
    {"shape", kScreenUse},
    {"snap", kScreenUse},
    {"radial", kGradationUse},
    {"art", kHalftoneUse},
}};

// The start value serves the help text. options.dpi itself stays empty without --dpi, which lets
// readPrintOptions choose a different default for screened runs and effect lines.
constexpr ParameterRange kDpiRange{io::kMinDpi, io::kMaxDpi, io::kDefaultDpi, 0};

// Joins the words for the help and for the refusals of a missing or unknown action.
QString actionList() {
    QStringList names;
    for (const auto& [name, action] : namedActions()) {
        names << name;
    }
    return names.join(QStringLiteral(", "));
}

QString outputExtensions() {
    const QStringList extensions = io::writableExtensions();
    return QLatin1Char('.') + extensions.mid(0, extensions.size() - 1).join(QStringLiteral(", .")) +
           QStringLiteral(" or .") + extensions.last();
}

// The patterns' and transfers' names: "simple, ..., f2-to-f1".
QString buttonActionList() {
    return actionNamesOf(kPatternUse | kTileAcrossUse | kCornerCopyUse);
}

// Every option, in the order --help gives them; --completion is hidden.
QList<QCommandLineOption> allOptions() {
    QList<QCommandLineOption> options;
    options.emplace_back(QStringList{QStringLiteral("h"), kHelp},
                         QStringLiteral("Show this help."));
    options.emplace_back(kVersionOption, QStringLiteral("Show the version."));
    QCommandLineOption completion(kCompletion,
                                  QStringLiteral("Print the words bash completion offers."));
    // The flag does more than shape the help: nearestOption and completionLists skip options that
    // carry it.
    completion.setFlags(QCommandLineOption::HiddenFromHelp);
    options.append(completion);
    for (const ParameterOption& p : kParameterOptions) {
        // Each arg() fills the lowest marker left, so the calls must follow the order of the text:
        // meaning, minimum, maximum, default. A meaning that held a marker such as %1 itself would
        // upset the numbering.
        options.emplace_back(QString::fromLatin1(p.name),
                             QStringLiteral("%1: %2 to %3 (default %4).")
                                 .arg(QString::fromLatin1(p.meaning))
                                 .arg(p.range.minimum)
                                 .arg(p.range.maximum)
                                 .arg(p.range.start),
                             QStringLiteral("N"));
    }
    options.emplace_back(kSeed,
                         QStringLiteral("Seed the random draws with second N, not the clock; "
                                        "with --shape sand, pick the sand array (default 0)."),
                         QStringLiteral("N"));
    options.emplace_back(
        kLoad,
        QStringLiteral("Load the picture FILE (BMP, PNG, JPEG, GIF, PBM, PGM, PPM) into "
                       "Frame1, at its own size, before the actions."),
        QStringLiteral("FILE"));
    options.emplace_back(kFrame1,
                         QStringLiteral("After the actions, write Frame1 to FILE (%1; SVG and "
                                        "PDF embed its picture).")
                             .arg(outputExtensions()),
                         QStringLiteral("FILE"));
    options.emplace_back(kFrame2,
                         QStringLiteral("After the actions, write Frame2 to FILE (%1; SVG and PDF "
                                        "hold the shapes drawn since Frame2 was last cleared, a "
                                        "tone's dots or effect lines as paths, or the picture a "
                                        "transfer left). A "
                                        "black-and-white frame is written at one bit a pixel; "
                                        "TIFF (CCITT Group 4) holds only such frames. A run writes "
                                        "--frame1, --frame2 or both, or gives --report.")
                             .arg(outputExtensions()),
                         QStringLiteral("FILE"));
    // Five markers filled one call at a time; the numbers come first and the action names last,
    // matching %1 to %5.
    options.emplace_back(kDpi,
                         QStringLiteral("The resolution the outputs carry and --sheet is measured "
                                        "at: %1 to %2 (default %3, or %4 with %5). PNG, BMP and "
                                        "TIFF record it; SVG and PDF pages take their size from "
                                        "it.")
                             .arg(kDpiRange.minimum)
                             .arg(kDpiRange.maximum)
                             .arg(kDpiRange.start)
                             .arg(kToneDefaultDpi)
                             .arg(actionNamesOf(kScreenUse)),
                         QStringLiteral("N"));
    options.emplace_back(
        kTransparent,
        QStringLiteral("Write white as fully transparent (PNG, SVG, PDF; not BMP or TIFF)."));
    options.emplace_back(kReport,
                         QStringLiteral("After the dot count, print Frame2's tone: its share "
                                        "of black pixels and, with --dpi, the ruling and "
                                        "angle of what the last pattern drew; after tone, "
                                        "the measured and asked tone, ruling and angle."));
    // The groups kept in other files follow the options above, so the help shows them last.
    addPrintOptions(options);
    addScreenedOptions(options);
    addEffectOptions(options);
    // Declared here for the help, the completion and the suggestions; parseCommandLine itself does
    // not act on these options, which runRecipeCommandLine handles.
    addRecipeOptions(options);
    return options;
}

void addOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Draws Halvo's patterns without the window, on Frame1 (200 x 200) and "
                       "Frame2 (1600 x 1600, or the --sheet), each ACTION in the order given. "
                       "A pattern or transfer (%1) is a click on the window's button of that "
                       "name; tone redraws Frame2 as a print screen (--lpi, --value, --angle, "
                       "--shape), gradation as a fading one (--from, --to) and halftone as dots "
                       "that follow the --art, as the window's tone panel does; focus, speed and "
                       "flash draw it as effect lines from --seed. Then prints the dot count the "
                       "window would show.")
            .arg(buttonActionList()));
    // The options must be added before helpText() or parse() is called on this parser.
    parser.addOptions(allOptions());
    parser.addPositionalArgument(QStringLiteral("ACTION"),
                                 QStringLiteral("%1, run in the order given.").arg(actionList()),
                                 QStringLiteral("ACTION..."));
}

// The parser's help with its first line, which names the program as it was started, replaced
// by the usage line.
QString usageText(const QCommandLineParser& parser) {
    // The replacement stops short of the first newline, which stays, so the rest of the help keeps
    // its layout.
    QString text = parser.helpText();
    text.replace(0, text.indexOf(QLatin1Char('\n')),
                 QStringLiteral("Usage: halvo-render [OPTIONS] ACTION..."));
    return text;
}

// A whole number as typed: an optional sign, then ASCII digits only. `value` is absent when
// the number does not fit in 64 bits.
struct WholeNumber {
    // False when the text is not a number at all; value is then empty too.
    bool whole = false;
    // With whole true and this empty, the text is a proper number that is too large or too small,
    // and callers answer with a range message.
    std::optional<std::int64_t> value;
};

// Checks the characters first because toLongLong alone would also accept surrounding spaces. "+5"
// gives 5; "-", "" and "5.0" are not whole; "99999999999999999999" is whole but has no value,
// being over 64 bits.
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
    // target keeps its earlier state when the option is absent, so an empty optional still means
    // "not given" afterwards.
    if (!parser.isSet(name)) {
        return std::nullopt;
    }
    const QString text = parser.value(name);
    const WholeNumber n = wholeNumber(text);
    if (!n.whole) {
        return notWhole(name, text);
    }
    // A number beyond 64 bits counts as out of range too, so the user is shown the limits and not
    // told that the digits are no number.
    if (!n.value || *n.value < range.minimum || *n.value > range.maximum) {
        return UsageError{QStringLiteral("--%1: %2 is out of range (%3 to %4)")
                              .arg(name, text)
                              .arg(range.minimum)
                              .arg(range.maximum)};
    }
    // The check above has held the value to the range, so narrowing it to 32 bits loses nothing.
    target = static_cast<std::int32_t>(*n.value);
    return std::nullopt;
}

// Fills the fields of kParameterOptions and then the dpi. An option that is not given leaves its
// field at the default, because value starts empty for each row.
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

// Takes any 64-bit number, negative ones included, so there is no range table for it. Without
// --seed the field stays empty, which readSand reads as 0.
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

// Settles an output's path and kind without touching the disk for writing. The kind comes from the
// path's extension, and output is set only when both checks pass.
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
    // Checked for each output on its own: with --transparent, a .bmp for --frame1 is refused even
    // when --frame2 is a .png.
    if (parser.isSet(kTransparent) && !io::holdsTransparency(*kind)) {
        return UsageError{
            QStringLiteral("--transparent: '%1' is a BMP or TIFF file, which cannot hold "
                           "transparency (write .png, .svg or .pdf)")
                .arg(io::shownName(path))};
    }
    output = OutputFile{path, *kind};
    return std::nullopt;
}

// Only records the paths; the picture named by --load is not opened here.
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
    // Compared once both outputs are in. Two frames written to one file would leave only one of
    // them.
    if (options.frame1 && options.frame2 &&
        io::sameFile(options.frame1->path, options.frame2->path)) {
        return UsageError{
            QStringLiteral("--frame1 '%1' and --frame2 '%2' name one file")
                .arg(io::shownName(options.frame1->path), io::shownName(options.frame2->path))};
    }
    return std::nullopt;
}

// Appends the actions in the order typed and keeps repeats, so a word given twice runs twice. An
// unknown word ends the reading with the full list to choose from.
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

// The number of single letters to insert, delete or replace to turn a into b.
qsizetype editDistance(const QString& a, const QString& b) {
    // One row stands in for the whole table. After step i, row[j] is the distance from the first i
    // letters of a to the first j of b; before the first step it is j, the letters to insert into
    // an empty text.
    std::vector<qsizetype> row(static_cast<std::size_t>(b.size()) + 1);
    for (std::size_t j = 0; j < row.size(); ++j) {
        row[j] = static_cast<qsizetype>(j);
    }
    for (qsizetype i = 1; i <= a.size(); ++i) {
        // Keeps the previous row's value one column to the left, which the write to row[0] and
        // those after it would otherwise destroy.
        qsizetype diagonal = row[0];
        row[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const auto at = static_cast<std::size_t>(j);
            const qsizetype above = row[at];
            // The three choices are to delete a letter of a, to insert one of b, or to keep or
            // replace the letter. For "ab" and "b", the row goes from 0 1 to 1 1 and then to 2 1,
            // so the distance is 1: delete the "a".
            row[at] =
                std::min({above + 1, row[at - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[static_cast<std::size_t>(b.size())];
}

// The long option whose name is nearest the unknown one (the first of equals), shown
// "--name".
QString nearestOption(const QString& unknown) {
    QString nearest;
    // Has no meaning until nearest is filled; the isEmpty() test below takes the first option
    // whatever its distance.
    qsizetype best = 0;
    for (const QCommandLineOption& option : allOptions()) {
        if (option.flags().testFlag(QCommandLineOption::HiddenFromHelp)) {
            continue;
        }
        // The long name comes last in an option's names, as in "h", "help".
        const QString name = option.names().last();
        const qsizetype distance = editDistance(unknown, name);
        // The strict comparison lets the earlier option win a tie. "sed" is one insertion from
        // "seed".
        if (nearest.isEmpty() || distance < best) {
            nearest = name;
            best = distance;
        }
    }
    return QStringLiteral("--") + nearest;
}

// The parser's refusal, an unknown option answered with the nearest known one.
UsageError parseError(const QCommandLineParser& parser) {
    const QStringList unknown = parser.unknownOptionNames();
    // Other refusals, such as a missing value, have no unknown name and keep the parser's own
    // text.
    if (unknown.isEmpty()) {
        return {parser.errorText()};
    }
    // Only the first unknown option is answered, even when several were given.
    return {QStringLiteral("unknown option '%1': did you mean %2? (see --help)")
                .arg(unknown.first(), nearestOption(unknown.first()))};
}

// The lines --completion prints: the actions; the options; those that take a value; the
// shapes, sheets and snaps; the extensions of the outputs; the tapers; halftone's screens.
QString completionLists() {
    QStringList options;
    QStringList valued;
    for (const QCommandLineOption& option : allOptions()) {
        if (option.flags().testFlag(QCommandLineOption::HiddenFromHelp)) {
            continue;
        }
        const QString name = QStringLiteral("--") + option.names().last();
        options << name;
        // An option with a value name expects a word after it, so it goes into both lists; a plain
        // switch goes into the first alone.
        if (!option.valueName().isEmpty()) {
            valued << name;
        }
    }
    QStringList actions;
    for (const auto& [name, action] : namedActions()) {
        actions << name;
    }
    const QLatin1Char space(' ');
    // One call fills all nine markers together and does not search the inserted lists for further
    // markers, as chained calls would.
    return QStringLiteral(
               "actions: %1\noptions: %2\nvalue-options: %3\nshapes: %4\n"
               "sheets: %5\nsnaps: %6\noutputs: %7\ntapers: %8\nscreens: %9\n")
               .arg(actions.join(space), options.join(space), valued.join(space),
                    shapeNames().join(space), sheetNames().join(space), snapNames().join(space),
                    io::writableExtensions().join(space), taperNames().join(space),
                    halftoneMethodNames().join(space)) +
           QStringLiteral("fits: %1\n").arg(artFitNames().join(space));
}

// One warning for each option given that none of the run's actions uses.
QStringList unusedOptionWarnings(const QCommandLineParser& parser, const RenderOptions& options) {
    // Gathers option names with the actions that use them from five sources, so that one loop can
    // check them all.
    std::vector<std::pair<QString, ActionUses>> scoped;
    // Only a first capacity; the effect and art options added below may make the vector grow.
    scoped.reserve(std::size(kParameterOptions) + std::size(kDecimalOptions) +
                   std::size(kActionOptionUses));
    for (const ParameterOption& p : kParameterOptions) {
        scoped.emplace_back(QString::fromLatin1(p.name), p.uses);
    }
    for (const DecimalOption& d : kDecimalOptions) {
        scoped.emplace_back(QString::fromLatin1(d.name), d.uses);
    }
    for (const auto& [name, uses] : kActionOptionUses) {
        scoped.emplace_back(QString::fromLatin1(name), uses);
    }
    for (auto& option : effectOptionUses()) {
        scoped.push_back(std::move(option));
    }
    for (auto& option : artOptionUses()) {
        scoped.push_back(std::move(option));
    }
    // The union over the run's actions: an option used by a single one of them gives no warning.
    const ActionUses run = usesOf(options.actions);
    QStringList warnings;
    for (const auto& [name, uses] : scoped) {
        // A run of f2-to-f1 alone with --f1f2-ratio gets a warning that names f1-to-f2. The option
        // was still read and checked, so a bad value is refused before this point.
        if (parser.isSet(name) && !uses.meets(run)) {
            warnings << QStringLiteral("warning: --%1 has no effect on this run: it is for %2")
                            .arg(name, actionNamesOf(uses));
        }
    }
    return warnings;
}

}  // namespace

// Gives the one use that an action stands for, testing the variant's alternatives in turn. Option
// warnings and the action lists in the help both rest on this mapping.
ActionUses usesOf(const Action& action) {
    if (std::holds_alternative<const PatternEntry*>(action)) {
        return kPatternUse;
    }
    if (const auto* transfer = std::get_if<Transfer>(&action)) {
        return *transfer == Transfer::Frame1ToFrame2 ? kTileAcrossUse : kCornerCopyUse;
    }
    if (const auto* effect = std::get_if<EffectAction>(&action)) {
        switch (effect->kind) {
            case EffectKind::Focus:
                return kFocusUse;
            case EffectKind::Speed:
                return kSpeedUse;
            case EffectKind::Flash:
                return kFlashUse;
        }
    }
    // By now a ToneAction is expected. A new alternative in Action needs its own branch above, or
    // std::get throws std::bad_variant_access here.
    switch (std::get<ToneAction>(action).kind) {
        case ScreenedKind::Tone:
            return kToneUse;
        case ScreenedKind::Gradation:
            return kGradationUse;
        case ScreenedKind::Halftone:
            return kHalftoneUse;
    }
    return {};
}

// The union of the actions' uses; repeats add nothing, and an empty list gives an ActionUses as
// constructed.
ActionUses usesOf(const std::vector<Action>& actions) {
    ActionUses uses;
    for (const Action& action : actions) {
        uses = uses | usesOf(action);
    }
    return uses;
}

// The reverse of usesOf: the words of the actions whose use meets the given ones, in the order of
// namedActions. Help texts built with it follow the registry without editing.
QString actionNamesOf(ActionUses uses) {
    QStringList names;
    for (const auto& [name, action] : namedActions()) {
        if (usesOf(action).meets(uses)) {
            names << name;
        }
    }
    return names.join(QStringLiteral(", "));
}

ParseOutcome parseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    addOptions(parser);
    // parse() returns false on a bad line, where process() would print a message and exit, so the
    // caller keeps control of the output and the exit status.
    if (!parser.parse(arguments)) {
        return parseError(parser);
    }
    // Help, version and completion are answered before any value is read, so --help works beside a
    // bad --dpi or with no action. An unknown option is still refused first, by parse().
    if (parser.isSet(kHelp)) {
        return HelpRequest{usageText(parser)};
    }
    if (parser.isSet(kVersionOption)) {
        return HelpRequest{
            QStringLiteral("halvo-render %1\n").arg(QString::fromLatin1(halvo::kVersion))};
    }
    if (parser.isSet(kCompletion)) {
        return HelpRequest{completionLists()};
    }
    RenderOptions options;
    options.transparent = parser.isSet(kTransparent);
    options.report = parser.isSet(kReport);
    // The three share one signature and do not depend on one another, but they must precede
    // readPrintOptions, which uses the dpi, the grain and the seed they store.
    for (auto* read : {readParameters, readSeed, readFiles}) {
        if (auto error = read(parser, options)) {
            return *std::move(error);
        }
    }
    // Goes before the print options, which look at the actions to decide on the default dpi and on
    // making a screen.
    if (auto error = readActions(parser.positionalArguments(), options)) {
        return *std::move(error);
    }
    if (auto error = readPrintOptions(parser, options)) {
        return *std::move(error);
    }
    if (auto error = readScreenedOptions(parser, options)) {
        return *std::move(error);
    }
    if (auto error = readEffectOptions(parser, options)) {
        return *std::move(error);
    }
    // --report counts as an output because it prints the tone, so a run with it alone is accepted.
    if (!options.frame1 && !options.frame2 && !options.report) {
        return UsageError{
            QStringLiteral("no output given: the run would write no file (add "
                           "--frame2 FILE, --frame1 FILE or --report)")};
    }
    // Done last, when the options have passed their checks; the warnings travel with the result
    // and do not stop the run.
    options.warnings = unusedOptionWarnings(parser, options);
    return options;
}

}  // namespace halvo::render
