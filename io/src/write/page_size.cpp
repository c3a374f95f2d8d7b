/*
 * Turns a page side in pixels and a resolution in dpi into the length text of an SVG page, in
 * millimetres, or of a PDF page, in points.
 */
#include "halvo/io/page_size.h"

#include <array>
#include <charconv>
#include <cmath>

namespace halvo::io {

namespace {

// Millimetres in an inch, in tenths of a micrometre.
constexpr double kTenThousandthsPerInch = 254'000;
constexpr double kPointsPerInch = 72;

}  // namespace

std::string svgPageLength(std::int64_t pixels, double dpi) {
    // Counts in ten-thousandths of a millimetre; ceil minus 1 gives the largest whole count
    // strictly below the exact length. 300 pixels at 300 dpi are 254000, so 253999 and
    // "25.3999mm".
    const auto length = static_cast<std::int64_t>(
                            std::ceil(static_cast<double>(pixels) * kTenThousandthsPerInch / dpi)) -
                        1;
    std::string text = std::to_string(length / 10'000);
    std::int64_t fraction = length % 10'000;
    if (fraction != 0) {
        text += '.';
        for (std::int64_t unit = 1000; fraction != 0; unit /= 10) {
            text += static_cast<char>('0' + fraction / unit);
            fraction %= unit;
        }
    }
    return text + "mm";
}

std::string pdfPageLength(std::int64_t pixels, double dpi) {
    std::array<char, 64> text{};
    const auto [end, status] = std::to_chars(text.data(), text.data() + text.size(),
                                             static_cast<double>(pixels) * kPointsPerInch / dpi,
                                             std::chars_format::fixed, 6);
    // Text too long for the 64 characters becomes "0"; 300 pixels at 300 dpi give "72.000000".
    return status == std::errc() ? std::string(text.data(), end) : std::string("0");
}

}  // namespace halvo::io
