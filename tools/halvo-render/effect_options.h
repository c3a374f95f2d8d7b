#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "render_options.h"

namespace halvo::render {

// The effects, in the order --help lists them.
inline constexpr std::array<EffectKind, 3> kEffectKinds{EffectKind::Focus, EffectKind::Speed,
                                                        EffectKind::Flash};

// The action name of an effect: "focus", "speed" or "flash".
QString effectName(EffectKind effect);

// The sheet the run draws effect lines on: Frame2's size (the --sheet, or kFrame2Side square)
// at the run's dpi (io::kDefaultDpi when it has none).
EffectSheet effectSheetOf(const RenderOptions& options);

// The options of the effect lines, made from the engine's setting tables: one option a setting
// name, shared by the effects whose tables hold it (--count sets focus's, speed's and flash's),
// a setting of two numbers (centre X,Y; inner and outer WxH) one option; a name another option
// of halvo-render already takes (--angle, --spacing) goes by the effect's name before it
// (--speed-angle). Besides them --taper and --fill-outside.
void addEffectOptions(QList<QCommandLineOption>& options);

// Each effect option's name with the actions that use it, for the warning that no action of
// the run does.
std::vector<std::pair<QString, ActionUses>> effectOptionUses();

// The tapers' names, in the engine's order.
QStringList taperNames();

// Reads the effect options into options' settings once the actions, --dpi and --sheet are in:
// each setting at its table's default on the sheet unless given; a length in mm may be given
// in px ("600,800px"). Refuses text that is not a number (or not two, "X,Y" or "WxH", where
// the setting has two), an unknown taper, and settings the engine refuses for an effect among
// the actions, with the engine's reason after the effect's name: "focus: count must be from 1
// to 5000, not 0".
std::optional<UsageError> readEffectOptions(const QCommandLineParser& parser,
                                            RenderOptions& options);

}  // namespace halvo::render
