#pragma once

#include <sstream>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "failed_pictures.h"
#include "halvo/patterns/picture.h"

#if __has_include(<QImage>)
#include <QImage>
#include <QString>
#endif

namespace halvo::testing {

#if __has_include(<QImage>)
// The picture as a 32-bit PNG through Qt; false when it cannot be written.
inline bool writeFailedPicture(const std::string& file, const Picture& picture) {
    QImage image(picture.width(), picture.height(), QImage::Format_ARGB32);
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (std::int32_t x = 0; x < picture.width(); ++x) {
            line[x] = picture.pixel(x, y);
        }
    }
    return image.save(QString::fromStdString(file), "PNG");
}
inline constexpr const char* kFailedPictureExtension = ".png";
#else
// Tests without Qt's pictures write PPM.
inline bool writeFailedPicture(const std::string& file, const Picture& picture) {
    return writePpm(file, picture);
}
inline constexpr const char* kFailedPictureExtension = ".ppm";
#endif

// Equal size and pixels; on failure names the size or the first differing pixel rather than
// printing whole pictures, and writes both pictures and where they differ (see
// keepFailedPictures and writeFailedPicture).
inline ::testing::AssertionResult samePicture(const Picture& expected, const Picture& actual) {
    if (expected.width() != actual.width() || expected.height() != actual.height()) {
        return ::testing::AssertionFailure()
               << "size " << actual.width() << " x " << actual.height() << ", expected "
               << expected.width() << " x " << expected.height()
               << keepFailedPictures("picture", actual, expected, kFailedPictureExtension,
                                     writeFailedPicture);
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
                       << ", expected " << hex(expected.pixel(x, y))
                       << keepFailedPictures("picture", actual, expected, kFailedPictureExtension,
                                             writeFailedPicture);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// sameBitsKeeping, the pictures written as PNG where the test links Qt's pictures, else PPM.
inline ::testing::AssertionResult sameBitsWritten(const BitPicture& drawn,
                                                  const BitPicture& expected,
                                                  const std::string& what = "bits") {
    return sameBitsKeeping(drawn, expected, what, kFailedPictureExtension, writeFailedPicture);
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
