#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "halvo/patterns/bilevel_conversion.h"
#include "halvo/patterns/picture.h"

// What a failing picture comparison leaves behind: the picture drawn, the one expected and a
// picture of where they differ, in the build folder, named in the failure message.
namespace halvo::testing {

// The folder the pictures go to: HALVO_FAILED_PICTURES_DIR, which the build sets to
// failed-pictures in the build folder ("failed-pictures" under the working folder without it).
inline std::filesystem::path failedPicturesFolder() {
#ifdef HALVO_FAILED_PICTURES_DIR
    return HALVO_FAILED_PICTURES_DIR;
#else
    return "failed-pictures";
#endif
}

// Where drawn and expected differ, over the larger of their sizes: red where the pixels differ
// or lie in one picture only, the drawn pixel faded three quarters to white where they agree.
inline Picture differenceOf(const Picture& drawn, const Picture& expected) {
    const std::int32_t width = std::max(drawn.width(), expected.width());
    const std::int32_t height = std::max(drawn.height(), expected.height());
    const auto inside = [](const Picture& p, std::int32_t x, std::int32_t y) {
        return x < p.width() && y < p.height();
    };
    Picture difference(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            if (!inside(drawn, x, y) || !inside(expected, x, y) ||
                drawn.pixel(x, y) != expected.pixel(x, y)) {
                difference.setPixel(x, y, opaque(0xFF0000));
                continue;
            }
            const Colour c = drawn.pixel(x, y);
            const auto faded = [c](unsigned shift) {
                return (255 - (255 - ((c >> shift) & 0xFFU)) / 4) << shift;
            };
            difference.setPixel(x, y, opaque(faded(16) | faded(8) | faded(0)));
        }
    }
    return difference;
}

// The picture as a binary PPM (P6), opaque; false when the file cannot be written.
inline bool writePpm(const std::filesystem::path& file, const Picture& picture) {
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << picture.width() << ' ' << picture.height() << "\n255\n";
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        for (const Colour c : picture.row(y)) {
            const char rgb[] = {static_cast<char>((c >> 16) & 0xFFU),
                                static_cast<char>((c >> 8) & 0xFFU), static_cast<char>(c & 0xFFU)};
            out.write(rgb, sizeof rgb);
        }
    }
    return static_cast<bool>(out);
}

// A file name from the running test's name, what is compared and a count of the pictures kept
// so far (so that a later failure does not take an earlier one's files): letters, digits, '-'
// and '.' kept, anything else made '_'.
inline std::string failedPictureStem(const std::string& what) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    static int kept = 0;
    std::string stem =
        (test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() + "." + what
                         : what) +
        "." + std::to_string(++kept);
    std::replace_if(
        stem.begin(), stem.end(),
        [](char c) {
            return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '.');
        },
        '_');
    return stem;
}

// Writes drawn, expected and their difference as <test>.<what>.{drawn,expected,diff}<extension>
// with write(file, picture) and gives the line for the failure message: where they are, or
// that they could not be written. The comparison fails either way.
template <class Write>
std::string keepFailedPictures(const std::string& what, const Picture& drawn,
                               const Picture& expected, const char* extension, Write write) {
    const std::filesystem::path folder = failedPicturesFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string stem = (folder / failedPictureStem(what)).string();
    const std::string drawnFile = stem + ".drawn" + extension;
    const std::string expectedFile = stem + ".expected" + extension;
    const std::string diffFile = stem + ".diff" + extension;
    if (error || !write(drawnFile, drawn) || !write(expectedFile, expected) ||
        !write(diffFile, differenceOf(drawn, expected))) {
        return "; the pictures could not be written to " + folder.string();
    }
    return "; drawn " + drawnFile + ", expected " + expectedFile + ", difference (red) " + diffFile;
}

// Success when drawn equals expected pixel for pixel; on failure the size or the first
// differing pixel and how many differ, with the three pictures written by write (as
// keepFailedPictures).
template <class Write>
::testing::AssertionResult sameBitsKeeping(const BitPicture& drawn, const BitPicture& expected,
                                           const std::string& what, const char* extension,
                                           Write write) {
    if (drawn == expected) {
        return ::testing::AssertionSuccess();
    }
    std::string where = "the pictures differ in size: " + std::to_string(drawn.width()) + " x " +
                        std::to_string(drawn.height()) + ", expected " +
                        std::to_string(expected.width()) + " x " +
                        std::to_string(expected.height());
    std::int64_t count = 0;
    if (drawn.width() == expected.width() && drawn.height() == expected.height()) {
        for (std::int32_t y = 0; y < drawn.height(); ++y) {
            for (std::int32_t x = 0; x < drawn.width(); ++x) {
                if (drawn.black(x, y) != expected.black(x, y) && count++ == 0) {
                    where = "first at " + std::to_string(x) + ", " + std::to_string(y);
                }
            }
        }
        where = std::to_string(count) + " pixels differ, " + where;
    }
    return ::testing::AssertionFailure()
           << where
           << keepFailedPictures(what, pictureOf(drawn), pictureOf(expected), extension, write);
}

// sameBitsKeeping, the pictures written as PPM.
inline ::testing::AssertionResult sameBits(const BitPicture& drawn, const BitPicture& expected,
                                           const std::string& what = "bits") {
    return sameBitsKeeping(drawn, expected, what, ".ppm", writePpm);
}

}  // namespace halvo::testing
