#pragma once

#include <cstdint>

#include "halvo/patterns/frame.h"

namespace halvo {

// Repeats all of frame1's picture, scaled to frame1's width and height / ratio, as abutting
// tiles over the whole of frame2, rows from the top, columns from the left; the last row and
// column run past frame2's edges. ratio must be at least 1. A black-and-white tile keeps a frame2
// held at one bit a pixel so, and frame1 is never widened.
void tileAcross(Frame& frame1, Frame& frame2, std::int32_t ratio);

// Copies the (ratio x 80)-pixel square at frame2's top-left corner, scaled, over all of
// frame1's picture (whatever its size). ratio must be at least 1.
void copyCorner(Frame& frame2, Frame& frame1, std::int32_t ratio);

// The frames' control sizes.
inline constexpr std::int32_t kFrame1Side = 200;
inline constexpr std::int32_t kFrame2Side = 1600;

}  // namespace halvo
