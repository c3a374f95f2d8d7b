#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/outcome.h"
#include "halvo/patterns/screen.h"

namespace halvo {

// A closed ring of straight edges on the sheet, from each point to the next and from the last
// back to the first, in sheet pixels (SheetPoint).
using Ring = std::vector<SheetPoint>;

// A black region bounded by rings that never cross one another: a ring inside another is a
// hole and turns the other way, so the even-odd and the non-zero rule fill it alike (vector
// writers may use either). A shape without rings is empty.
struct FilledShape {
    std::vector<Ring> rings;
};

// Draws every shape black into picture, leaving the rest as it is: pixel (x, y) turns black
// when its centre (x + 1/2, y + 1/2) lies inside a shape by the even-odd rule. A centre on an
// edge belongs to the side to its right, and one on a horizontal line of edge ends to the side
// below, so two shapes that share an edge cover each centre along it once, without a gap.
// Rows are drawn in bands on every core; the picture is the same for any number of workers.
// Points outside the picture are allowed and draw nothing there; points that are not finite
// leave their shape undrawn.
void drawFilledShapes(BitPicture& picture, std::span<const FilledShape> shapes);

// A white width x height picture with the shapes drawn on it; refused as BitPicture::blank
// refuses the size.
Outcome<BitPicture> renderFilledShapes(std::span<const FilledShape> shapes, std::int32_t width,
                                       std::int32_t height);

}  // namespace halvo
