#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QStringList>

#include <optional>

#include "render_options.h"

namespace halvo::render {

// Whether the actions hold a screened action of this kind.
bool holdsScreened(const RenderOptions& options, ScreenedKind kind);

// Whether an action of the run draws through the tone's screen: tone, gradation, or a halftone
// by threshold (one by diffusion draws none).
bool drawsScreen(const RenderOptions& options);

// The names of halftone's methods, as --screen takes them: "threshold", "diffusion".
QStringList halftoneMethodNames();

// The options of `gradation` and `halftone` besides the decimal ones: --radial, --art and
// --screen.
void addScreenedOptions(QList<QCommandLineOption>& options);

// Reads them into options. Refuses --direction with --radial, `halftone` without --art, an
// unknown --screen, and with --screen diffusion the screen's options when no other action
// draws the screen.
std::optional<UsageError> readScreenedOptions(const QCommandLineParser& parser,
                                              RenderOptions& options);

}  // namespace halvo::render
