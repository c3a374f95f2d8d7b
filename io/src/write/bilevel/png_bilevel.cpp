/*
 * Writes a one-bit picture as a greyscale PNG: the signature, then chunks for the header, the
 * resolution, an optional transparent colour, the pixels and the end. Each chunk goes through
 * appendChunk, which adds its length and checksum. The pixels come from deflateRows as one zlib
 * stream, and an exception thrown there becomes a failed Outcome.
 */
#include <zlib.h>

#include <algorithm>
#include <array>
#include <exception>
#include <string_view>

#include "halvo/io/bilevel_files.h"
#include "row_deflate.h"

namespace halvo::io {

namespace {

// The longest IDAT chunk written; a stream longer than this is cut into several.
constexpr std::size_t kIdatChunkBytes = std::size_t{1} << 24;

// The length counts the data alone, but the CRC covers the type as well, hence typeStart. data
// must not point into file, whose storage may move as it grows.
void appendChunk(EncodedBytes& file, std::string_view type, const std::uint8_t* data,
                 std::size_t size) {
    appendBigEndian(file, static_cast<std::uint32_t>(size));
    const std::size_t typeStart = file.size();
    file.insert(file.end(), type.begin(), type.end());
    file.insert(file.end(), data, data + size);
    const auto crc =
        crc32(crc32(0L, Z_NULL, 0), file.data() + typeStart, static_cast<uInt>(size + type.size()));
    appendBigEndian(file, static_cast<std::uint32_t>(crc));
}

void appendChunk(EncodedBytes& file, std::string_view type, const EncodedBytes& data) {
    appendChunk(file, type, data.data(), data.size());
}

}  // namespace

Outcome<EncodedBytes> encodeBilevelPng(const BitPicture& picture, double dpi, bool transparent,
                                       std::int64_t rowPeriod) {
    if (const std::string why = badPictureOrDpi(picture, dpi); !why.empty()) {
        return Outcome<EncodedBytes>::failure("PNG: " + why);
    }
    EncodedBytes file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EncodedBytes header;
    appendBigEndian(header, static_cast<std::uint32_t>(picture.width()));
    appendBigEndian(header, static_cast<std::uint32_t>(picture.height()));
    // Bit depth 1, grey, deflate, adaptive filtering (each row "none"), not interlaced.
    header.insert(header.end(), {1, 0, 0, 0, 0});
    appendChunk(file, "IHDR", header);
    EncodedBytes resolution;
    // At 300 dpi this is 300 / 0.0254, rounded to 11811.
    appendBigEndian(resolution, pixelsPerMetre(dpi));
    appendBigEndian(resolution, pixelsPerMetre(dpi));
    resolution.push_back(1);  // metres
    appendChunk(file, "pHYs", resolution);
    if (transparent) {
        // The chunk must stand before the first IDAT; its sample takes two bytes even at bit depth
        // 1.
        appendChunk(file, "tRNS", EncodedBytes{0, 1});  // grey sample 1, white
    }
    try {
        // The picture has black as 1 but PNG grey has it as 0, so the bits are inverted; the
        // prefix byte stays 0, the filter type "none".
        const auto stream =
            deflateRows(picture, {.filterBytePrefix = true, .invert = true}, rowPeriod);
        // Readers join the IDAT data again, so a cut may fall anywhere: 40,000,000 bytes become
        // two chunks of 16,777,216 and one of 6,445,568.
        for (std::size_t start = 0; start < stream.size(); start += kIdatChunkBytes) {
            appendChunk(file, "IDAT", stream.data() + start,
                        std::min(kIdatChunkBytes, stream.size() - start));
        }
    } catch (const std::exception& error) {
        return Outcome<EncodedBytes>::failure(std::string("PNG: ") + error.what());
    }
    appendChunk(file, "IEND", EncodedBytes{});
    return file;
}

}  // namespace halvo::io
