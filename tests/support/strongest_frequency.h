#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

// The strongest frequency of a picture, found by a plain two-dimensional DFT: the tests'
// measure of the ruling and angle a screen draws.
namespace halvo::testing {

// A ruling in lines per inch and its angle in degrees on the page (counter-clockwise from the
// horizontal, y of the picture downward).
struct Frequency {
    double lpi;
    double angle;
};

// A DFT bin of a side-long transform as a frequency in (-side / 2, side / 2].
inline double signedFrequency(std::size_t bin, std::int32_t side) {
    const auto frequency = static_cast<double>(bin);
    return 2 * frequency > side ? frequency - side : frequency;
}

// Takes every frequency.
struct AnyFrequency {
    bool operator()(const Frequency& /*frequency*/) const { return true; }
};

// The strongest non-zero frequency of ink(x, y) (1 black, 0 white) over the width x height
// rectangle at (0, 0), which should hold whole periods of the picture, of those that `taken`
// takes; dpi turns it into lines per inch. The first of equally strong bins wins, rows before
// columns.
template <class Ink, class Taken = AnyFrequency>
Frequency strongestFrequency(const Ink& ink, std::int32_t width, std::int32_t height, double dpi,
                             Taken taken = {}) {
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    double mean = 0;
    for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            mean += ink(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
        }
    }
    mean /= static_cast<double>(w * h);
    const auto turnsOf = [](std::size_t n) {
        std::vector<std::complex<double>> turns(n);
        for (std::size_t i = 0; i < n; ++i) {
            turns[i] = std::polar(
                1.0, -2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
        }
        return turns;
    };
    const auto along = turnsOf(w);
    const auto down = turnsOf(h);
    // Along each row, then down each column.
    std::vector<std::complex<double>> rows(w * h);
    for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t f = 0; f < w; ++f) {
            std::complex<double> sum = 0;
            for (std::size_t x = 0; x < w; ++x) {
                const double value =
                    ink(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)) - mean;
                sum += value * along[(f * x) % w];
            }
            rows[y * w + f] = sum;
        }
    }
    double strongest = 0;
    Frequency found{0, 0};
    for (std::size_t fx = 0; fx < w; ++fx) {
        for (std::size_t fy = 0; fy < h; ++fy) {
            std::complex<double> sum = 0;
            for (std::size_t y = 0; y < h; ++y) {
                sum += rows[y * w + fx] * down[(fy * y) % h];
            }
            const double perPixelX = signedFrequency(fx, width) / width;
            const double perPixelY = signedFrequency(fy, height) / height;
            const Frequency here{dpi * std::hypot(perPixelX, perPixelY),
                                 std::atan2(-perPixelY, perPixelX) * 180 / std::numbers::pi};
            if (std::abs(sum) > strongest + 1e-6 && taken(here)) {
                strongest = std::abs(sum);
                found = here;
            }
        }
    }
    return found;
}

}  // namespace halvo::testing
