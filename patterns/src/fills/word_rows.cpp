/*
 * Holds one-bit pictures as 64-bit words so that whole groups of pixels are moved, merged and
 * searched at once. Byte rows come in through loadRow, closedLines thickens the black and
 * whiteRuns lists the white left over, while setSpan and storeRow mark pixels and turn words back
 * into bytes. The picture-wide functions split their work into bands of rows, and each band writes
 * only to its own rows of the result. Searches and shifts rely on the leftmost pixel being the
 * highest bit of a word.
 */
#include "word_rows.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "halvo/patterns/parallel_bands.h"

namespace halvo::fills {
namespace {

constexpr std::int64_t kRowsPerBand = 64;
constexpr std::int64_t kWordBits = 64;

// The swap puts the first byte at the top of the word on a little-endian machine, so the leftmost
// pixel lands in bit 63. Copying with memcpy allows bytes at any alignment.
std::uint64_t bigEndianWord(const std::uint8_t* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return __builtin_bswap64(word);
}

// The mask of the pixels of the last word of a row that lie inside the width.
std::uint64_t lastWordMask(std::int32_t width) {
    const auto used = static_cast<std::int32_t>(width % kWordBits);
    // A width of 70 uses 6 pixels of the last word, so the top six bits stay. A full last word
    // needs its own case, because the general formula would give 0 for it and wipe the word.
    return used == 0 ? ~std::uint64_t{0} : ~(~std::uint64_t{0} >> used);
}

// row |= row moved right (toward larger x) by s >= 1 pixels; row holds `words` words.
void orShiftedRight(std::uint64_t* row, std::int64_t words, std::int64_t s) {
    const std::int64_t q = s / kWordBits;
    const std::int64_t b = s % kWordBits;
    // Going from the last word down reads each source word before it is changed, which lets the
    // shift work in place. For s = 70, word w takes word w - 1 moved by 6 bits and the low 6 bits
    // of word w - 2.
    for (std::int64_t w = words - 1; w >= q; --w) {
        std::uint64_t moved = b == 0 ? row[w - q] : row[w - q] >> b;
        // With b = 0 the shift below would be by 64 bits, which is undefined. Left of word 0 there
        // is nothing to bring in.
        if (b != 0 && w - q - 1 >= 0) {
            moved |= row[w - q - 1] << (kWordBits - b);
        }
        row[w] |= moved;
    }
}

// row |= row moved left (toward smaller x) by s >= 1 pixels.
void orShiftedLeft(std::uint64_t* row, std::int64_t words, std::int64_t s) {
    const std::int64_t q = s / kWordBits;
    const std::int64_t b = s % kWordBits;
    // Upward this time, again so that the source words are still unchanged when read.
    for (std::int64_t w = 0; w + q < words; ++w) {
        std::uint64_t moved = b == 0 ? row[w + q] : row[w + q] << b;
        if (b != 0 && w + q + 1 < words) {
            moved |= row[w + q + 1] >> (kWordBits - b);
        }
        row[w] |= moved;
    }
}

// Every black pixel of row spread to the `reach` pixels either side, by doubling: after each
// step the row holds the union of shifts 0 to `done`.
void spreadSideways(std::uint64_t* row, std::int64_t words, std::int64_t reach) {
    for (std::int64_t done = 0; done < reach;) {
        // A step of at most done + 1 leaves no gap between the old union and its shifted copy. A
        // reach of 5 takes steps of 1, 2 and 2.
        const std::int64_t step = std::min(done + 1, reach - done);
        orShiftedRight(row, words, step);
        done += step;
    }
    // Starting from the row already spread right, this pass extends the union to shifts from
    // -reach to reach.
    for (std::int64_t done = 0; done < reach;) {
        const std::int64_t step = std::min(done + 1, reach - done);
        orShiftedLeft(row, words, step);
        done += step;
    }
}

// The index of the first pixel from `from` on whose colour is `black`, or width.
std::int32_t nextOfColour(const std::uint64_t* row, std::int32_t from, std::int32_t width,
                          bool black) {
    std::int64_t w = from / kWordBits;
    const std::int64_t words = (width + kWordBits - 1) / kWordBits;
    // Pixels left of from are masked out of the first word. That word is read before any bound is
    // checked, so from must lie inside the row.
    std::uint64_t word = (black ? row[w] : ~row[w]) & (~std::uint64_t{0} >> (from % kWordBits));
    while (word == 0) {
        if (++w >= words) {
            return width;
        }
        word = black ? row[w] : ~row[w];
    }
    // The zero bits past the width look white once inverted, so a white search ends there: in an
    // all-black row of 70 pixels, word 1 gives 64 + 6 = 70, the width.
    const auto x = static_cast<std::int32_t>(w * kWordBits + std::countl_zero(word));
    return std::min(x, width);
}

// The white runs of a row into out (appended), or only counted when out is null.
std::int64_t rowRuns(const std::uint64_t* row, std::int32_t width, Span* out) {
    std::int64_t count = 0;
    for (std::int32_t x = nextOfColour(row, 0, width, false); x < width;) {
        const std::int32_t end = nextOfColour(row, x, width, true);
        if (out != nullptr) {
            out[count] = Span{x, end};
        }
        ++count;
        // A run that reaches the width ends the row; searching on from there could read a word
        // beyond it.
        x = end < width ? nextOfColour(row, end, width, false) : width;
    }
    return count;
}

}  // namespace

WordRows WordRows::blank(std::int32_t width, std::int32_t height) {
    WordRows picture;
    picture.width = width;
    picture.height = height;
    picture.words = (width + kWordBits - 1) / kWordBits;
    picture.bits.assign(static_cast<std::size_t>(picture.words * height), 0);
    return picture;
}

void loadRow(std::span<const std::uint8_t> row, std::int64_t firstWord, std::int64_t count,
             std::uint64_t* words) {
    const auto bytes = static_cast<std::int64_t>(row.size());
    for (std::int64_t w = 0; w < count; ++w) {
        const std::int64_t at = (firstWord + w) * 8;
        if (at + 8 <= bytes) {
            words[w] = bigEndianWord(row.data() + at);
            continue;
        }
        // A word that the row covers only partly, or not at all, is built from zero bytes, so
        // nothing past the row is read. With 9 bytes, word 1 is byte 8 followed by seven zeros.
        std::array<std::uint8_t, 8> tail{};
        if (at < bytes) {
            std::memcpy(tail.data(), row.data() + at, static_cast<std::size_t>(bytes - at));
        }
        words[w] = bigEndianWord(tail.data());
    }
}

WordRows wordsOf(const BitPicture& picture) {
    WordRows words = WordRows::blank(picture.width(), picture.height());
    forEachBand(picture.height(), kRowsPerBand, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t y = begin; y < end; ++y) {
            loadRow(picture.row(static_cast<std::int32_t>(y)), 0, words.words, words.row(y));
        }
    });
    return words;
}

