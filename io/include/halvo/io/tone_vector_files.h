#pragma once

#include <cstdint>

#include "halvo/io/bilevel_files.h"
#include "halvo/patterns/tone_outline.h"

namespace halvo::io {

// An SVG page of width x height units (one a pixel; at least 1 x 1), its physical size at dpi
// (svgPageLength), clipped to the page, holding one path a mark: black marks on a white page
// (unpainted with transparent), or white ones on a black ground; a transparent black ground is one
// even-odd path, the marks its holes. Coordinates to a thousandth of a pixel. Refuses an empty page
// or a dpi not above 0.
Outcome<EncodedBytes> encodeToneSvg(const ToneMarks& marks, std::int32_t width, std::int32_t height,
                                    double dpi, bool transparent);

// A one-page PDF of the page's physical size at dpi (pdfPageLength), holding the marks as
// filled paths at their places (no saved graphics state around each, which slows readers down)
// in one Flate-compressed content stream, arcs as area-true cubics:
// black on the paper, or white on a black ground (one even-odd path with transparent).
Outcome<EncodedBytes> encodeTonePdf(const ToneMarks& marks, std::int32_t width, std::int32_t height,
                                    double dpi, bool transparent);

}  // namespace halvo::io
