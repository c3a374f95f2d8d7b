/*
 * Converts between a picture of one colour a pixel and one of a single bit a pixel. Towards bits,
 * bands of rows are packed in parallel and share one flag, which a pixel that is neither black nor
 * white clears, so the caller gets the whole picture or nothing.
 */
#include "halvo/patterns/bilevel_conversion.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "halvo/patterns/parallel_bands.h"
#include "raster/bit_rows.h"

namespace halvo {
namespace {

constexpr std::int64_t kRowsPerBand = 64;

// Packs row y of picture into bits; false when a pixel is neither black nor white.
bool packRow(const Picture& picture, std::int32_t y, BitPicture& bits) {
    const auto pixels = picture.row(y);
    auto packed = bits.row(y);
    for (std::size_t x = 0; x < pixels.size(); x += 8) {
        unsigned byte = 0;
        bool other = false;
        const std::size_t end = std::min(pixels.size(), x + 8);
        for (std::size_t i = x; i < end; ++i) {
            const bool isBlack = pixels[i] == kBlack;
            other |= !isBlack && pixels[i] != kWhite;
            // The leftmost pixel takes the highest bit: black at i - x of 0 and 2 gives 0x80 |
            // 0x20 = 0xA0. A last group of fewer than 8 pixels leaves its low bits 0.
            byte |= (isBlack ? 0x80U : 0U) >> (i - x);
        }
        if (other) {
            return false;
        }
        packed[x / 8] = static_cast<std::uint8_t>(byte);
    }
    return true;
}

}  // namespace

std::optional<BitPicture> bilevelOf(const Picture& picture) {
    if (picture.empty()) {
        return std::nullopt;
    }
    auto blank = BitPicture::blank(picture.width(), picture.height());
    if (!blank) {
        return std::nullopt;
    }
    BitPicture bits = std::move(blank).value();
    std::atomic<bool> bilevel{true};
    forEachBand(picture.height(), kRowsPerBand, [&](std::int64_t begin, std::int64_t end) {
        // Relaxed order is enough, as the flag only stops work early: a band that still reads true
        // packs some rows in vain.
        for (auto y = begin; y < end && bilevel.load(std::memory_order_relaxed); ++y) {
            if (!packRow(picture, static_cast<std::int32_t>(y), bits)) {
                bilevel.store(false, std::memory_order_relaxed);
            }
        }
    });
    if (!bilevel.load()) {
        return std::nullopt;
    }
    return bits;
}

Picture pictureOf(const BitPicture& bits) {
    if (bits.empty()) {
        return {};
    }
    Picture picture(bits.width(), bits.height());
    detail::widenInto(bits, picture);
    return picture;
}

}  // namespace halvo
