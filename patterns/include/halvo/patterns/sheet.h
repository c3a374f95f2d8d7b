#pragma once

#include <array>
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

inline constexpr double kPaperMmPerInch = 25.4;

// A paper a sheet may be named by: its name (lower case), its label in the window (English;
// the window translates it) and its portrait size.
struct Paper {
    std::string_view name;
    std::string_view label;
    double widthMm;
    double heightMm;
};

// Every paper, in the order they are offered; B4 and B5 are of the JIS B series.
inline constexpr std::array kPapers{
    Paper{"a3", "A3", 297, 420},
    Paper{"a4", "A4", 210, 297},
    Paper{"a5", "A5", 148, 210},
    Paper{"b4", "B4 (JIS)", 257, 364},
    Paper{"b5", "B5 (JIS)", 182, 257},
    Paper{"letter", "Letter", 8.5 * kPaperMmPerInch, 11 * kPaperMmPerInch},
    Paper{"legal", "Legal", 8.5 * kPaperMmPerInch, 14 * kPaperMmPerInch},
    Paper{"tabloid", "Tabloid", 11 * kPaperMmPerInch, 17 * kPaperMmPerInch},
};

// Appended to a paper's name, it names the paper turned to landscape: "a4-landscape".
inline constexpr std::string_view kLandscapeSuffix = "-landscape";

// The size of a sheet given as text, in any case, at dpi dots per inch. The text is the name of
// one of kPapers (portrait, or landscape with kLandscapeSuffix appended), or WxH with a unit:
// "257x364mm", "8.5x11in" (decimals allowed) or "6000x8000px" (whole pixels). Lengths become pixels
// rounded to the nearest (B4 at 600 dpi is 6071 x 8598). Refused, with a one-line reason: an
// unknown name or unit, a size that is not a number, zero, negative or rounds to no pixel, a sheet
// over kMaxSheetPixels, a dpi not above 0.
Outcome<SheetSize> parseSheetSize(std::string_view text, double dpi);

}  // namespace halvo
