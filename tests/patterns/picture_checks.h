#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "failed_pictures.h"
#include "halvo/patterns/picture.h"

namespace halvo::testing {

// The share of p's pixels that are black, 0 to 1 (0 for an empty picture).
inline double blackShare(const Picture& p) {
    std::int64_t black = 0;
    for (std::int32_t y = 0; y < p.height(); ++y) {
        for (const Colour c : p.row(y)) {
            black += c == kBlack ? 1 : 0;
        }
    }
    const std::int64_t all = std::int64_t{p.width()} * p.height();
    return all == 0 ? 0.0 : static_cast<double>(black) / static_cast<double>(all);
}

// The first pixel where the two pictures differ and how many do, for failure messages.
inline std::string firstDifference(const Picture& a, const Picture& b) {
    if (a.width() != b.width() || a.height() != b.height()) {
        return "the pictures differ in size";
    }
    std::size_t count = 0;
    std::string first;
    for (std::int32_t y = 0; y < a.height(); ++y) {
        for (std::int32_t x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0) {
                first = std::to_string(x) + "," + std::to_string(y);
            }
        }
    }
    return std::to_string(count) + " pixels differ, first at " + first;
}

// Success when a fast path's picture equals the reference and the reference is between 1 % and
// 99 % black: a solid reference would let a path that drops or adds dots pass. On a difference
// the two pictures and where they differ are written as PPM (see keepFailedPictures).
inline ::testing::AssertionResult sameTwoColourPicture(const Picture& drawn,
                                                       const Picture& reference) {
    const double share = blackShare(reference);
    if (share < 0.01 || share > 0.99) {
        return ::testing::AssertionFailure()
               << "the reference is " << share * 100 << " % black, too near solid to compare on";
    }
    if (!(drawn == reference)) {
        return ::testing::AssertionFailure()
               << firstDifference(drawn, reference)
               << keepFailedPictures("picture", drawn, reference, ".ppm", writePpm);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace halvo::testing
