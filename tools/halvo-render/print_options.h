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

// Stores a decimal option's value ("60", "-12.5", "133.3") in target when it is given; refuses
// text that is not a number or lies outside range, when a range is given.
std::optional<UsageError> readDecimal(const QCommandLineParser& parser, const QString& option,
                                      std::optional<DecimalRange> range, double& target);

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
