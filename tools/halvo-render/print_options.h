#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QStringList>

#include <optional>
#include <string_view>

#include "render_options.h"

namespace halvo::render {

// The names of the engine's dot shapes, papers (each portrait and landscape) and snaps, in the
// order they are offered.
QStringList shapeNames();
QStringList sheetNames();
QStringList snapNames();

// Stores what `named` finds for the option's text in target when the option is given; refuses
// a name it does not know, listing `names`: "--shape: unknown shape 'oval' (choose from ...)".
template <class Value>
std::optional<UsageError> readNamed(const QCommandLineParser& parser, const QString& option,
                                    std::optional<Value> (*named)(std::string_view),
                                    const QStringList& names, Value& target) {
    if (!parser.isSet(option)) {
        return std::nullopt;
    }
    const QString name = parser.value(option);
    const std::optional<Value> value = named(name.toStdString());
    if (!value) {
        return UsageError{QStringLiteral("--%1: unknown %1 '%2' (choose from %3)")
                              .arg(option, name, names.join(QStringLiteral(", ")))};
    }
    target = *value;
    return std::nullopt;
}

// The options of print sheets and tones besides the decimal ones: --sheet, --lpcm, --shape,
// --snap and --tile.
void addPrintOptions(QList<QCommandLineOption>& options);

// Reads them, and the tone's decimal options, into options once the actions and --dpi are in:
// a run with a screened action and no --dpi takes kToneDefaultDpi; --sheet is measured at the
// run's dpi; the tone's screen is made (and refused, as ToneScreen::make refuses) when the
// actions hold a screened action. Refuses an unknown sheet, a size of no pixels or over the
// limit, a ruling out of range or not a number, an unknown shape or snap, and --lpi with
// --lpcm.
std::optional<UsageError> readPrintOptions(const QCommandLineParser& parser,
                                           RenderOptions& options);

}  // namespace halvo::render
