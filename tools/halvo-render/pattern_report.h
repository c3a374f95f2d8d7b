#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/pattern_registry.h"
#include "halvo/patterns/picture.h"
#include "halvo/patterns/screen.h"
#include "render_options.h"

namespace halvo::render {

// The tone label of a picture: its share of black (0x000000) pixels in percent, and, when both
// dpi and the last pattern's ruling are given, its ruling in lines per inch and per centimetre,
// its angle, and the dpi. Every figure is rounded half up to one decimal:
// "tone: 15.2 % at 84.9 lpi (33.4 lines/cm), 45.0 degrees, 600 dpi"; rings say "in rings" for
// the angle; without them "tone: 15.2 %". An empty picture has no black.
QString toneLabel(const Picture& picture, std::optional<std::int32_t> dpi,
                  std::optional<PatternRuling> ruling);

// The tone label of a one-bit sheet (effect lines): its share of black, "tone: 17.7 %".
QString toneLabel(const BitPicture& sheet);

}  // namespace halvo::render
