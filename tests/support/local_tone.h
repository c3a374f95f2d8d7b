#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "blurred_range.h"
#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/screen.h"

// What the eye sees of a tone, measured from the drawn picture alone: its local tone through
// the eye's blur, and the size of each dot.
namespace halvo::testing {

// The range in points of the picture's local tone through a Gaussian of sigma 0.3 mm at dpi,
// a border of 4 sigma dropped.
inline double localToneRange(const BitPicture& picture, double dpi) {
    return blurredRange(
        [&](std::int32_t x, std::int32_t y) { return picture.black(x, y) ? 1.0 : 0.0; },
        picture.width(), picture.height(), 0.3 / 25.4 * dpi);
}

// The black pixels of every dot of the screen whose cell lies wholly inside the picture (its
// centre at least a cell from every edge), each pixel counted for the dot ToneScreen::dotOf
// gives it.
inline std::vector<std::int64_t> wholeDotCounts(const ToneScreen& screen,
                                                const BitPicture& picture) {
    std::map<std::pair<std::int64_t, std::int64_t>, std::int64_t> counts;
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        for (std::int32_t x = 0; x < picture.width(); ++x) {
            const DotIndex dot = screen.dotOf(x, y);
            counts[{dot.i, dot.j}] += picture.black(x, y) ? 1 : 0;
        }
    }
    const double margin = screen.cellSide();
    std::vector<std::int64_t> whole;
    for (const auto& [dot, count] : counts) {
        const SheetPoint centre = screen.dotCentre({dot.first, dot.second});
        if (centre.x >= margin && centre.y >= margin && centre.x <= picture.width() - margin &&
            centre.y <= picture.height() - margin) {
            whole.push_back(count);
        }
    }
    return whole;
}

}  // namespace halvo::testing
