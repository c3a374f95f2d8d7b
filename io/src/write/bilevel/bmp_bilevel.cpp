/*
 * Builds an uncompressed one-bit BMP in memory: headers and palette field by field in
 * little-endian order, then the pixel rows, copied in parallel bands. Bad input and oversized
 * pictures are refused before the first byte is written. The buffer reaches its full size before
 * the bands start, so they only fill in rows.
 */
#include <algorithm>
#include <limits>

#include "halvo/io/bilevel_files.h"
#include "halvo/patterns/parallel_bands.h"
#include "row_deflate.h"

namespace halvo::io {

namespace {

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kPaletteBytes = 8;
constexpr std::int64_t kRowsPerBand = 256;

}  // namespace

Outcome<EncodedBytes> encodeBilevelBmp(const BitPicture& picture, double dpi) {
    if (const std::string why = badPictureOrDpi(picture, dpi); !why.empty()) {
        return Outcome<EncodedBytes>::failure("BMP: " + why);
    }
    // Rows are padded to whole 32-bit words and stored from the bottom up.
    const std::size_t stride = (static_cast<std::size_t>(picture.width()) + 31) / 32 * 4;
    // A width of 32 gives a stride of 4 bytes, a width of 33 gives 64 / 32 * 4 = 8.
    const std::size_t pixelBytes = stride * static_cast<std::size_t>(picture.height());
    const std::uint32_t offset = kFileHeaderBytes + kInfoHeaderBytes + kPaletteBytes;
    // The size field has 32 bits. Taking the 62 leading bytes off the limit, instead of adding
    // them to pixelBytes, keeps the test itself from overflowing.
    if (pixelBytes > std::numeric_limits<std::uint32_t>::max() - offset) {
        return Outcome<EncodedBytes>::failure("BMP: the picture is too large for a BMP file");
    }
    EncodedBytes file{'B', 'M'};
    file.reserve(offset + pixelBytes);
    appendLittleEndian(file, offset + static_cast<std::uint32_t>(pixelBytes), 4);
    appendLittleEndian(file, 0, 4);
    appendLittleEndian(file, offset, 4);
    appendLittleEndian(file, kInfoHeaderBytes, 4);
    appendLittleEndian(file, static_cast<std::uint32_t>(picture.width()), 4);
    // A positive height tells readers that the rows run bottom up.
    appendLittleEndian(file, static_cast<std::uint32_t>(picture.height()), 4);
    appendLittleEndian(file, 1, 2);  // planes
    appendLittleEndian(file, 1, 2);  // bits a pixel
    appendLittleEndian(file, 0, 4);  // uncompressed
    appendLittleEndian(file, static_cast<std::uint32_t>(pixelBytes), 4);
    appendLittleEndian(file, pixelsPerMetre(dpi), 4);
    appendLittleEndian(file, pixelsPerMetre(dpi), 4);
    appendLittleEndian(file, 2, 4);  // colours in the palette
    appendLittleEndian(file, 2, 4);  // both needed
    // Palette: 0 white, 1 black, as blue, green, red, reserved.
    file.insert(file.end(), {0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0});
    // The zeros serve as row padding, and the buffer must not move once the bands write into it.
    file.resize(offset + pixelBytes, 0);
    const std::size_t rowBytes = picture.rowBytes();
    forEachBand(picture.height(), kRowsPerBand, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t y = begin; y < end; ++y) {
            const auto row = picture.row(static_cast<std::int32_t>(y));
            // With 3 rows, row 0 lands in slot 2, at offset + 2 * stride; each row has its own
            // slot, so the bands need no lock.
            const auto stored = static_cast<std::size_t>(picture.height() - 1 - y);
            std::copy_n(row.data(), rowBytes, file.data() + offset + stored * stride);
        }
    });
    return file;
}

}  // namespace halvo::io
