#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/screen.h"

// What the eye sees of a tone: the local tone through a blur, and the size of each dot, both
// measured from the drawn picture alone.
namespace halvo::testing {

// The range (highest minus lowest, in points of tone value) of the picture's black share seen
// through a Gaussian of sigma 0.3 mm at dpi, over the pixels at least 4 sigma from the edge. The
// blur is separable, truncated at 4 sigma and normalised; 0 for a picture too small to hold an
// inner pixel.
inline double localToneRange(const BitPicture& picture, double dpi) {
    const double sigma = 0.3 / 25.4 * dpi;
    const auto reach = static_cast<std::int32_t>(std::ceil(4 * sigma));
    const std::int32_t width = picture.width();
    const std::int32_t height = picture.height();
    if (width <= 2 * reach || height <= 2 * reach) {
        return 0;
    }
    std::vector<double> weights(static_cast<std::size_t>(2 * reach + 1));
    double total = 0;
    for (std::int32_t d = -reach; d <= reach; ++d) {
        const double w = std::exp(-d * d / (2 * sigma * sigma));
        weights[static_cast<std::size_t>(d + reach)] = w;
        total += w;
    }
    for (double& w : weights) {
        w /= total;
    }
    // Across the rows first, only at the columns whose blur is kept, then down.
    const std::int32_t innerWidth = width - 2 * reach;
    std::vector<double> across(static_cast<std::size_t>(innerWidth) * height);
    for (std::int32_t y = 0; y < height; ++y) {
        std::vector<double> ink(static_cast<std::size_t>(width));
        for (std::int32_t x = 0; x < width; ++x) {
            ink[static_cast<std::size_t>(x)] = picture.black(x, y) ? 1 : 0;
        }
        for (std::int32_t x = reach; x < width - reach; ++x) {
            double sum = 0;
            for (std::int32_t d = -reach; d <= reach; ++d) {
                sum += weights[static_cast<std::size_t>(d + reach)] *
                       ink[static_cast<std::size_t>(x + d)];
            }
            across[static_cast<std::size_t>(y) * innerWidth + (x - reach)] = sum;
        }
    }
    double low = 1;
    double high = 0;
    for (std::int32_t y = reach; y < height - reach; ++y) {
        for (std::int32_t x = 0; x < innerWidth; ++x) {
            double sum = 0;
            for (std::int32_t d = -reach; d <= reach; ++d) {
                sum += weights[static_cast<std::size_t>(d + reach)] *
                       across[static_cast<std::size_t>(y + d) * innerWidth + x];
            }
            low = std::min(low, sum);
            high = std::max(high, sum);
        }
    }
    return 100 * (high - low);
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
