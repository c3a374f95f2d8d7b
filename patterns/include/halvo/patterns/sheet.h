#pragma once

#include <cstdint>
#include <string_view>

#include "halvo/patterns/outcome.h"

namespace halvo {

// A sheet's size in pixels at a resolution, and its physical size.
struct SheetSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    double widthMm = 0;
    double heightMm = 0;
    friend bool operator==(const SheetSize&, const SheetSize&) = default;
};

// The size of a sheet given as text at dpi dots per inch. The text is a paper name (a3, a4,
// a5, b4 and b5 of the JIS B series, letter, legal, tabloid; portrait, or landscape with
// "-landscape" appended), or WxH with a unit: "257x364mm", "8.5x11in" (decimals allowed) or
// "6000x8000px" (whole pixels). Lengths become pixels rounded to the nearest (B4 at 600 dpi is
// 6071 x 8598). Refused, with a one-line reason: an unknown name or unit, a size that is not a
// number, zero, negative or rounds to no pixel, a sheet over kMaxSheetPixels, a dpi not above 0.
Outcome<SheetSize> parseSheetSize(std::string_view text, double dpi);

}  // namespace halvo
