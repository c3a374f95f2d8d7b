#pragma once

#include <QCommandLineParser>

#include <optional>

#include "render_options.h"

namespace halvo::render {

// A range of decimal values, bounds included.
struct DecimalRange {
    double minimum;
    double maximum;
};

// The range of an angle or a direction: a turn either way.
inline constexpr DecimalRange kTurnDegrees{-360, 360};

// Stores a decimal option's value in target when it is given: a number in plain or exponent
// spelling ("60", "-12.5", "1.5e2"), one value whatever its spelling. Refuses text that is not
// a number, and a number outside range (one past what a double holds among them), naming it
// as typed.
std::optional<UsageError> readDecimal(const QCommandLineParser& parser, const QString& option,
                                      const DecimalRange& range, double& target);

// The options of print sheets and tones: --sheet, --lpi, --lpcm, --value, --angle, --shape,
// --snap and --tile.
void addPrintOptions(QCommandLineParser& parser);

// Reads them into options once the actions and --dpi are in: a run with `tone` and no --dpi
// takes kToneDefaultDpi; --sheet is measured at the run's dpi; the tone's screen is made (and
// refused, as ToneScreen::make refuses) when the actions hold `tone`. Refuses an unknown sheet,
// a size of no pixels or over the limit, a ruling or value out of range or not a number, an
// unknown shape or snap, and --lpi with --lpcm.
std::optional<UsageError> readPrintOptions(const QCommandLineParser& parser,
                                           RenderOptions& options);

}  // namespace halvo::render
