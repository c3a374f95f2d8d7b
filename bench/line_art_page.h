#pragma once

#include <cstdint>
#include <vector>

#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/page_fills.h"

namespace halvo::bench {

// A page of inked line art to fill: a grid of 5 x 5 closed boxes, each cut in two by a
// diagonal (acute corners), their lines 4 to 8 pixels wide, every other box with a break of
// 12 pixels in its right side; and a point inside each of its 50 halves.
struct LineArtPage {
    BitPicture lines;
    std::vector<PagePoint> areas;
};

LineArtPage lineArtPage(std::int32_t width, std::int32_t height);

}  // namespace halvo::bench
