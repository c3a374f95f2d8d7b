#pragma once

#include <cstdint>
#include <string>

// The one rule for the physical page of a vector file: a side of `pixels` at dpi (above 0)
// is pixels / dpi inches, written in the unit its kind takes, and each side is written so that
// renderers drawing the page at dpi give exactly `pixels` pixels.
namespace halvo::io {

// The side in millimetres for an SVG page, 0.1 micrometre short of the exact length
// ("25.3999mm" for 600 pixels at 600 dpi, "67.7333mm" for 1600 at 600): rsvg-convert
// rounds a page's pixel count up, so that an exact length it computes a hair over gains a
// pixel (744 pixels at 96 dpi, written "196.85mm", render as 745).
std::string svgPageLength(std::int64_t pixels, double dpi);

// The side in points for a PDF page, exact to six decimals ("120.120000" for 1001 pixels at
// 600 dpi): PDF readers round a page's pixel count to the nearest.
std::string pdfPageLength(std::int64_t pixels, double dpi);

}  // namespace halvo::io
