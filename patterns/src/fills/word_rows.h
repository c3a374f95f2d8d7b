#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "halvo/patterns/bit_picture.h"

// One-bit pictures as rows of 64-bit words for the page fills: pixel x of a row is bit
// 63 - x % 64 of word x / 64, so that shifting a word right moves pixels to the right; the
// bits past the width are 0.
namespace halvo::fills {

struct WordRows {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int64_t words = 0;  // a row's words: (width + 63) / 64
    std::vector<std::uint64_t> bits;

    // An all-white width x height picture (std::bad_alloc when it does not fit).
    static WordRows blank(std::int32_t width, std::int32_t height);

    std::uint64_t* row(std::int64_t y) { return bits.data() + y * words; }
    const std::uint64_t* row(std::int64_t y) const { return bits.data() + y * words; }
};

// The picture's words, and a word row stored into a picture's row (its bits past the width
// kept 0).
WordRows wordsOf(const BitPicture& picture);
void storeRow(const std::uint64_t* words, std::span<std::uint8_t> row, std::int32_t width);
// A picture row's words from pixel 64 x firstWord on, `count` words (past the row: 0).
void loadRow(std::span<const std::uint8_t> row, std::int64_t firstWord, std::int64_t count,
             std::uint64_t* words);

// The line art closed by a disc of diameter closeGap (>= 1): every pixel within closeGap / 2
// of a black one, (2 dx)^2 + (2 dy)^2 <= closeGap^2, is black. Worked out on words, each row
// the union over dy of row y + dy spread sideways by the disc's half-width at dy, in bands of
// rows on every worker.
WordRows closedLines(const WordRows& lines, std::int32_t closeGap);

// Sets pixels [from, to) of a word row.
void setSpan(std::uint64_t* words, std::int64_t from, std::int64_t to);

// A half-open run of pixels along a row.
struct Span {
    std::int32_t from = 0;
    std::int32_t to = 0;
};

// The runs of white pixels of each row, row by row in row-major order: row y's runs are
// spans[rowStart[y]] up to spans[rowStart[y + 1]].
struct RowRuns {
    std::vector<std::int64_t> rowStart;  // height + 1 entries
    std::vector<Span> spans;
};

RowRuns whiteRuns(const WordRows& picture);

}  // namespace halvo::fills
