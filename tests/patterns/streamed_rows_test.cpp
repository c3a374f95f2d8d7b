// Rows of pixels written past the cache, from coverage bits or copied from a buffer: every
// kernel the processor runs against the plain one, at row lengths around the store widths and
// at every start alignment.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "raster/streamed_rows.h"

namespace halvo {
namespace {

constexpr Colour kSet = 0xFF102030U;
constexpr Colour kClear = 0xFFF0E0D0U;
// Differs from both written colours, so a skipped pixel shows as clearly as a write outside the
// row.
constexpr Colour kUntouched = 0xFF555555U;

std::vector<std::uint64_t> randomBits(std::size_t width, std::uint32_t seed) {
    std::mt19937_64 draws(seed);
    // Rounds up to whole words and adds one, so reading a word beyond the last needed one stays
    // inside the buffer. A width of 65 gives three words.
    std::vector<std::uint64_t> bits((width + 63) / 64 + 1);
    for (auto& word : bits) {
        word = draws();
    }
    return bits;
}

TEST(StreamedRows, EveryWriterWritesThePlainRowAndNothingAroundIt) {
    const auto writers = detail::bitRowWriters().kernels;
    // The tests take the last kernel as the reference, so the plain one must stay at the end of
    // the list.
    ASSERT_EQ(std::string(writers.back().name), "plain");
    for (const std::size_t width : {1U, 7U, 8U, 15U, 16U, 17U, 31U, 63U, 64U, 65U, 203U, 1600U}) {
        const auto bits = randomBits(width, static_cast<std::uint32_t>(width));
        // Sixteen starts one pixel apart cover every position within 64 bytes for four-byte
        // colours.
        for (std::size_t offset = 0; offset < 16; ++offset) {
            std::vector<Colour> expected(width + 32, kUntouched);
            detail::bitRowWriters().kernels.back().function(
                std::span(expected).subspan(offset, width), bits.data(), kSet, kClear);
            for (const auto& writer : writers) {
                SCOPED_TRACE(std::string(writer.name) + " width " + std::to_string(width) +
                             " offset " + std::to_string(offset));
                // With an offset of at most 15, at least 17 filler pixels follow the row.
                // Comparing the whole buffer then catches writes on either side as well as wrong
                // pixels.
                std::vector<Colour> row(width + 32, kUntouched);
                writer.function(std::span(row).subspan(offset, width), bits.data(), kSet, kClear);
                EXPECT_EQ(row, expected);
            }
        }
    }
}

TEST(StreamedRows, ThePlainWriterReadsBitXOfWordXOver64) {
    // Bits 0 and 63 of the first word are pixels 0 and 63, and bit 1 of the second is pixel 64 + 1
    // = 65.
    const std::vector<std::uint64_t> bits{0x8000000000000001ULL, 0x2ULL, 0};
    std::vector<Colour> row(70, kUntouched);
    detail::bitRowWriters().kernels.back().function(row, bits.data(), kSet, kClear);
    for (std::size_t x = 0; x < row.size(); ++x) {
        EXPECT_EQ(row[x], (x == 0 || x == 63 || x == 65) ? kSet : kClear) << x;
    }
}

TEST(StreamedRows, EveryCopierCopiesTheRowAndNothingAroundIt) {
    for (const std::size_t width : {1U, 7U, 15U, 16U, 17U, 63U, 64U, 65U, 203U, 1600U}) {
        std::vector<Colour> source(width);
        for (std::size_t x = 0; x < width; ++x) {
            // Gives neighbouring pixels different colours, 0xFF000000 and then 0xFF9E3779, so a
            // copy shifted by one pixel is noticed.
            source[x] = 0xFF000000U | static_cast<Colour>(x * 2654435761U >> 8);
        }
        for (std::size_t offset = 0; offset < 16; ++offset) {
            std::vector<Colour> expected(width + 32, kUntouched);
            // The expected row comes from the standard copy, so here every kernel is tested, the
            // plain one included.
            std::ranges::copy(source, std::span(expected).subspan(offset).begin());
            for (const auto& copier : detail::rowCopiers().kernels) {
                SCOPED_TRACE(std::string(copier.name) + " width " + std::to_string(width) +
                             " offset " + std::to_string(offset));
                std::vector<Colour> row(width + 32, kUntouched);
                copier.function(std::span(row).subspan(offset, width), source.data());
                EXPECT_EQ(row, expected);
            }
        }
    }
}

}  // namespace
}  // namespace halvo
