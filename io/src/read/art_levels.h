#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// Darkness at 16 bits (1 - luma, the Rec. 709 weights on the stored values) of one sample or
// pixel, for the readers that turn art into darkness. Transparent art lies on white paper.
namespace halvo::io::art_levels {

inline constexpr double kRed = 0.2126;
inline constexpr double kGreen = 0.7152;
inline constexpr double kBlue = 0.0722;
inline constexpr double kFull = 65535;

// luma on a 0 to 65535 scale; above it reads as white.
inline std::uint16_t ofLuma(double luma) {
    return static_cast<std::uint16_t>(kFull - std::round(std::min(luma, kFull)));
}

inline std::uint16_t ofRgb8(int r, int g, int b) {
    return ofLuma(257 * (kRed * r + kGreen * g + kBlue * b));
}

inline std::uint16_t ofRgb16(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return ofLuma(kRed * r + kGreen * g + kBlue * b);
}

inline std::uint16_t ofGrey8(int grey) {
    return static_cast<std::uint16_t>((255 - grey) * 257);
}

inline std::uint16_t ofGrey16(std::uint32_t grey) {
    return static_cast<std::uint16_t>(65535 - grey);
}

// The darkness of a colour of the given alpha (0 to maximum, the colour not premultiplied)
// laid on white paper: darkness x alpha / maximum, rounded. Alpha 0 is white whatever the
// colour; full alpha keeps the darkness.
inline std::uint16_t overWhite(std::uint16_t darkness, std::uint32_t alpha, std::uint32_t maximum) {
    return static_cast<std::uint16_t>((std::uint64_t{darkness} * alpha + maximum / 2) / maximum);
}

}  // namespace halvo::io::art_levels
