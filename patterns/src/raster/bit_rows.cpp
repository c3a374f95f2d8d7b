#include "bit_rows.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <vector>

#include "halvo/patterns/parallel_bands.h"
#include "streamed_rows.h"

namespace halvo::detail {
namespace {

static_assert(std::endian::native == std::endian::little,
              "coverage words are laid on bytes in little-endian order");

constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
constexpr std::int64_t kRowsPerBand = 64;

// Each byte of v with its bits in reverse order: the coverage's first pixel of a byte is its
// lowest bit, a bit row's its highest.
std::uint64_t reversedInBytes(std::uint64_t v) {
    v = ((v >> 1U) & 0x5555555555555555ULL) | ((v & 0x5555555555555555ULL) << 1U);
    v = ((v >> 2U) & 0x3333333333333333ULL) | ((v & 0x3333333333333333ULL) << 2U);
    return ((v >> 4U) & 0x0F0F0F0F0F0F0F0FULL) | ((v & 0x0F0F0F0F0F0F0F0FULL) << 4U);
}

// The pixels of word i (64 pixels) of a bit row that lie inside a row `width` pixels wide, as
// the word is stored (first pixel in the top bit of its first byte).
std::uint64_t insideMask(std::size_t i, std::int32_t width) {
    const auto first = static_cast<std::int64_t>(i) * 64;
    const std::int64_t inside = std::clamp<std::int64_t>(width - first, 0, 64);
    if (inside == 64) {
        return kAllOnes;
    }
    const std::uint64_t low = inside == 0 ? 0 : kAllOnes >> static_cast<unsigned>(64 - inside);
    return reversedInBytes(low);
}

// A row's new words are (((old ^ flip) & keep) | (covered & onCovered)) ^ flip.
struct CoverRule {
    std::uint64_t keep;
    std::uint64_t onCovered;
    std::uint64_t flip;
};

CoverRule ruleFor(Colour colour, std::optional<Colour> background) {
    const std::uint64_t flip = colour == kBlack ? 0 : kAllOnes;
    if (!background) {
        return {kAllOnes, kAllOnes, flip};
    }
    if (*background == colour) {
        return {0, 0, colour == kBlack ? kAllOnes : 0};
    }
    return {0, kAllOnes, flip};
}

// The words a bit row of `bytes` bytes holds, the last one in part when bytes is no multiple
// of 8 (a narrow row).
std::size_t wordsOf(std::size_t bytes) {
    return (bytes + 7) / 8;
}

// Word i of a bit row, bytes past the row's end 0.
std::uint64_t loadWord(std::span<const std::uint8_t> row, std::size_t i) {
    std::uint64_t word = 0;
    std::memcpy(&word, row.data() + 8 * i, std::min<std::size_t>(8, row.size() - 8 * i));
    return word;
}

// Stores word i of a bit row, as far as the row reaches.
void storeWord(std::span<std::uint8_t> row, std::size_t i, std::uint64_t word) {
    std::memcpy(row.data() + 8 * i, &word, std::min<std::size_t>(8, row.size() - 8 * i));
}

// Row y of bits as coverage words (pixel x in bit x % 64 of word x / 64), with the one word
// past the row that the row writers read.
void coverageOfRow(const BitPicture& bits, std::int32_t y, std::vector<std::uint64_t>& words) {
    const auto row = bits.row(y);
    words.assign(wordsOf(row.size()) + 1, 0);
    for (std::size_t i = 0; i < wordsOf(row.size()); ++i) {
        words[i] = reversedInBytes(loadWord(row, i));
    }
}

}  // namespace

void widenInto(const BitPicture& bits, Picture& picture) {
    const BitRowWriter write = bitRowWriters().chosen;
    forEachBand(bits.height(), kRowsPerBand, [&](std::int64_t begin, std::int64_t end) {
        std::vector<std::uint64_t> words;
        for (auto y = begin; y < end; ++y) {
            const auto row = static_cast<std::int32_t>(y);
            coverageOfRow(bits, row, words);
            write(picture.row(row), words.data(), kBlack, kWhite);
        }
    });
}

void fillBits(BitPicture& bits, bool black) {
    forEachBand(bits.height(), kRowsPerBand, [&](std::int64_t begin, std::int64_t end) {
        for (auto y = begin; y < end; ++y) {
            const auto row = bits.row(static_cast<std::int32_t>(y));
            for (std::size_t i = 0; i < wordsOf(row.size()); ++i) {
                storeWord(row, i, black ? insideMask(i, bits.width()) : 0);
            }
        }
    });
}

void coverBitRow(std::span<std::uint8_t> row, std::int32_t width, const std::uint64_t* coverage,
                 Colour colour, std::optional<Colour> background) {
    const CoverRule rule = ruleFor(colour, background);
    for (std::size_t i = 0; i < wordsOf(row.size()); ++i) {
        const std::uint64_t old = loadWord(row, i);
        const std::uint64_t covered = reversedInBytes(coverage[i]);
        storeWord(row, i,
                  ((((old ^ rule.flip) & rule.keep) | (covered & rule.onCovered)) ^ rule.flip) &
                      insideMask(i, width));
    }
}

void packPixels(std::span<std::uint8_t> row, const Colour* pixels, std::int64_t from,
                std::int64_t to) {
    const auto setOne = [&](std::int64_t x) {
        const auto byte = static_cast<std::size_t>(x) / 8;
        const auto bit = static_cast<std::uint8_t>(0x80U >> (static_cast<unsigned>(x) % 8));
        row[byte] =
            static_cast<std::uint8_t>(pixels[x] == kBlack ? row[byte] | bit : row[byte] & ~bit);
    };
    std::int64_t x = from;
    for (; x < to && x % 8 != 0; ++x) {
        setOne(x);
    }
    // Whole bytes are written at once, from eight pixels each.
    for (; x + 8 <= to; x += 8) {
        unsigned byte = 0;
        for (unsigned i = 0; i < 8; ++i) {
            byte |= (pixels[x + i] == kBlack ? 0x80U : 0U) >> i;
        }
        row[static_cast<std::size_t>(x) / 8] = static_cast<std::uint8_t>(byte);
    }
    for (; x < to; ++x) {
        setOne(x);
    }
}

}  // namespace halvo::detail
