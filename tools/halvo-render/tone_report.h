#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "halvo/patterns/picture.h"

namespace halvo::render {

// The tone label of a picture: its share of black (0x000000) pixels in percent, and, when both
// dpi and the last pattern's spacing (at least 1) are given, the screen ruling dpi / spacing in
// lines per inch and per centimetre. Every figure is rounded half up to one decimal:
// "tone: 15.2 % at 60.0 lpi (23.6 lines/cm), 600 dpi", or "tone: 15.2 %". An empty picture
// has no black.
QString toneLabel(const Picture& picture, std::optional<std::int32_t> dpi,
                  std::optional<std::int32_t> spacing);

}  // namespace halvo::render
