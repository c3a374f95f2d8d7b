#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

#include "read/picture_checks.h"

// The check fileProblem makes of each format, one file of checks a format, and what they
// share: the file's bytes read as numbers and the side limit. Each check takes the whole file
// and returns the reason it is refused, or nullopt.
namespace halvo::io::checks {

// The little-endian unsigned value of `count` bytes at `offset`; bytes past the end read as 0.
inline std::uint32_t littleEndian(const QByteArray& bytes, std::int64_t offset, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        const std::int64_t at = offset + i;
        const auto byte =
            at >= 0 && at < bytes.size() ? static_cast<unsigned char>(bytes.at(at)) : 0U;
        value = (value << 8U) | byte;
    }
    return value;
}

// The big-endian unsigned value of `count` bytes at `offset`; bytes past the end read as 0.
inline std::uint32_t bigEndian(const QByteArray& bytes, std::int64_t offset, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        const std::int64_t at = offset + i;
        const auto byte =
            at >= 0 && at < bytes.size() ? static_cast<unsigned char>(bytes.at(at)) : 0U;
        value = (value << 8U) | byte;
    }
    return value;
}

// The little-endian signed 32-bit value at `offset`.
inline std::int64_t signed32(const QByteArray& bytes, std::int64_t offset) {
    return static_cast<std::int32_t>(littleEndian(bytes, offset, 4));
}

// The refusal of a picture of width x height without pixels or with a side above
// kMaxPictureSide; nullopt within the limit.
std::optional<QString> sideProblem(std::int64_t width, std::int64_t height);

// BMP: the side limit, the bit depth and compression, the bit-field masks, pixel data where
// the headers put it and as long as they promise, and run-length codes that stay inside the
// picture.
std::optional<QString> bmpProblem(const QByteArray& file);

// PNG: each colour type's bit depths, chunks inside the file up to IEND, enough bytes for the
// pixels claimed, then what libpng finds reading every row. With kept, a picture within the
// side limit leaves its rows and libpng's warnings there (see decodePng).
std::optional<QString> pngProblem(const QByteArray& file, PngPixels* kept = nullptr);

// JPEG: the end-of-image mark, markers in place up to the image data, and for sequential
// Huffman frames enough bytes for the size claimed.
std::optional<QString> jpegProblem(const QByteArray& file);

// GIF: the side limit, then every image decoded line by line with giflib, which says when
// data ends early.
std::optional<QString> gifProblem(const QByteArray& file);

// PBM, PGM and PPM: a complete header, the side limit, the maximum sample value, and every
// sample present and within that maximum.
std::optional<QString> pnmProblem(const QByteArray& file);

}  // namespace halvo::io::checks
