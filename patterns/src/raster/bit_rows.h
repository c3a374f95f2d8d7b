#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/picture.h"

// Rows of a one-bit picture written from the batches' coverage bits and colour rows.
namespace halvo::detail {

// Whether c is one of the two colours a one-bit picture holds.
constexpr bool isBlackOrWhite(Colour c) {
    return c == kBlack || c == kWhite;
}

// Sets every pixel of bits to black or white.
void fillBits(BitPicture& bits, bool black);

// Lays a row of coverage bits (pixel x in bit x % 64 of word x / 64, at least
// (width + 63) / 64 words) on a bit row of `width` pixels: covered pixels take `colour` and,
// with a background, the others take it; without one they keep what they hold. Both colours
// are black or white.
void coverBitRow(std::span<std::uint8_t> row, std::int32_t width, const std::uint64_t* coverage,
                 Colour colour, std::optional<Colour> background);

// Sets pixels [from, to) of a bit row from pixels[from, to): black where kBlack, white
// elsewhere.
void packPixels(std::span<std::uint8_t> row, const Colour* pixels, std::int64_t from,
                std::int64_t to);

// Writes every pixel of bits over picture, which has bits' size, as kBlack or kWhite; rows
// in bands on every core.
void widenInto(const BitPicture& bits, Picture& picture);

}  // namespace halvo::detail
