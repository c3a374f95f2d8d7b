/*
 * Builds the command-line options of the effect lines from the engine's setting tables and writes
 * what was typed into the run's settings. effectOptions flattens the three tables into rows and
 * merges the rows whose option name is the same, so one option can fill fields of several effects.
 * The help, the list of uses and the reading are all derived from that list. Reading starts from
 * the engine's defaults for the sheet, overwrites the settings that are given, and only then asks
 * the engine whether the result is acceptable. --taper and --fill-outside stand outside the tables
 * and are handled by name.
 */
#include "effect_options.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string_view>
#include <variant>

#include "decimal_options.h"
#include "halvo/patterns/sheet.h"
#include "halvo/patterns/transfers.h"

namespace halvo::render {
namespace {

constexpr double kMmPerInch = 25.4;

// These two names serve the declaring, the listing of uses and the reading alike, so the three
// cannot drift apart.
const QString kTaper = QStringLiteral("taper");
const QString kFillOutside = QStringLiteral("fill-outside");

// Setting names that other options of halvo-render take already: the effect's option goes by
// the effect's name before it.
constexpr std::array<std::string_view, 2> kTakenNames{"angle", "spacing"};

// What each effect option sets, by the setting's name in the engine's tables.
constexpr std::array<std::pair<std::string_view, const char*>, 10> kMeanings{{
    {"centre", "the centre X,Y on the sheet, in mm from its top-left corner (or px: 600,800px)"},
    {"inner", "the inner ellipse WxH in mm: where the lines stop, where the spikes' tips lie"},
    {"outer", "the outer ellipse WxH in mm, where the spikes' bases lie"},
    {"count", "how many lines or spikes (speed: 0 spaces them by --speed-spacing)"},
    {"length-jitter", "how much a line's length varies at random, in %"},
    {"spacing-jitter", "how far a line moves from its even angle at random, in %"},
    {"width", "a line's width where it is widest, in mm"},
    {"angle", "the lines' direction in degrees, counter-clockwise from the right"},
    {"spacing", "the distance between lines in mm, when --count is 0"},
    {"length", "a line's length in mm"},
}};

// What a row of an effect's setting table says of its setting, whatever the effect.
struct SettingFacts {
    // The setting's name in the engine's table, before any effect prefix. Rows of one effect that
    // share it are the parts of one setting.
    std::string_view option;
    // Empty for a setting of one number; otherwise which half this row holds, with "x" marking a
    // point and other parts a size.
    std::string_view part;
    std::string_view unit;
    double min;
    double max;
    // Serves the help alone, and only where bound is None; the values a run starts from come from
    // the effect's defaults function.
    double fallback;
    // None means the help shows min and max as they are; otherwise it gives 0 to the sheet's width
    // or height.
    SheetBound bound;
};

// One row of an effect's setting table, with the field of the run's options it fills.
struct EffectRow {
    EffectKind effect;
    SettingFacts facts;
    std::function<double&(RenderOptions&)> field;
};

// One option: its name and the rows it sets, each effect's rows together in table order.
struct EffectOption {
    QString name;
    // Kept beside the name because kMeanings is searched by it: --speed-angle finds its text under
    // "angle".
    std::string_view setting;
    std::vector<EffectRow> rows;
};

// Copies one table into rows and hides its Settings type behind a function, so that rows of all
// three effects fit in one vector.
template <class Settings>
void appendRows(std::vector<EffectRow>& rows, EffectKind effect,
                std::span<const EffectSetting<Settings>> table, Settings RenderOptions::*settings) {
    for (const EffectSetting<Settings>& row : table) {
        rows.push_back({effect,
                        {row.option, row.part, row.unit, row.min, row.max, row.fallback, row.bound},
                        [settings, field = row.field](RenderOptions& o) -> double& {
                            // Two member pointers in turn: the effect's settings within the
                            // options, then the field within those settings.
                            return (o.*settings).*field;
                        }});
    }
}

QString latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The name typed after the dashes: "count" stays "count" for every effect, while speed's "angle"
// becomes "speed-angle".
QString optionName(EffectKind effect, std::string_view setting) {
    const bool taken =
        std::find(kTakenNames.begin(), kTakenNames.end(), setting) != kTakenNames.end();
    return taken ? effectName(effect) + QLatin1Char('-') + latin1(setting) : latin1(setting);
}

// Every effect option, in the order of the tables: focus's, then the new ones of speed and
// flash.
std::vector<EffectOption> effectOptions() {
    std::vector<EffectRow> rows;
    appendRows(rows, EffectKind::Focus, focusSettingTable(), &RenderOptions::focus);
    appendRows(rows, EffectKind::Speed, speedSettingTable(), &RenderOptions::speed);
    appendRows(rows, EffectKind::Flash, flashSettingTable(), &RenderOptions::flash);
    std::vector<EffectOption> options;
    // Rows come in table order, so the first effect with a name fixes the option's place in the
    // help and later effects join it there.
    for (EffectRow& row : rows) {
        const QString name = optionName(row.effect, row.facts.option);
        auto found = std::find_if(options.begin(), options.end(),
                                  [&](const EffectOption& o) { return o.name == name; });
        if (found == options.end()) {
            options.push_back({name, row.facts.option, {}});
            // push_back may have moved the vector's storage, so the iterator has to be taken
            // afresh.
            found = options.end() - 1;
        }
        found->rows.push_back(std::move(row));
    }
    return options;
}

// The rows of the option that one effect fills, in its table's order.
std::vector<const EffectRow*> rowsOf(const EffectOption& option, EffectKind effect) {
    // The pointers lead into option.rows, so they last only while the option is alive and its rows
    // are unchanged.
    std::vector<const EffectRow*> rows;
    for (const EffectRow& row : option.rows) {
        if (row.effect == effect) {
            rows.push_back(&row);
        }
    }
    return rows;
}

// The character between the numbers of a setting of two: X,Y for a point, WxH for a size.
QChar separatorOf(const EffectOption& option) {
    // A setting of one number has an empty part and gets the x too, which has no effect because
    // there is nothing to join or split.
    return option.rows.front().facts.part == "x" ? QLatin1Char(',') : QLatin1Char('x');
}

// Joins the actions of every effect that has a row here, so a shared option such as --count counts
// as used when one of them runs.
ActionUses usesOfOption(const EffectOption& option) {
    ActionUses uses;
    for (const EffectRow& row : option.rows) {
        uses = uses | usesOf(Action{EffectAction{row.effect}});
    }
    return uses;
}

// The first row answers for the whole option: a part gives the two-number form, otherwise the unit
// chooses, with N left for units not named here.
QString valueNameOf(const EffectOption& option) {
    const SettingFacts& first = option.rows.front().facts;
    if (!first.part.empty()) {
        return first.part == "x" ? QStringLiteral("X,Y") : QStringLiteral("WxH");
    }
    if (first.unit == "mm") {
        return QStringLiteral("MM");
    }
    return first.unit == "%"
               ? QStringLiteral("P")
               : (first.unit == "degrees" ? QStringLiteral("A") : QStringLiteral("N"));
}

// One effect's ranges and default for the option: "focus: width 1 to 2000, height 1 to 2000
// mm (default 80x60)".
QString rangeText(const EffectOption& option, EffectKind effect) {
    const std::vector<const EffectRow*> rows = rowsOf(option, effect);
    QStringList ranges;
    QStringList defaults;
    for (const EffectRow* row : rows) {
        const SettingFacts& s = row->facts;
        const QString part = s.part.empty() ? QString() : latin1(s.part) + QLatin1Char(' ');
        if (s.bound == SheetBound::None) {
            ranges << part + QStringLiteral("%1 to %2").arg(s.min).arg(s.max);
            defaults << QString::number(s.fallback);
        } else {
            // A bound row adds no default. When every row is bound, as for a point on the sheet,
            // the empty list becomes "the sheet's middle" below.
            ranges << part + QStringLiteral("0 to the sheet's %1")
                                 .arg(s.bound == SheetBound::Width ? QStringLiteral("width")
                                                                   : QStringLiteral("height"));
        }
    }
    const std::string_view unit = rows.front()->facts.unit;
    // Rows lie grouped by effect, so the same effect first and last means the option belongs to
    // that effect alone and needs no "focus: " before its range.
    return QStringLiteral("%1%2%3 (default %4)")
        .arg(option.rows.front().effect == option.rows.back().effect
                 ? QString()
                 : effectName(effect) + QStringLiteral(": "),
             ranges.join(QStringLiteral(", ")),
             unit.empty() ? QString() : QLatin1Char(' ') + latin1(unit),
             defaults.isEmpty() ? QStringLiteral("the sheet's middle")
                                : defaults.join(separatorOf(option)));
}

// Puts together the actions, the meaning and one range for each effect that has rows. A setting
// absent from kMeanings still gets its help, with the meaning left blank.
QString helpOf(const EffectOption& option) {
    const auto* const meaning =
        std::find_if(kMeanings.begin(), kMeanings.end(),
                     [&](const auto& entry) { return entry.first == option.setting; });
    QStringList ranges;
    for (const EffectKind effect : kEffectKinds) {
        if (!rowsOf(option, effect).empty()) {
            ranges << rangeText(option, effect);
        }
    }
    return QStringLiteral("%1: %2; %3.")
        .arg(actionNamesOf(usesOfOption(option)),
             meaning == kMeanings.end() ? QString() : QString::fromLatin1(meaning->second),
             ranges.join(QStringLiteral("; ")));
}

// The numbers typed for the option, as many as it has rows for one effect, in mm where its
// unit is mm (a value ending in px is taken at dpi); or the refusal.
std::variant<std::vector<double>, UsageError> typedNumbers(const EffectOption& option,
                                                           const QString& text, double dpi) {
    QString numbers = text;
    double scale = 1;
    if (option.rows.front().facts.unit == "mm") {
        if (numbers.endsWith(QStringLiteral("px"))) {
            // At 600 dpi a pixel is 25.4 / 600 mm, so "600,800px" becomes 25.4 and about 33.87 mm.
            // The ending is cut from the whole text once and so covers both numbers.
            scale = kMmPerInch / dpi;
            numbers.chop(2);
        } else if (numbers.endsWith(QStringLiteral("mm"))) {
            numbers.chop(2);
        }
    }
    // The first effect's row count stands for every effect that shares the option.
    const auto count = static_cast<qsizetype>(rowsOf(option, option.rows.front().effect).size());
    // A single number is not split, so "1,2" reaches typedNumber whole, and the refusal below
    // arises only for settings of two numbers.
    const QStringList parts = count > 1 ? numbers.split(separatorOf(option)) : QStringList{numbers};
    if (parts.size() != count) {
        return UsageError{QStringLiteral("--%1: '%2' is not two numbers %3")
                              .arg(option.name, text, valueNameOf(option))};
    }
    std::vector<double> values;
    for (const QString& part : parts) {
        // No range is checked here: effects that share an option may have different ranges, and
        // the engine judges the settings once they are all in.
        const std::variant<double, UsageError> value = typedNumber(option.name, part);
        if (const auto* error = std::get_if<UsageError>(&value)) {
            return *error;
        }
        values.push_back(std::get<double>(value) * scale);
    }
    return values;
}

// Stores the option's numbers, when it is given, in each effect's fields it names.
std::optional<UsageError> readOption(const QCommandLineParser& parser, const EffectOption& option,
                                     RenderOptions& options, double dpi) {
    // An option that is not given leaves the defaults already in the settings.
    if (!parser.isSet(option.name)) {
        return std::nullopt;
    }
    auto typed = typedNumbers(option, parser.value(option.name), dpi);
    if (auto* error = std::get_if<UsageError>(&typed)) {
        return *error;
    }
    const auto& values = std::get<std::vector<double>>(typed);
    for (const EffectKind effect : kEffectKinds) {
        const std::vector<const EffectRow*> rows = rowsOf(option, effect);
        for (std::size_t i = 0; i < rows.size() && i < values.size(); ++i) {
            // Each effect that shares the option receives the same numbers, even one that the run
            // does not draw.
            rows[i]->field(options) = values[i];
        }
    }
    return std::nullopt;
}

std::optional<UsageError> readTaper(const QCommandLineParser& parser, SpeedSettings& speed) {
    if (!parser.isSet(kTaper)) {
        return std::nullopt;
    }
    const QString name = parser.value(kTaper);
    const std::optional<Taper> taper = taperNamed(name.toStdString());
    if (!taper) {
        return UsageError{QStringLiteral("--taper: unknown taper '%1' (choose from %2)")
                              .arg(name, taperNames().join(QStringLiteral(", ")))};
    }
    speed.taper = *taper;
    return std::nullopt;
}

// The engine's reason an effect's settings are refused on the sheet, or nullopt.
std::optional<std::string> problemOf(EffectKind effect, const RenderOptions& options,
                                     const EffectSheet& sheet) {
    switch (effect) {
        case EffectKind::Focus:
            return focusProblem(options.focus, sheet);
        case EffectKind::Speed:
            return speedProblem(options.speed, sheet);
        case EffectKind::Flash:
            return flashProblem(options.flash, sheet);
    }
    return std::nullopt;
}

}  // namespace

QString effectName(EffectKind effect) {
    switch (effect) {
        case EffectKind::Focus:
            return QStringLiteral("focus");
        case EffectKind::Speed:
            return QStringLiteral("speed");
        case EffectKind::Flash:
            return QStringLiteral("flash");
    }
    return {};
}

EffectSheet effectSheetOf(const RenderOptions& options) {
    const SheetSize fallback{kFrame2Side, kFrame2Side};
    const SheetSize& size = options.sheet ? *options.sheet : fallback;
    return {size.width, size.height, static_cast<double>(options.dpi.value_or(io::kDefaultDpi))};
}

void addEffectOptions(QList<QCommandLineOption>& options) {
    for (const EffectOption& option : effectOptions()) {
        options.emplace_back(option.name, helpOf(option), valueNameOf(option));
    }
    options.emplace_back(kTaper,
                         QStringLiteral("speed: which ends of a line come to a point, %1 "
                                        "(default %2).")
                             .arg(taperNames().join(QStringLiteral(", ")), taperNames().first()),
                         QStringLiteral("T"));
    // Without a value name this is a flag, and isSet is all that reads it.
    options.emplace_back(kFillOutside,
                         QStringLiteral("flash: fill the sheet outside the outer ellipse black."));
}

std::vector<std::pair<QString, ActionUses>> effectOptionUses() {
    std::vector<std::pair<QString, ActionUses>> uses;
    for (const EffectOption& option : effectOptions()) {
        uses.emplace_back(option.name, usesOfOption(option));
    }
    uses.emplace_back(kTaper, kSpeedUse);
    uses.emplace_back(kFillOutside, kFlashUse);
    return uses;
}

QStringList taperNames() {
    QStringList names;
    for (const std::string_view name : kTaperNames) {
        names << latin1(name);
    }
    return names;
}

std::optional<UsageError> readEffectOptions(const QCommandLineParser& parser,
                                            RenderOptions& options) {
    // Has to come first, since the defaults and the scale of px values both depend on the sheet.
    const EffectSheet sheet = effectSheetOf(options);
    options.focus = focusDefaults(sheet);
    options.speed = speedDefaults(sheet);
    options.flash = flashDefaults(sheet);
    // Set after flashDefaults, whose assignment would otherwise overwrite the flag.
    options.flash.fillOutside = parser.isSet(kFillOutside);
    for (const EffectOption& option : effectOptions()) {
        if (auto error = readOption(parser, option, options, sheet.dpi)) {
            return error;
        }
    }
    if (auto error = readTaper(parser, options.speed)) {
        return error;
    }
    for (const EffectKind effect : kEffectKinds) {
        // A shared value can suit one effect and not another: --count 0 is valid for speed but
        // refused for focus, so a run that draws only speed must not be held to focus's rules.
        if (!usesOf(options.actions).meets(usesOf(Action{EffectAction{effect}}))) {
            continue;
        }
        if (auto why = problemOf(effect, options, sheet)) {
            return UsageError{effectName(effect) + QStringLiteral(": ") +
                              QString::fromStdString(*why)};
        }
    }
    return std::nullopt;
}

}  // namespace halvo::render
