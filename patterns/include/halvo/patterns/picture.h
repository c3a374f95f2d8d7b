#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace halvo {

// A colour as 0xFFRRGGBB: red, green and blue, with the top byte set as an opaque alpha, so
// that a picture's pixels are those of an opaque 32-bit display image as they stand.
using Colour = std::uint32_t;

inline constexpr Colour kWhite = 0xFFFFFFFFU;
inline constexpr Colour kBlack = 0xFF000000U;

// The red, green and blue bits of a colour.
inline constexpr Colour kRgbBits = 0x00FFFFFFU;

// The colour of an 0xRRGGBB value (higher bits ignored).
constexpr Colour opaque(std::uint32_t rgb) {
    return 0xFF000000U | (rgb & kRgbBits);
}

// A grid of RGB pixels, row by row from the top-left corner. A default picture is 0 x 0.
class Picture {
  public:
    Picture() = default;
    // A width x height picture filled with `fill`; a negative size gives a 0 x 0 picture.
    Picture(std::int32_t width, std::int32_t height, Colour fill = kWhite);

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }

    // The pixel at column x, row y; both must lie inside the picture.
    Colour pixel(std::int32_t x, std::int32_t y) const { return pixels_[index(x, y)]; }
    void setPixel(std::int32_t x, std::int32_t y, Colour c) { pixels_[index(x, y)] = c; }

    // Row y (0 <= y < height) as width() pixels.
    std::span<Colour> row(std::int32_t y);
    std::span<const Colour> row(std::int32_t y) const;

    // Every pixel, row after row.
    const std::vector<Colour>& pixels() const { return pixels_; }

    friend bool operator==(const Picture&, const Picture&) = default;

  private:
    std::size_t index(std::int32_t x, std::int32_t y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::vector<Colour> pixels_;
};

}  // namespace halvo
