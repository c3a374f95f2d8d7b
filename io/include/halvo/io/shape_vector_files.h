#pragma once

#include <cstdint>
#include <span>

#include "halvo/io/bilevel_files.h"
#include "halvo/patterns/filled_shapes.h"

// Filled shapes (effect lines and the like) written as vector paths, point for point.
namespace halvo::io {

// An SVG page of width x height units (one a pixel; at least 1 x 1), its physical size at dpi
// (svgPageLength), white unless transparent, clipped to the page, holding one black even-odd
// `<path>` a shape with each ring a closed subpath. Points to a thousandth of a pixel; a shape
// with a point that is not finite is left out, as drawFilledShapes leaves it undrawn. Refuses
// an empty page or a dpi not above 0.
Outcome<EncodedBytes> encodeShapesSvg(std::span<const FilledShape> shapes, std::int32_t width,
                                      std::int32_t height, double dpi, bool transparent);

// A one-page PDF of the page's physical size at dpi (pdfPageLength): white paper unless
// transparent, clipped to the page, each shape one path filled black in DeviceGray by the
// even-odd rule (f*), in one Flate-compressed content stream. Points and refusals as for SVG.
Outcome<EncodedBytes> encodeShapesPdf(std::span<const FilledShape> shapes, std::int32_t width,
                                      std::int32_t height, double dpi, bool transparent);

}  // namespace halvo::io
