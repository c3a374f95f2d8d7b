#include "halvo/patterns/bit_picture.h"

#include <cstring>
#include <string>

#include <algorithm>
#include <new>
#include <utility>

#include "cpu/bit_count.h"

namespace halvo {

namespace {

constexpr std::size_t kStrideAlignment = 8;

// Rows of at least kStrideAlignment bytes are padded to a multiple of it; narrower rows take
// their own bytes, so that a sheet a few pixels wide costs its pixels, not a word a row.
std::size_t strideFor(std::int64_t width) {
    const auto bytes = (static_cast<std::size_t>(width) + 7) / 8;
    if (bytes < kStrideAlignment) {
        return bytes;
    }
    return (bytes + kStrideAlignment - 1) / kStrideAlignment * kStrideAlignment;
}

}  // namespace

BitPicture::BitPicture(const BitPicture& other)
    : width_(other.width_), height_(other.height_), stride_(other.stride_) {
    if (other.bytes_ != nullptr) {
        const std::size_t size = stride_ * static_cast<std::size_t>(height_);
        bytes_.reset(static_cast<std::uint8_t*>(std::malloc(size)));  // NOLINT
        if (bytes_ == nullptr) {
            throw std::bad_alloc();
        }
        std::memcpy(bytes_.get(), other.bytes_.get(), size);
    }
}

BitPicture& BitPicture::operator=(const BitPicture& other) {
    if (this != &other) {
        BitPicture copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Outcome<BitPicture> BitPicture::blank(std::int64_t width, std::int64_t height) {
    if (width < 1 || height < 1) {
        return Outcome<BitPicture>::failure("a picture of " + std::to_string(width) + " x " +
                                            std::to_string(height) +
                                            " px has no pixels: each side must be at least 1");
    }
    if (width > kMaxSheetPixels / height) {
        return Outcome<BitPicture>::failure("a picture of " + std::to_string(width) + " x " +
                                            std::to_string(height) + " px is over the limit of " +
                                            std::to_string(kMaxSheetPixels) + " pixels");
    }
    BitPicture picture;
    picture.width_ = static_cast<std::int32_t>(width);
    picture.height_ = static_cast<std::int32_t>(height);
    picture.stride_ = strideFor(width);
    // calloc hands large blocks over as untouched zero pages, so the workers that draw the
    // rows are the first to touch them.
    picture.bytes_.reset(static_cast<std::uint8_t*>(
        std::calloc(picture.stride_, static_cast<std::size_t>(height))));  // NOLINT
    if (picture.bytes_ == nullptr) {
        return Outcome<BitPicture>::failure("out of memory for a picture of " +
                                            std::to_string(width) + " x " + std::to_string(height) +
                                            " px");
    }
    return picture;
}

std::span<std::uint8_t> BitPicture::row(std::int32_t y) {
    return {bytes_.get() + stride_ * static_cast<std::size_t>(y), stride_};
}

std::span<const std::uint8_t> BitPicture::row(std::int32_t y) const {
    return {bytes_.get() + stride_ * static_cast<std::size_t>(y), stride_};
}

bool BitPicture::black(std::int32_t x, std::int32_t y) const {
    const auto bits = row(y)[static_cast<std::size_t>(x) / 8];
    return ((bits >> (7U - static_cast<unsigned>(x) % 8U)) & 1U) != 0;
}

void BitPicture::setBlack(std::int32_t x, std::int32_t y, bool isBlack) {
    auto& bits = row(y)[static_cast<std::size_t>(x) / 8];
    const auto mask = static_cast<std::uint8_t>(0x80U >> (static_cast<unsigned>(x) % 8U));
    bits = static_cast<std::uint8_t>(isBlack ? (bits | mask) : (bits & ~mask));
}

bool operator==(const BitPicture& a, const BitPicture& b) {
    if (a.width_ != b.width_ || a.height_ != b.height_) {
        return false;
    }
    if (a.empty()) {
        return true;
    }
    return std::memcmp(a.bytes_.get(), b.bytes_.get(),
                       a.stride_ * static_cast<std::size_t>(a.height_)) == 0;
}

double blackPercent(const BitPicture& picture) {
    if (picture.empty()) {
        return 0;
    }
    // The rows lie one after another, their bits past the width 0.
    const std::int64_t blackCount = detail::bitCountKernels().chosen(
        picture.row(0).data(), picture.strideBytes() * static_cast<std::size_t>(picture.height()));
    const auto pixels = static_cast<double>(picture.width()) * picture.height();
    return 100.0 * static_cast<double>(blackCount) / pixels;
}

bool repeatsEvery(const BitPicture& picture, std::int32_t width, std::int32_t height) {
    if (width < 1 || height < 1) {
        return false;
    }
    // Rows below the tile repeat a tile row byte for byte; the tile's own rows repeat their
    // first width pixels along the row.
    for (std::int32_t y = height; y < picture.height(); ++y) {
        if (std::memcmp(picture.row(y).data(), picture.row(y % height).data(),
                        picture.strideBytes()) != 0) {
            return false;
        }
    }
    const std::int32_t tileRows = std::min(height, picture.height());
    for (std::int32_t y = 0; y < tileRows; ++y) {
        for (std::int32_t x = width; x < picture.width(); ++x) {
            if (picture.black(x, y) != picture.black(x % width, y)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace halvo
