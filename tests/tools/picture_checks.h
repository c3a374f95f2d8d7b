#pragma once

#include <sstream>

#include <gtest/gtest.h>

#include <cstdint>

#include "halvo/patterns/picture.h"

namespace halvo::testing {

// Equal size and pixels; on failure names the size or the first differing pixel rather than
// printing whole pictures.
inline ::testing::AssertionResult samePicture(const Picture& expected, const Picture& actual) {
    if (expected.width() != actual.width() || expected.height() != actual.height()) {
        return ::testing::AssertionFailure()
               << "size " << actual.width() << " x " << actual.height() << ", expected "
               << expected.width() << " x " << expected.height();
    }
    for (std::int32_t y = 0; y < expected.height(); ++y) {
        for (std::int32_t x = 0; x < expected.width(); ++x) {
            if (expected.pixel(x, y) != actual.pixel(x, y)) {
                const auto hex = [](Colour c) {
                    std::ostringstream text;
                    text << "0x" << std::hex << c;
                    return text.str();
                };
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << hex(actual.pixel(x, y))
                       << ", expected " << hex(expected.pixel(x, y));
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// A width x height picture whose neighbouring pixels all differ and whose colours use every
// channel, with black and white in two corners.
inline Picture colourfulPicture(std::int32_t width, std::int32_t height) {
    Picture picture(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const auto seed = static_cast<Colour>(x * 7919 + y * 104729 + 1);
            picture.setPixel(x, y, opaque(seed * 2654435761U));
        }
    }
    picture.setPixel(0, 0, kBlack);
    picture.setPixel(width - 1, height - 1, kWhite);
    return picture;
}

}  // namespace halvo::testing
