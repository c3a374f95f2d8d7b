#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>

#include <optional>

#include "render_options.h"

namespace halvo::render {

// Whether the actions hold a screened action of this kind.
bool holdsScreened(const RenderOptions& options, ScreenedKind kind);

// The options of `gradation` and `halftone` besides the decimal ones: --radial and --art.
void addScreenedOptions(QList<QCommandLineOption>& options);

// Reads them into options. Refuses --direction with --radial and `halftone` without --art.
std::optional<UsageError> readScreenedOptions(const QCommandLineParser& parser,
                                              RenderOptions& options);

}  // namespace halvo::render
