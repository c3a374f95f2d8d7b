#include <png.h>

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "halvo/io/image_io.h"
#include "read/checks/format_checks.h"

namespace halvo::io::checks {
namespace {

// The bit depths each PNG colour type allows.
std::optional<QString> pngDepthProblem(const QByteArray& file) {
    const std::uint32_t depth = static_cast<unsigned char>(file.size() > 24 ? file.at(24) : 0);
    const std::uint32_t type = static_cast<unsigned char>(file.size() > 25 ? file.at(25) : 0);
    const auto allows = [&](std::initializer_list<std::uint32_t> depths) {
        return std::find(depths.begin(), depths.end(), depth) != depths.end();
    };
    const bool fits = (type == 0 && allows({1, 2, 4, 8, 16})) ||
                      (type == 3 && allows({1, 2, 4, 8})) ||
                      ((type == 2 || type == 4 || type == 6) && allows({8, 16}));
    if (!fits) {
        return QCoreApplication::translate(
                   "halvo::io::Load",
                   "its bit depth of %1 is not one PNG allows for colour type %2")
            .arg(depth)
            .arg(type);
    }
    return std::nullopt;
}

// libpng reading the file's bytes, its first error and its warnings kept.
struct PngSource {
    const QByteArray* file;
    qsizetype at;
    QString error;
    QStringList warnings;
};

void readPng(png_structp png, png_bytep into, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (static_cast<qsizetype>(count) > source->file->size() - source->at) {
        png_error(png, "the file is cut short");
    }
    std::memcpy(into, source->file->constData() + source->at, count);
    source->at += static_cast<qsizetype>(count);
}

void onPngError(png_structp png, png_const_charp message) {
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    // The reader's own "the file is cut short" in the user's language; libpng's own English.
    source->error = QCoreApplication::translate("halvo::io::Load", message);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp png, png_const_charp message) {
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    // Worded as Qt's reader passes libpng's warnings on.
    source->warnings.append(QStringLiteral("libpng warning: %1").arg(QString::fromLatin1(message)));
}

bool fitsSideLimit(png_structp png, png_infop info) {
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide;
}

// Asks libpng for the rows kept for PngPixels: grey below 8 bits widened to 8 as Qt widens it,
// a transparent colour (tRNS) of grey or RGB as an alpha channel, palette indices a byte each
// (the palette's alpha from tRNS), 16-bit samples as stored.
void keepStoredValues(png_structp png, png_infop info, PngPixels& pixels) {
    constexpr int kPaletteType = 3;
    const int type = png_get_color_type(png, info);
    pixels.indexed = type == kPaletteType;
    if ((type & PNG_COLOR_MASK_COLOR) == 0) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    png_bytep paletteAlpha = nullptr;
    int alphaCount = 0;
    const bool transparent =
        png_get_tRNS(png, info, &paletteAlpha, &alphaCount, nullptr) != 0 && alphaCount >= 0;
    if (transparent && !pixels.indexed) {
        png_set_tRNS_to_alpha(png);
    }
    png_colorp palette = nullptr;
    int colours = 0;
    png_get_PLTE(png, info, &palette, &colours);
    for (int i = 0; pixels.indexed && i < colours; ++i) {
        const int alpha =
            transparent && paletteAlpha != nullptr && i < alphaCount ? paletteAlpha[i] : 255;
        pixels.palette.push_back(qRgba(palette[i].red, palette[i].green, palette[i].blue, alpha));
    }
}

// Reads every row with libpng, as Qt's reader will; for palette pictures, the first pixel whose
// index lies beyond the palette (Qt's reader sets such pixels to the first colour without a
// word). An empty text when all is well. With kept, the rows go into it, whole, its memory
// taken row by row as the first pass reads them (an interlaced picture's later passes fill in
// rows the first has taken).
QString rowsProblem(png_structp png, png_infop info, std::vector<png_byte>& row, PngPixels* kept) {
    constexpr int kPaletteType = 3;
    const bool indexed = png_get_color_type(png, info) == kPaletteType;
    png_set_packing(png);
    if (kept != nullptr) {
        keepStoredValues(png, info, *kept);
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    png_colorp palette = nullptr;
    int colours = 0;
    png_get_PLTE(png, info, &palette, &colours);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    row.assign(rowBytes, 0);
    if (kept != nullptr) {
        kept->width = static_cast<std::int32_t>(width);
        kept->height = static_cast<std::int32_t>(height);
        kept->channels = png_get_channels(png, info);
        kept->bytesPerSample = png_get_bit_depth(png, info) == 16 ? 2 : 1;
        kept->rowBytes = rowBytes;
        kept->samples.reserve(rowBytes * height);
    }
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            if (kept != nullptr && pass == 0) {
                kept->samples.resize(rowBytes * (y + 1));
            }
            png_byte* into = kept != nullptr ? kept->samples.data() + rowBytes * y : row.data();
            png_read_row(png, into, nullptr);
            for (png_uint_32 x = 0; indexed && x < width; ++x) {
                if (into[x] >= colours) {
                    return QCoreApplication::translate(
                               "halvo::io::Load",
                               "pixel (%1, %2) uses colour %3 of a palette of %4")
                        .arg(x)
                        .arg(y)
                        .arg(into[x])
                        .arg(colours);
                }
            }
        }
    }
    png_read_end(png, nullptr);
    return {};
}

// libpng's reading of the whole file, with handlers of its own: its errors (cut or damaged
// image data, bad checksums) are reasons here instead of lines libpng prints under Qt. With
// kept, a picture within the side limit leaves its rows and libpng's warnings there.
std::optional<QString> pngRowsProblem(const QByteArray& file, PngPixels* kept) {
    PngSource source{&file, 0, {}, {}};
    std::vector<png_byte> row;
    QString problem;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, &onPngError, &onPngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &source, &readPng);
        png_set_benign_errors(png, 1);
        png_read_info(png, info);
        if (kept != nullptr) {
            kept->width = static_cast<std::int32_t>(
                std::min<png_uint_32>(png_get_image_width(png, info), INT32_MAX));
            kept->height = static_cast<std::int32_t>(
                std::min<png_uint_32>(png_get_image_height(png, info), INT32_MAX));
        }
        problem = rowsProblem(png, info, row, fitsSideLimit(png, info) ? kept : nullptr);
    } else {
        problem = QStringLiteral("libpng: %1").arg(source.error);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (kept != nullptr) {
        kept->warnings = source.warnings;
    }
    return problem.isEmpty() ? std::nullopt : std::optional(problem);
}

