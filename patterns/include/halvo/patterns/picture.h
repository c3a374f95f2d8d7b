#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace halvo {

// A colour as 0x00RRGGBB; the top byte is always zero inside the engine.
using Colour = std::uint32_t;

inline constexpr Colour kWhite = 0xFFFFFFU;
inline constexpr Colour kBlack = 0x000000U;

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
