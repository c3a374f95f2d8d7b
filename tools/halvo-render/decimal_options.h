#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>

#include <array>
#include <optional>
#include <variant>

#include "halvo/patterns/tone_settings.h"
#include "render_options.h"

namespace halvo::render {

// A decimal option: its name, the name --help gives its value, what it sets, the actions that use
// it, its range and default (from the engine's setting) and the field it fills.
struct DecimalOption {
    const char* name;
    const char* valueName;
    const char* meaning;
    ActionUses uses;
    DecimalSetting setting;
    double& (*field)(RenderOptions&);
};

// Every decimal option of the tone, the gradation and the halftone, in the order --help gives
// them.
extern const std::array<DecimalOption, 10> kDecimalOptions;

// The number typed as option's value, spelled as readDecimal takes it, or the refusal
// readDecimal gives for text that is not a number or a number followed by %; a number past what
// a double holds is refused as out of range.
std::variant<double, UsageError> typedNumber(const QString& option, const QString& text);

// Stores a decimal option's value in target when it is given: a number in plain or exponent
// spelling ("60", "-12.5", "1.5e2"), one value whatever its spelling. Refuses text that is not
// a number, a number followed by % ("give a number without %"), and a number outside the range
// (one past what a double holds among them), naming it as typed.
std::optional<UsageError> readDecimal(const QCommandLineParser& parser, const QString& option,
                                      const DecimalSetting& range, double& target);

// Adds the options of kDecimalOptions whose first action (in the order of ActionUses) is
// `first`, their help naming the actions, the range and the default.
void addDecimalOptions(QList<QCommandLineOption>& options, ActionUses first);

// Reads every option of kDecimalOptions that is given into its field of options.
std::optional<UsageError> readDecimalOptions(const QCommandLineParser& parser,
                                             RenderOptions& options);

}  // namespace halvo::render
