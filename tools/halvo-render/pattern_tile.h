#pragma once

#include "halvo/patterns/outcome.h"
#include "halvo/patterns/picture.h"
#include "halvo/patterns/screen.h"
#include "render_options.h"

namespace halvo::render {

// The repeat that the last action drawing Frame2 gives by its construction: the tone's tile;
// a pattern's repeat as its registry entry gives it; the shrunk Frame1 for f1-to-f2. Refused,
// saying why, when it draws no repeat: a pattern's own refusal (random displacements or sizes,
// Circle's rings), no action on Frame2, a tone whose repeat is over kMaxTileSide, a gradation
// or a halftone.
Outcome<TileSize> plannedTile(const RenderOptions& options);

// The smallest repeat of the picture whose sides divide planned's, checked over every pixel.
// Refused, saying why, when the picture does not repeat with planned (the sheet's edges break
// it) or when the sheet does not hold it twice along a side, so that it cannot be checked.
Outcome<TileSize> verifiedTile(const Picture& picture, TileSize planned);

// True when picture(x, y) == picture(x mod width, y mod height) everywhere; sides from 1.
bool repeatsEvery(const Picture& picture, std::int32_t width, std::int32_t height);

// The width x height rectangle at the picture's top-left corner, both inside the picture.
Picture topLeft(const Picture& picture, TileSize size);

}  // namespace halvo::render
