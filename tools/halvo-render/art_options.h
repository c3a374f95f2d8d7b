#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

#include "render_options.h"

namespace halvo::render {

// The options that lay `halftone`'s art on the sheet and set its levels: --art-fit, --art-offset,
// --art-scale and --levels, with the engine's ranges and defaults.
void addArtOptions(QList<QCommandLineOption>& options);

// Each of them with the actions that use it, for the warning that no action of the run does.
std::vector<std::pair<QString, ActionUses>> artOptionUses();

// The placements' names, in the engine's order.
QStringList artFitNames();

// Reads them into options.halftone. Refuses an unknown placement, text that is not the
// numbers an option takes ("X,Y", "B,W,G"), a number out of its setting's range and a black
// point not below the white point, one line naming the option.
std::optional<UsageError> readArtOptions(const QCommandLineParser& parser, RenderOptions& options);

}  // namespace halvo::render
