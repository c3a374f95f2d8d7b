#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "halvo/patterns/outcome.h"

namespace halvo {

// The most pixels a sheet may hold (A3 at 2400 dpi is 28,063 x 39,685 and fits).
inline constexpr std::int64_t kMaxSheetPixels = 1'200'000'000;

// A picture of one bit a pixel: rows from the top, each packed most significant bit first
// (bit 7 of byte 0 is the leftmost pixel), 1 black and 0 white. A row takes strideBytes(): a
// multiple of 8, or for a row of fewer than 8 bytes its own bytes; the bits past the width are
// always 0. A default picture is 0 x 0.
class BitPicture {
  public:
    BitPicture() = default;
    BitPicture(const BitPicture& other);
    BitPicture& operator=(const BitPicture& other);
    BitPicture(BitPicture&&) noexcept = default;
    BitPicture& operator=(BitPicture&&) noexcept = default;
    ~BitPicture() = default;

    // An all-white width x height picture; refused for a side below 1 or more than
    // kMaxSheetPixels pixels, before anything is allocated, and when memory runs out.
    static Outcome<BitPicture> blank(std::int64_t width, std::int64_t height);

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    bool empty() const { return width_ == 0; }

    // Bytes a row takes in memory (a multiple of 8, or rowBytes() under 8), and the
    // (width + 7) / 8 that hold pixels.
    std::size_t strideBytes() const { return stride_; }
    std::size_t rowBytes() const { return (static_cast<std::size_t>(width_) + 7) / 8; }

    // Row y (0 <= y < height) as strideBytes() bytes. Writers keep the bits past the width 0.
    std::span<std::uint8_t> row(std::int32_t y);
    std::span<const std::uint8_t> row(std::int32_t y) const;

    // The pixel at column x, row y, both inside the picture.
    bool black(std::int32_t x, std::int32_t y) const;
    void setBlack(std::int32_t x, std::int32_t y, bool isBlack);

    friend bool operator==(const BitPicture& a, const BitPicture& b);

  private:
    struct FreeBytes {
        void operator()(std::uint8_t* bytes) const { std::free(bytes); }  // NOLINT
    };

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::size_t stride_ = 0;
    std::unique_ptr<std::uint8_t, FreeBytes> bytes_;
};

// The black share of the picture in percent (0 to 100); 0 for an empty picture.
double blackPercent(const BitPicture& picture);

// True when picture(x, y) == picture(x mod width, y mod height) for every pixel, that is when
// a width x height tile cut from the top-left corner repeats into the whole picture. Sides of
// the tile larger than the picture's compare nothing along that side; a side below 1 is false.
bool repeatsEvery(const BitPicture& picture, std::int32_t width, std::int32_t height);

}  // namespace halvo
