// The settings of the effect lines: their tables of ranges and defaults, and their checks.
#include <array>
#include <charconv>
#include <cmath>

#include "halvo/patterns/effect_lines.h"

namespace halvo {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kMaxEllipseMm = 2000;  // more than any paper's side
constexpr double kMaxLengthMm = 2000;
constexpr double kMaxWidthMm = 50;
constexpr double kMinWidthMm = 0.05;
constexpr double kMaxLines = 5000;

using Focus = FocusSettings;
using Speed = SpeedSettings;
using Flash = FlashSettings;

// Columns run option, part, unit, field, minimum, maximum, default, then whole-number flag and
// sheet bound. In a row bound to the sheet the zeros for maximum and default are not used: the
// sheet's side is the maximum and half of it the default. Row order is also the order of checking,
// so it decides which of several bad values is reported.
constexpr std::array kFocusTable{
    EffectSetting<Focus>{"centre", "x", "mm", &Focus::centreX, 0, 0, 0, false, SheetBound::Width},
    EffectSetting<Focus>{"centre", "y", "mm", &Focus::centreY, 0, 0, 0, false, SheetBound::Height},
    EffectSetting<Focus>{"inner", "width", "mm", &Focus::innerWidth, 1, kMaxEllipseMm, 80},
    EffectSetting<Focus>{"inner", "height", "mm", &Focus::innerHeight, 1, kMaxEllipseMm, 60},
    EffectSetting<Focus>{"count", "", "", &Focus::count, 1, kMaxLines, 120, true},
    EffectSetting<Focus>{"length-jitter", "", "%", &Focus::lengthJitter, 0, 100, 30},
    EffectSetting<Focus>{"spacing-jitter", "", "%", &Focus::spacingJitter, 0, 100, 50},
    EffectSetting<Focus>{"width", "", "mm", &Focus::width, kMinWidthMm, kMaxWidthMm, 1.5},
};

// No row here is bound to the sheet, so these defaults are the same for every sheet. Unlike in the
// other tables, count may be 0, which is also its default. The taper has no row and is checked in
// speedProblem.
constexpr std::array kSpeedTable{
    EffectSetting<Speed>{"angle", "", "degrees", &Speed::angle, -360, 360, 0},
    EffectSetting<Speed>{"count", "", "", &Speed::count, 0, 2 * kMaxLines, 0, true},
    EffectSetting<Speed>{"spacing", "", "mm", &Speed::spacing, 0.1, 100, 3},
    EffectSetting<Speed>{"length", "", "mm", &Speed::length, 1, kMaxLengthMm, 120},
    EffectSetting<Speed>{"length-jitter", "", "%", &Speed::lengthJitter, 0, 100, 50},
    EffectSetting<Speed>{"width", "", "mm", &Speed::width, kMinWidthMm, kMaxWidthMm, 1},
};

// Each row limits its own value only; that the outer ellipse exceeds the inner one is checked in
// flashProblem, so a change to these defaults must keep that true as well.
constexpr std::array kFlashTable{
    EffectSetting<Flash>{"centre", "x", "mm", &Flash::centreX, 0, 0, 0, false, SheetBound::Width},
    EffectSetting<Flash>{"centre", "y", "mm", &Flash::centreY, 0, 0, 0, false, SheetBound::Height},
    EffectSetting<Flash>{"inner", "width", "mm", &Flash::innerWidth, 1, kMaxEllipseMm, 50},
    EffectSetting<Flash>{"inner", "height", "mm", &Flash::innerHeight, 1, kMaxEllipseMm, 40},
    EffectSetting<Flash>{"outer", "width", "mm", &Flash::outerWidth, 1, kMaxEllipseMm, 110},
    EffectSetting<Flash>{"outer", "height", "mm", &Flash::outerHeight, 1, kMaxEllipseMm, 90},
    EffectSetting<Flash>{"count", "", "", &Flash::count, 1, kMaxLines, 150, true},
    EffectSetting<Flash>{"length-jitter", "", "%", &Flash::lengthJitter, 0, 100, 40},
    EffectSetting<Flash>{"width", "", "mm", &Flash::width, kMinWidthMm, kMaxWidthMm, 2},
};

// The sheet's side in mm that a bound row runs up to; 0 for an unbound one.
double boundMm(SheetBound bound, const EffectSheet& sheet) {
    // Pixels over dots per inch give inches, then mm: 600 pixels at 300 dpi are 50.8 mm. The dpi
    // must not be 0, which tableProblem makes sure of before it checks a row.
    switch (bound) {
        case SheetBound::Width:
            return sheet.width * kMmPerInch / sheet.dpi;
        case SheetBound::Height:
            return sheet.height * kMmPerInch / sheet.dpi;
        case SheetBound::None:
            break;
    }
    return 0;
}

// The shortest text that reads back as value ("nan" and "inf" for those).
std::string numberText(double value) {
    // 32 characters hold the shortest form of any double. Large round values can come out with an
    // exponent, as 100000 does as 1e+05, because that is shorter.
    std::array<char, 32> text{};
    const auto [end, status] = std::to_chars(text.data(), text.data() + text.size(), value);
    // to_chars writes no terminating zero, so the end pointer sets the length; on failure the text
    // is empty.
    return {text.data(), status == std::errc() ? end : text.data()};
}

template <class Settings>
Settings defaultsOf(std::span<const EffectSetting<Settings>> table, const EffectSheet& sheet) {
    // Fields without a row, such as the speed lines' taper, keep what this initialisation gives
    // them.
    Settings settings{};
    for (const auto& row : table) {
        settings.*row.field =
            row.bound == SheetBound::None ? row.fallback : boundMm(row.bound, sheet) / 2;
    }
    return settings;
}

// The name a row's setting goes by in a reason: its option, and its part for one of two.
template <class Settings>
std::string nameOf(const EffectSetting<Settings>& row) {
    std::string name(row.option);
    if (!row.part.empty()) {
        name.append(" ").append(row.part);
    }
    return name;
}

// Why the row's value in settings is refused, or nullopt.
template <class Settings>
std::optional<std::string> rowProblem(const EffectSetting<Settings>& row, const Settings& settings,
                                      const EffectSheet& sheet) {
    const double value = settings.*row.field;
    std::string why = nameOf(row);
    // This has to come before the range test: comparisons with NaN are false, so NaN would pass as
    // neither too small nor too large.
    if (!std::isfinite(value)) {
        return why.append(" must be a number, not ").append(numberText(value));
    }
    if (row.whole && value != std::floor(value)) {
        return why.append(" must be a whole number, not ").append(numberText(value));
    }
    const double max = row.bound == SheetBound::None ? row.max : boundMm(row.bound, sheet);
    // Both ends are allowed, so a centre may lie right on the sheet's edge. A focus width of 60
    // gives "width must be from 0.05 to 50 mm, not 60".
    if (value < row.min || value > max) {
        why.append(" must be from ").append(numberText(row.min)).append(" to ");
        why.append(numberText(max));
        if (!row.unit.empty()) {
            why.append(" ").append(row.unit);
        }
        if (row.bound != SheetBound::None) {
            why.append(" (on the sheet)");
        }
        return why.append(", not ").append(numberText(value));
    }
    return std::nullopt;
}

template <class Settings>
std::optional<std::string> tableProblem(std::span<const EffectSetting<Settings>> table,
                                        const Settings& settings, const EffectSheet& sheet) {
    // The sheet is checked before the rows because bound rows take their maximum from its size and
    // dpi.
    if (sheet.width < 1 || sheet.height < 1) {
        return "the sheet must be at least 1 x 1 pixels";
    }
    // Written as a negated comparison so that NaN is refused too; infinity is above 0 and needs
    // the second test.
    if (!(sheet.dpi > 0) || !std::isfinite(sheet.dpi)) {
        return "the sheet's dpi must be above 0";
    }
    for (const auto& row : table) {
        if (auto why = rowProblem(row, settings, sheet)) {
            return why;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<Taper> taperNamed(std::string_view name) {
    for (std::size_t i = 0; i < kTaperNames.size(); ++i) {
        // The index becomes the enum value, so kTaperNames must stay in the order of Taper's
        // values. The match is exact, including case.
        if (kTaperNames[i] == name) {
            return static_cast<Taper>(i);
        }
    }
    return std::nullopt;
}

std::span<const EffectSetting<FocusSettings>> focusSettingTable() {
    // The span views a constant with static storage, so callers may keep it for as long as the
    // process runs.
    return kFocusTable;
}
std::span<const EffectSetting<SpeedSettings>> speedSettingTable() {
    return kSpeedTable;
}
std::span<const EffectSetting<FlashSettings>> flashSettingTable() {
    return kFlashTable;
}

FocusSettings focusDefaults(const EffectSheet& sheet) {
    return defaultsOf(focusSettingTable(), sheet);
}
SpeedSettings speedDefaults(const EffectSheet& sheet) {
    return defaultsOf(speedSettingTable(), sheet);
}
FlashSettings flashDefaults(const EffectSheet& sheet) {
    return defaultsOf(flashSettingTable(), sheet);
}

std::optional<std::string> focusProblem(const FocusSettings& settings, const EffectSheet& sheet) {
    return tableProblem(focusSettingTable(), settings, sheet);
}

std::optional<std::string> speedProblem(const SpeedSettings& settings, const EffectSheet& sheet) {
    if (auto why = tableProblem(speedSettingTable(), settings, sheet)) {
        return why;
    }
    // The cast makes a negative value huge, so this one comparison catches values on either side
    // of the named ones.
    if (static_cast<std::size_t>(settings.taper) >= kTaperNames.size()) {
        return "the taper must be both, start or end";
    }
    return std::nullopt;
}

std::optional<std::string> flashProblem(const FlashSettings& settings, const EffectSheet& sheet) {
    if (auto why = tableProblem(flashSettingTable(), settings, sheet)) {
        return why;
    }
    // The table check has passed, so all four sizes are finite here. Equal sides are refused as
    // well: an inner 50 x 40 with an outer 110 x 40 fails on the height.
    if (settings.outerWidth <= settings.innerWidth ||
        settings.outerHeight <= settings.innerHeight) {
        return "the outer ellipse must be larger than the inner one both ways";
    }
    return std::nullopt;
}

}  // namespace halvo
