#pragma once

#include <QString>

#include <memory>
#include <variant>

#include "halvo/patterns/screened_sheet.h"
#include "render_options.h"

namespace halvo::render {

// The --art as darkness, loaded as --load loads (its limits; damaged files refused); nullptr
// when the run has no halftone; the one-line reason when it cannot be loaded.
std::variant<std::shared_ptr<const ArtDarkness>, QString> loadArt(const RenderOptions& options);

// The run's options with Frame2 at the art's pixel size when no --sheet is given (at the run's
// dpi); as given otherwise.
RenderOptions sizedToArt(const RenderOptions& options, const ArtDarkness* art);

// What a screened action shows: the flat tone, the run's gradation, or the art.
SheetContent contentOf(ScreenedKind kind, const RenderOptions& options,
                       std::shared_ptr<const ArtDarkness> art);

}  // namespace halvo::render
