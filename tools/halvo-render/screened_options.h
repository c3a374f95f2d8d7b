#pragma once

#include <QCommandLineParser>

#include <optional>

#include "render_options.h"

namespace halvo::render {

// Whether the actions hold a screened action of this kind.
bool holdsScreened(const RenderOptions& options, ScreenedKind kind);

// The options of `gradation` (--from, --to, --direction, --radial) and `halftone` (--art,
// --dot-gain, --keep-solid).
void addScreenedOptions(QCommandLineParser& parser);

// Reads them into options, each checked whenever it is given: --from and --to from 0 to 100,
// --dot-gain from 0 to 30, --keep-solid from 0 to 25. Refuses --direction with --radial and
// `halftone` without --art.
std::optional<UsageError> readScreenedOptions(const QCommandLineParser& parser,
                                              RenderOptions& options);

}  // namespace halvo::render