void storeRow(const std::uint64_t* words, std::span<std::uint8_t> row, std::int32_t width) {
    const std::size_t bytes = (static_cast<std::size_t>(width) + 7) / 8;
    for (std::size_t at = 0; at < bytes; at += 8) {
        const std::uint64_t word = __builtin_bswap64(words[at / 8]);
        // The last copy is cut to the bytes the width needs: 70 pixels take 9 bytes, 8 from word 0
        // and 1 from word 1.
        std::memcpy(row.data() + at, &word, std::min<std::size_t>(8, bytes - at));
    }
    if (width % 8 != 0) {
        // For a width of 70 the mask is 0xFC, which keeps the six pixels inside the width.
        row[bytes - 1] &= static_cast<std::uint8_t>(0xFF00U >> (width % 8));
    }
}

WordRows closedLines(const WordRows& lines, std::int32_t closeGap) {
    const std::int64_t radius = closeGap / 2;
    const std::int64_t gapSquared = std::int64_t{closeGap} * closeGap;
    std::vector<std::int64_t> halfWidth(static_cast<std::size_t>(radius + 1));
    for (std::int64_t dy = 0; dy <= radius; ++dy) {
        std::int64_t dx = radius;
        // The loop stops at dx = 0 at the latest, since 2 * radius never exceeds closeGap. A
        // closeGap of 5 gives half-widths 2, 2 and 1 for dy = 0, 1 and 2.
        while (4 * (dx * dx + dy * dy) > gapSquared) {
            --dx;
        }
        halfWidth[static_cast<std::size_t>(dy)] = dx;
    }
    WordRows closed = WordRows::blank(lines.width, lines.height);
    const std::uint64_t tailMask = lastWordMask(lines.width);
    forEachBand(lines.height, kRowsPerBand, [&](std::int64_t begin, std::int64_t end) {
        std::vector<std::uint64_t> spread(static_cast<std::size_t>(lines.words));
        for (std::int64_t y = begin; y < end; ++y) {
            std::uint64_t* out = closed.row(y);
            for (std::int64_t dy = -radius; dy <= radius; ++dy) {
                if (y + dy < 0 || y + dy >= lines.height) {
                    continue;
                }
                // Spreading works in place, so it needs a copy: the source row is read again for
                // neighbouring output rows.
                std::copy_n(lines.row(y + dy), lines.words, spread.data());
                spreadSideways(spread.data(), lines.words,
                               halfWidth[static_cast<std::size_t>(std::abs(dy))]);
                for (std::int64_t w = 0; w < lines.words; ++w) {
                    out[w] |= spread[static_cast<std::size_t>(w)];
                }
            }
            // Spreading can push black past the width, and those bits must return to 0.
            out[lines.words - 1] &= tailMask;
        }
    });
    return closed;
}

