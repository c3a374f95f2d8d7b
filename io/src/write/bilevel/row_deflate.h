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
std::vector<std::uint8_t> deflateRows(const BitPicture& picture, RowBytesForm form);

// One zlib stream of bandCount bands (at least 1), band i's bytes made by input(i) on a worker
// and deflated there, the bands joined as deflateRows joins them.
std::vector<std::uint8_t> deflateBands(
    std::int64_t bandCount, const std::function<std::vector<std::uint8_t>(std::int64_t)>& input);

// The reason an encoder refuses this picture and dpi, or empty.
std::string badPictureOrDpi(const BitPicture& picture, double dpi);

// Pixels per metre at dpi, rounded to the nearest.
std::uint32_t pixelsPerMetre(double dpi);

// value appended in big-endian and little-endian byte order.
void appendBigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value);
void appendLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int byteCount);

}  // namespace halvo::io
