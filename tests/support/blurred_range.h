#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// The tests' own measure of a sheet's evenness: the range of its local tone through a Gaussian,
// taken straight from a rendered picture.
namespace halvo::testing {

// The range, max - min in points of tone value, of ink(x, y) (1 black, 0 white) over the
// width x height picture seen through a Gaussian of sigma pixels cut off at 4 sigma (its
// weights summing to 1), where the blur lies wholly inside the picture: a border of 4 sigma
// (rounded up) is dropped on every side.
template <class Ink>
double blurredRange(const Ink& ink, std::int32_t width, std::int32_t height, double sigma) {
    const auto reach = static_cast<std::int32_t>(std::ceil(4 * sigma));
    std::vector<double> weights;
    double total = 0;
    for (std::int32_t t = -reach; t <= reach; ++t) {
        weights.push_back(std::exp(-static_cast<double>(t) * t / (2 * sigma * sigma)));
        total += weights.back();
    }
    for (double& w : weights) {
        w /= total;
    }
    const auto w = static_cast<std::size_t>(width);
    std::vector<double> inked(w * static_cast<std::size_t>(height));
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            inked[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)] = ink(x, y);
        }
    }
    // Along x, for every row.
    std::vector<double> across(w * static_cast<std::size_t>(height), 0);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = reach; x < width - reach; ++x) {
            double sum = 0;
            for (std::int32_t t = -reach; t <= reach; ++t) {
                sum += weights[static_cast<std::size_t>(t + reach)] *
                       inked[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x + t)];
            }
            across[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)] = sum;
        }
    }
    double low = 1;
    double high = 0;
    for (std::int32_t y = reach; y < height - reach; ++y) {
        for (std::int32_t x = reach; x < width - reach; ++x) {
            double sum = 0;
            for (std::int32_t t = -reach; t <= reach; ++t) {
                sum += weights[static_cast<std::size_t>(t + reach)] *
                       across[static_cast<std::size_t>(y + t) * w + static_cast<std::size_t>(x)];
            }
            low = std::min(low, sum);
            high = std::max(high, sum);
        }
    }
    return 100 * std::max(0.0, high - low);
}

}  // namespace halvo::testing