void setSpan(std::uint64_t* words, std::int64_t from, std::int64_t to) {
    if (from >= to) {
        return;
    }
    const std::int64_t first = from / kWordBits;
    // Using to - 1 keeps a span that ends on a word boundary out of the next word. Pixels 60 to
    // 130 touch words 0 to 2: the low 4 bits, a full word, and the top 2 bits.
    const std::int64_t last = (to - 1) / kWordBits;
    const std::uint64_t head = ~std::uint64_t{0} >> (from % kWordBits);
    const std::uint64_t tail = ~std::uint64_t{0} << (kWordBits - 1 - (to - 1) % kWordBits);
    if (first == last) {
        words[first] |= head & tail;
        return;
    }
    words[first] |= head;
    std::fill(words + first + 1, words + last, ~std::uint64_t{0});
    words[last] |= tail;
}

RowRuns whiteRuns(const WordRows& picture) {
    RowRuns runs;
    runs.rowStart.assign(static_cast<std::size_t>(picture.height) + 1, 0);
    forEachBand(picture.height, kRowsPerBand, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t y = begin; y < end; ++y) {
            // Each count is stored one place late so that the sums below turn counts into starts
            // in place: 2, 0 and 3 runs become 0, 2, 2, 5.
            runs.rowStart[static_cast<std::size_t>(y) + 1] =
                rowRuns(picture.row(y), picture.width, nullptr);
        }
    });
    for (std::size_t y = 1; y < runs.rowStart.size(); ++y) {
        runs.rowStart[y] += runs.rowStart[y - 1];
    }
    runs.spans.resize(static_cast<std::size_t>(runs.rowStart.back()));
    // The second pass finds the same runs again and writes them to the row's own slice of spans,
    // so bands need no locking.
    forEachBand(picture.height, kRowsPerBand, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t y = begin; y < end; ++y) {
            rowRuns(picture.row(y), picture.width,
                    runs.spans.data() + runs.rowStart[static_cast<std::size_t>(y)]);
        }
    });
    return runs;
}

}  // namespace halvo::fills