// Deflate codes a match of at most 258 bytes in at least 2 bits: no stream grows more than
// 1032-fold when decompressed.
constexpr std::int64_t kMostDeflateRatio = 1032;

// A picture within the side limit whose pixels (their bits alone, without filter bytes) would
// take more than the whole file can inflate to.
std::optional<QString> pngSizeProblem(const QByteArray& file) {
    const std::int64_t width = bigEndian(file, 16, 4);
    const std::int64_t height = bigEndian(file, 20, 4);
    const std::int64_t depth = bigEndian(file, 24, 1);
    constexpr std::array<std::int64_t, 7> kChannels{1, 0, 3, 1, 2, 0, 4};  // by colour type
    const std::uint32_t type = bigEndian(file, 25, 1);
    if (sideProblem(width, height) || type >= kChannels.size()) {
        return std::nullopt;
    }
    const std::int64_t least = width * height * depth * kChannels.at(type) / 8 / kMostDeflateRatio;
    if (file.size() < least) {
        return claimsMorePixelsThanItHolds(file.size(), width, height, least);
    }
    return std::nullopt;
}

}  // namespace

// Walks the chunks from the signature to IEND; the first one that runs past the file's end,
// then whether the file can hold the pixels it claims, then what libpng finds reading the rows.
std::optional<QString> pngProblem(const QByteArray& file, PngPixels* kept) {
    if (auto problem = pngDepthProblem(file)) {
        return problem;
    }
    constexpr std::int64_t kSignature = 8;
    for (std::int64_t at = kSignature; at + 8 <= file.size();) {
        const std::int64_t length = bigEndian(file, at, 4);
        const QByteArray type = file.mid(at + 4, 4);
        if (at + 12 + length > file.size()) {
            return QCoreApplication::translate("halvo::io::Load",
                                               "the file is cut short inside its %1 chunk")
                .arg(QString::fromLatin1(type.toPercentEncoding()));
        }
        if (type == "IEND") {
            if (auto problem = pngSizeProblem(file)) {
                return problem;
            }
            return pngRowsProblem(file, kept);
        }
        at += 12 + length;
    }
    return QCoreApplication::translate("halvo::io::Load",
                                       "the file is cut short: its IEND chunk is missing");
}

bool isPng(const QByteArray& file) {
    return file.startsWith(QByteArray::fromHex("89504e470d0a1a0a"));
}

std::optional<QString> decodePng(const QByteArray& file, PngPixels& pixels) {
    pixels = {};
    if (auto problem = pngProblem(file, &pixels)) {
        return problem;
    }
    if (auto problem = sideProblem(pixels.width, pixels.height)) {
        return problem;
    }
    return std::nullopt;
}

}  // namespace halvo::io::checks
