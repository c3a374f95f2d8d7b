#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/outcome.h"

namespace halvo::io {

// How a picture's rows become the bytes a file compresses.
struct RowBytesForm {
    bool filterBytePrefix = false;  // a 0 before each row (PNG's filter "none")
    bool invert = false;            // white as 1, black as 0
};

// One zlib stream of the picture's rows (rowBytes() each, in the given form). Bands of rows are
// deflated on every worker, each band ended by a sync flush and the last by the stream's end,
// then joined with their Adler-32 sums combined; the same bytes for any number of workers.
// When the rows repeat every rowPeriod rows (rowsRepeat) and the picture holds at least two
// bands of whole periods, one such band is deflated and its bytes stand for every copy, the rows
// after the last whole band deflated as the stream's end: the same rows as the banded stream.
std::vector<std::uint8_t> deflateRows(const BitPicture& picture, RowBytesForm form,
                                      std::int64_t rowPeriod = 0);

// Whether period is at least 1 and every row y from period on holds the same bytes as row
// y - period (true for a picture no taller than period).
bool rowsRepeat(const BitPicture& picture, std::int64_t period);

// The rows of a band of whole periods of period rows (at least 1): the fewest whole periods
// holding at least minRows rows.
std::int64_t wholePeriodRows(std::int64_t period, std::int64_t minRows);

// libdeflate's levels: 6 for one-bit rows (smaller than zlib's default level at half its time),
// 7 for text and other bytes, whose long repeats its quicker matcher at 6 misses.
inline constexpr int kRowsDeflateLevel = 6;
inline constexpr int kTextDeflateLevel = 7;

// One zlib stream of bandCount bands (at least 1), band i's bytes made by input(i) on a worker
// and deflated there at libdeflate's level, the bands joined as deflateRows joins them.
std::vector<std::uint8_t> deflateBands(
    std::int64_t bandCount, const std::function<std::vector<std::uint8_t>(std::int64_t)>& input,
    int level = kTextDeflateLevel);

// The reason an encoder refuses this picture and dpi, or empty.
std::string badPictureOrDpi(const BitPicture& picture, double dpi);

// Pixels per metre at dpi, rounded to the nearest.
std::uint32_t pixelsPerMetre(double dpi);

// value appended in big-endian and little-endian byte order.
void appendBigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value);
void appendLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int byteCount);

}  // namespace halvo::io
