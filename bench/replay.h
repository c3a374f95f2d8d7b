#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "clicks.h"
#include "halvo/patterns/canvas.h"
#include "halvo/patterns/picture.h"
#include "halvo/patterns/raster.h"
#include "halvo/patterns/rect.h"
#include "halvo/patterns/reference.h"

namespace halvo::bench {

// The calls of one click, in the order the generator made them.
struct ShapeList {
    std::vector<ShapeCall> calls;
    // The number of FillRect and Ellipse calls.
    std::size_t shapes = 0;
};

// The calls `c` makes on a width x height Frame2, run once with a fixed seed.
ShapeList record(const Click& c, std::int32_t width = 1600, std::int32_t height = 1600);

// The number of FillRect and Ellipse calls `c` makes, counted without keeping them.
std::size_t countShapes(const Click& c);

// How many pixels of `picture` differ in RGB from a same-sized 32-bit image whose rows start
// `strideBytes` apart at `bits`, each pixel 0x??RRGGBB in native byte order (Cairo's RGB24,
// Qt's RGB32); the top byte is ignored.
std::size_t differingPixels(const Picture& picture, const unsigned char* bits,
                            std::ptrdiff_t strideBytes);

}  // namespace halvo::bench
