#include "picture_checks.h"

#include <gif_lib.h>
#include <png.h>

#include <QCoreApplication>
#include <QList>

#include <algorithm>
#include <array>
#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "halvo/io/image_io.h"

namespace halvo::io::checks {
namespace {

// ---- Reading the file's bytes

// The little-endian unsigned value of `count` bytes at `offset`; bytes past the end read as 0.
std::uint32_t littleEndian(const QByteArray& bytes, std::int64_t offset, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        const std::int64_t at = offset + i;
        const auto byte =
            at >= 0 && at < bytes.size() ? static_cast<unsigned char>(bytes.at(at)) : 0U;
        value = (value << 8U) | byte;
    }
    return value;
}

std::uint32_t bigEndian(const QByteArray& bytes, std::int64_t offset, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        const std::int64_t at = offset + i;
        const auto byte =
            at >= 0 && at < bytes.size() ? static_cast<unsigned char>(bytes.at(at)) : 0U;
        value = (value << 8U) | byte;
    }
    return value;
}

std::int64_t signed32(const QByteArray& bytes, std::int64_t offset) {
    return static_cast<std::int32_t>(littleEndian(bytes, offset, 4));
}

QString sizeLimitProblem(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0) {
        return QCoreApplication::translate("halvo::io::Load", "it has no pixels (%1 x %2)")
            .arg(width)
            .arg(height);
    }
    return QCoreApplication::translate("halvo::io::Load",
                                       "it is %1 x %2 pixels, larger than the limit of %3 x %3")
        .arg(width)
        .arg(height)
        .arg(kMaxPictureSide);
}

std::optional<QString> sideProblem(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
        return sizeLimitProblem(width, height);
    }
    return std::nullopt;
}

// ---- BMP

constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;
constexpr std::int64_t kMasksAt = 54;  // after a 40-byte header, or inside a longer one

// What a BMP file's headers say about its pixels; both the 12-byte core header and the
// 40-byte (or longer) info header.
struct BmpHeader {
    std::int64_t headerSize = 0;
    std::int64_t dataOffset = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // rows, whichever way up they are stored
    bool topDown = false;
    std::int64_t bitsPerPixel = 0;
    std::uint32_t compression = 0;
    std::int64_t recordedSize = 0;  // of the pixel data, 0 when not recorded
    std::int64_t paletteUsed = 0;   // entries recorded, 0 for the default
};

BmpHeader parseBmpHeader(const QByteArray& file) {
    BmpHeader h;
    h.headerSize = littleEndian(file, 14, 4);
    h.dataOffset = littleEndian(file, 10, 4);
    if (h.headerSize == 12) {
        h.width = littleEndian(file, 18, 2);
        h.height = littleEndian(file, 20, 2);
        h.bitsPerPixel = littleEndian(file, 24, 2);
        return h;
    }
    h.width = signed32(file, 18);
    h.height = std::abs(signed32(file, 22));
    h.topDown = signed32(file, 22) < 0;
    h.bitsPerPixel = littleEndian(file, 28, 2);
    h.compression = littleEndian(file, 30, 4);
    h.recordedSize = littleEndian(file, 34, 4);
    h.paletteUsed = littleEndian(file, 46, 4);
    return h;
}

bool isRunLength(const BmpHeader& h) {
    return h.compression == kRle8 || h.compression == kRle4;
}

std::int64_t rowBytes(const BmpHeader& h) {
    return (h.width * h.bitsPerPixel + 31) / 32 * 4;
}

std::optional<QString> bmpDepthProblem(const BmpHeader& h) {
    constexpr std::array kDepths{1, 4, 8, 16, 24, 32};
    if (std::find(kDepths.begin(), kDepths.end(), h.bitsPerPixel) == kDepths.end()) {
        return QCoreApplication::translate(
                   "halvo::io::Load",
                   "its bit depth of %1 bits per pixel is not one BMP files have")
            .arg(h.bitsPerPixel);
    }
    const bool fields = h.compression == kBitFields || h.compression == kAlphaBitFields;
    if ((h.compression == kRle8 && h.bitsPerPixel != 8) ||
        (h.compression == kRle4 && h.bitsPerPixel != 4) ||
        (fields && h.bitsPerPixel != 16 && h.bitsPerPixel != 32) ||
        (!fields && !isRunLength(h) && h.compression != kRgb)) {
        return QCoreApplication::translate(
                   "halvo::io::Load", "its compression %1 at %2 bits per pixel is not supported")
            .arg(h.compression)
            .arg(h.bitsPerPixel);
    }
    return std::nullopt;
}

// Pixel data that cannot be where the header puts it (inside the headers or palette, where
// Qt's forward-only reader would run out of bytes), or shorter than the header promises.
std::optional<QString> bmpLayoutProblem(const BmpHeader& h, std::int64_t fileSize) {
    const bool core = h.headerSize == 12;
    std::int64_t paletteEntries = 0;
    if (h.bitsPerPixel <= 8) {
        paletteEntries = h.paletteUsed != 0 ? h.paletteUsed : (std::int64_t{1} << h.bitsPerPixel);
    }
    const std::int64_t masks = (h.headerSize == 40 && h.compression == kBitFields) ? 12 : 0;
    const std::int64_t dataStart = 14 + h.headerSize + masks + paletteEntries * (core ? 3 : 4);
    if (h.dataOffset < dataStart) {
        return QCoreApplication::translate("halvo::io::Load",
                                           "its pixel data would start inside its headers");
    }
    const std::int64_t end = isRunLength(h)
                                 ? (h.recordedSize > 0 ? h.dataOffset + h.recordedSize : 0)
                                 : h.dataOffset + rowBytes(h) * h.height;
    if (end > fileSize) {
        return QCoreApplication::translate(
                   "halvo::io::Load",
                   "the file is cut short: its header promises %1 bytes but it holds %2")
            .arg(end)
            .arg(fileSize);
    }
    return std::nullopt;
}

// Follows run-length BMP data as a reader paints it; the first code that does not fit.
std::optional<QString> runLengthProblem(const QByteArray& file, const BmpHeader& h) {
    if (h.topDown) {
        return QCoreApplication::translate("halvo::io::Load",
                                           "a run-length bitmap cannot be stored top-down");
    }
    const bool fourBit = h.compression == kRle4;
    const std::int64_t end =
        h.recordedSize > 0 ? std::min<std::int64_t>(h.dataOffset + h.recordedSize, file.size())
                           : file.size();
    std::int64_t x = 0;
    std::int64_t y = 0;  // rows done, counted from the bottom
    const auto byte = [&](std::int64_t at) { return static_cast<unsigned char>(file.at(at)); };
    for (std::int64_t at = h.dataOffset; at + 1 < end;) {
        const std::int64_t count = byte(at);
        const std::int64_t code = byte(at + 1);
        at += 2;
        if (count == 0 && code == 1) {
            return std::nullopt;
        }
        if (count == 0 && code == 0) {
            if (y >= h.height) {
                return QCoreApplication::translate(
                    "halvo::io::Load", "its run-length data has more end-of-line codes than rows");
            }
            x = 0;
            ++y;
            continue;
        }
        if (y >= h.height) {
            return QCoreApplication::translate("halvo::io::Load",
                                               "its run-length data goes on past the last row");
        }
        if (count == 0 && code == 2) {
            const std::int64_t dx = at + 1 < end ? byte(at) : 0;
            const std::int64_t dy = at + 1 < end ? byte(at + 1) : 0;
            at += 2;
            x += dx;
            y += dy;
            if (x > h.width || y >= h.height) {
                return QCoreApplication::translate("halvo::io::Load",
                                                   "its run-length data jumps past the picture");
            }
            continue;
        }
        const std::int64_t pixels = count != 0 ? count : code;
        if (x + pixels > h.width) {
            return QCoreApplication::translate(
                       "halvo::io::Load",
                       "a run-length run of %1 pixels goes past the end of row %2")
                .arg(pixels)
                .arg(h.height - 1 - y);
        }
        x += pixels;
        if (count == 0) {
            const std::int64_t bytes = fourBit ? (code + 1) / 2 : code;
            at += bytes + bytes % 2;
        }
    }
    return QCoreApplication::translate("halvo::io::Load",
                                       "its run-length data stops short of its end");
}

// ---- Bit fields

struct Channel {
    std::uint32_t mask;
    int shift;
    std::uint32_t maximum;  // of the shifted field

    explicit Channel(std::uint32_t m)
        : mask(m), shift(m == 0 ? 0 : std::countr_zero(m)), maximum(m >> shift) {}
    int bits() const { return std::popcount(maximum); }
    // One run of set bits: the only masks a picture's channel can have.
    bool contiguous() const { return maximum != 0 && (maximum & (maximum + 1)) == 0; }
    // The field of pixel v scaled to 0..255, rounded.
    std::uint32_t eightBit(std::uint32_t v) const {
        const std::uint64_t field = (v & mask) >> shift;
        return static_cast<std::uint32_t>((field * 255 + maximum / 2) / maximum);
    }
};

// Bit-field masks that cannot describe colours: an empty or broken red, green or blue field,
// fields that overlap, or fields past the pixel's bits.
std::optional<QString> bitFieldsProblem(const QByteArray& file, const BmpHeader& h) {
    if (h.compression != kBitFields && h.compression != kAlphaBitFields) {
        return std::nullopt;
    }
    const std::array<const char*, 3> names{"red", "green", "blue"};
    std::uint32_t seen = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Channel channel(littleEndian(file, kMasksAt + 4 * static_cast<std::int64_t>(i), 4));
        if (!channel.contiguous()) {
            return QCoreApplication::translate(
                       "halvo::io::Load", "its %1 bit field (mask 0x%2) is not one run of bits")
                .arg(QLatin1String(names[i]))
                .arg(channel.mask, 8, 16, QLatin1Char('0'));
        }
        const bool pastPixel = h.bitsPerPixel < 32 && (channel.mask >> h.bitsPerPixel) != 0;
        if ((seen & channel.mask) != 0 || pastPixel) {
            return QCoreApplication::translate(
                       "halvo::io::Load",
                       "its colour bit fields overlap or lie outside its %1-bit pixels")
                .arg(h.bitsPerPixel);
        }
        seen |= channel.mask;
    }
    return std::nullopt;
}

std::optional<QString> bmpProblem(const QByteArray& file) {
    const BmpHeader h = parseBmpHeader(file);
    if (auto problem = sideProblem(h.width, h.height)) {
        return problem;
    }
    if (auto problem = bmpDepthProblem(h)) {
        return problem;
    }
    if (auto problem = bitFieldsProblem(file, h)) {
        return problem;
    }
    if (auto problem = bmpLayoutProblem(h, file.size())) {
        return problem;
    }
    return isRunLength(h) ? runLengthProblem(file, h) : std::nullopt;
}

// ---- PNG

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

// Walks the chunks from the signature to IEND; the first one that runs past the file's end,
// then whether the file can hold the pixels it claims, then what libpng finds reading the rows.
std::optional<QString> pngProblem(const QByteArray& file, PngPixels* kept = nullptr) {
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

// ---- JPEG

// A floor under the bytes a sequential Huffman-coded frame takes: every 8 x 8 block costs at
// least one bit for its DC difference and one for its end of block; counted here as one bit a
// block over whole MCUs, which leaves room for scans that are not interleaved (no padding).
std::int64_t leastHuffmanBytes(const QByteArray& file, std::int64_t sof) {
    const std::int64_t height = bigEndian(file, sof + 5, 2);
    const std::int64_t width = bigEndian(file, sof + 7, 2);
    const std::int64_t components = static_cast<unsigned char>(file.at(sof + 9));
    std::int64_t blocksPerMcu = 0;
    std::int64_t hMax = 1;
    std::int64_t vMax = 1;
    for (std::int64_t c = 0; c < components; ++c) {
        const auto sampling = static_cast<unsigned char>(file.at(sof + 11 + 3 * c));
        const std::int64_t hs = std::max(1, sampling >> 4);
        const std::int64_t vs = std::max(1, sampling & 0x0F);
        blocksPerMcu += hs * vs;
        hMax = std::max(hMax, hs);
        vMax = std::max(vMax, vs);
    }
    const std::int64_t mcus =
        ((width + 8 * hMax - 1) / (8 * hMax)) * ((height + 8 * vMax - 1) / (8 * vMax));
    return mcus * blocksPerMcu / 8;
}

// The end-of-image mark, and for sequential Huffman JPEGs enough bytes for the size claimed.
std::optional<QString> jpegProblem(const QByteArray& file) {
    if (!file.endsWith(QByteArray::fromHex("ffd9"))) {
        return QCoreApplication::translate(
            "halvo::io::Load", "the file is cut short: its end-of-image mark is missing");
    }
    for (std::int64_t at = 2; at + 4 <= file.size();) {
        if (static_cast<unsigned char>(file.at(at)) != 0xFF) {
            return QCoreApplication::translate("halvo::io::Load",
                                               "its headers are damaged (no marker at byte %1)")
                .arg(at);
        }
        const auto marker = static_cast<unsigned char>(file.at(at + 1));
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const std::int64_t length = bigEndian(file, at + 2, 2);
        const bool sequentialHuffman = marker == 0xC0 || marker == 0xC1;
        if (sequentialHuffman && at + 2 + length <= file.size() && length >= 8) {
            const std::int64_t components = static_cast<unsigned char>(file.at(at + 9));
            if (length >= 8 + 3 * components) {
                const std::int64_t least = leastHuffmanBytes(file, at);
                if (file.size() < least) {
                    return claimsMorePixelsThanItHolds(file.size(), bigEndian(file, at + 7, 2),
                                                       bigEndian(file, at + 5, 2), least);
                }
            }
        }
        if (marker == 0xDA) {
            return std::nullopt;  // entropy-coded data follows; the decoder checks the rest
        }
        at += 2 + length;
    }
    return QCoreApplication::translate("halvo::io::Load",
                                       "the file is cut short before its image data");
}

// ---- GIF

struct GifInput {
    const QByteArray* file;
    qsizetype at;
};

int readGif(GifFileType* gif, GifByteType* into, int count) {
    auto* input = static_cast<GifInput*>(gif->UserData);
    const qsizetype n = std::min<qsizetype>(count, input->file->size() - input->at);
    std::memcpy(into, input->file->constData() + input->at, static_cast<std::size_t>(n));
    input->at += n;
    return static_cast<int>(n);
}

QString gifReason(int error) {
    if (error == D_GIF_ERR_READ_FAILED) {
        return QCoreApplication::translate("halvo::io::Load", "the file is cut short");
    }
    if (error == D_GIF_ERR_EOF_TOO_SOON || error == D_GIF_ERR_IMAGE_DEFECT) {
        return QCoreApplication::translate("halvo::io::Load",
                                           "its image data ends before the image is complete");
    }
    const char* text = GifErrorString(error);
    return text != nullptr ? QString::fromLatin1(text) : QStringLiteral("GIF error %1").arg(error);
}

// Decodes every image line by line with giflib, which says when data ends early.
int gifError(GifFileType* gif) {
    std::vector<GifPixelType> line;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) {
            return gif->Error;
        }
        if (record == TERMINATE_RECORD_TYPE) {
            return 0;
        }
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
                return gif->Error;
            }
            while (block != nullptr) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                    return gif->Error;
                }
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) {
            return D_GIF_ERR_WRONG_RECORD;
        }
        if (DGifGetImageDesc(gif) == GIF_ERROR) {
            return gif->Error;
        }
        const GifImageDesc& image = gif->Image;
        if (image.Width <= 0 || image.Height <= 0) {
            return D_GIF_ERR_IMAGE_DEFECT;
        }
        line.resize(static_cast<std::size_t>(image.Width));
        for (int y = 0; y < image.Height; ++y) {
            if (DGifGetLine(gif, line.data(), image.Width) == GIF_ERROR) {
                return gif->Error;
            }
        }
    }
}

std::optional<QString> gifProblem(const QByteArray& file) {
    GifInput input{&file, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&input, &readGif, &error);
    if (gif == nullptr) {
        return gifReason(error);
    }
    if (auto problem = sideProblem(gif->SWidth, gif->SHeight)) {
        DGifCloseFile(gif, &error);
        return problem;
    }
    const int failure = gifError(gif);
    DGifCloseFile(gif, &error);
    return failure == 0 ? std::nullopt : std::optional<QString>(gifReason(failure));
}

// ---- PBM, PGM, PPM

// The text tokens of a PNM header and ASCII raster: numbers between whitespace and comments.
class PnmTokens {
  public:
    explicit PnmTokens(const QByteArray& file, qsizetype at) : file_(file), at_(at) {}

    // The next whole number, or nullopt at the end or at anything else.
    std::optional<std::int64_t> next() {
        skipSpaceAndComments();
        std::int64_t value = 0;
        qsizetype digits = 0;
        while (at_ < file_.size() && file_.at(at_) >= '0' && file_.at(at_) <= '9') {
            value = std::min<std::int64_t>(value * 10 + (file_.at(at_) - '0'), kTooLarge);
            ++at_;
            ++digits;
        }
        return digits > 0 ? std::optional(value) : std::nullopt;
    }
    qsizetype position() const { return at_; }

  private:
    static constexpr std::int64_t kTooLarge = std::int64_t{1} << 40;

    void skipSpaceAndComments() {
        while (at_ < file_.size()) {
            const char c = file_.at(at_);
            if (c == '#') {
                while (at_ < file_.size() && file_.at(at_) != '\n' && file_.at(at_) != '\r') {
                    ++at_;
                }
            } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
                ++at_;
            } else {
                return;
            }
        }
    }

    const QByteArray& file_;
    qsizetype at_;
};

QString sampleTooLarge(std::int64_t value, std::int64_t maximum) {
    return QCoreApplication::translate("halvo::io::Load",
                                       "a sample value of %1 is above its maximum of %2")
        .arg(value)
        .arg(maximum);
}

// Bitmaps (P1, P4) hold bits; grey maps and pixel maps hold samples up to their maximum.
std::optional<QString> pnmProblem(const QByteArray& file) {
    const char kind = file.size() > 1 ? file.at(1) : '0';
    const bool bitmap = kind == '1' || kind == '4';
    const bool binary = kind == '4' || kind == '5' || kind == '6';
    PnmTokens tokens(file, 2);
    const auto width = tokens.next();
    const auto height = tokens.next();
    const auto maximum = bitmap ? std::optional<std::int64_t>(1) : tokens.next();
    if (!width || !height || !maximum) {
        return QCoreApplication::translate("halvo::io::Load", "its header is incomplete");
    }
    if (auto problem = sideProblem(*width, *height)) {
        return problem;
    }
    if (*maximum < 1 || *maximum > 65535) {
        return QCoreApplication::translate("halvo::io::Load",
                                           "its maximum sample value of %1 is not 1 to 65535")
            .arg(*maximum);
    }
    const std::int64_t perPixel = kind == '3' || kind == '6' ? 3 : 1;
    const std::int64_t samples = *width * *height * perPixel;
    if (!binary) {
        for (std::int64_t i = 0; i < samples; ++i) {
            const auto value = tokens.next();
            if (!value) {
                return QCoreApplication::translate(
                           "halvo::io::Load",
                           "the file is cut short: it holds %1 of its %2 samples")
                    .arg(i)
                    .arg(samples);
            }
            if (*value > *maximum) {
                return sampleTooLarge(*value, *maximum);
            }
        }
        return std::nullopt;
    }
    const qsizetype start = tokens.position() + 1;  // one whitespace byte ends the header
    const std::int64_t bytesPerSample = *maximum > 255 ? 2 : 1;
    const std::int64_t needed = bitmap ? (*width + 7) / 8 * *height : samples * bytesPerSample;
    if (start + needed > file.size()) {
        return QCoreApplication::translate(
                   "halvo::io::Load",
                   "the file is cut short: its pixels need %1 bytes but it holds %2")
            .arg(needed)
            .arg(std::max<std::int64_t>(file.size() - start, 0));
    }
    if (!bitmap) {
        for (std::int64_t i = 0; i < samples; ++i) {
            const std::int64_t value = bytesPerSample == 2
                                           ? bigEndian(file, start + 2 * i, 2)
                                           : static_cast<unsigned char>(file.at(start + i));
            if (value > *maximum) {
                return sampleTooLarge(value, *maximum);
            }
        }
    }
    return std::nullopt;
}

}  // namespace

bool isReadFormat(const QByteArray& format) {
    constexpr std::array kFormats{"bmp", "png", "jpeg", "gif", "pbm", "pgm", "ppm"};
    return std::any_of(kFormats.begin(), kFormats.end(),
                       [&](const char* f) { return format == f; });
}

std::optional<QString> fileProblem(const QByteArray& file, const QByteArray& format) {
    if (format == "bmp") {
        return bmpProblem(file);
    }
    if (format == "png") {
        return pngProblem(file);
    }
    if (format == "jpeg") {
        return jpegProblem(file);
    }
    if (format == "gif") {
        return gifProblem(file);
    }
    if (format == "pbm" || format == "pgm" || format == "ppm") {
        return pnmProblem(file);
    }
    return std::nullopt;
}

std::optional<QString> decodedProblem(const QImage& image) {
    if (image.format() != QImage::Format_Indexed8) {
        return std::nullopt;
    }
    const int colours = image.colorCount();
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] >= colours) {
                return QCoreApplication::translate(
                           "halvo::io::Load", "pixel (%1, %2) uses colour %3 of a palette of %4")
                    .arg(x)
                    .arg(y)
                    .arg(line[x])
                    .arg(colours);
            }
        }
    }
    return std::nullopt;
}

QString claimsMorePixelsThanItHolds(std::int64_t fileSize, std::int64_t width, std::int64_t height,
                                    std::int64_t leastBytes) {
    return QCoreApplication::translate("halvo::io::Load",
                                       "the file holds %1 bytes, too few for the %2 x %3 "
                                       "pixels it claims (at least %4)")
        .arg(fileSize)
        .arg(width)
        .arg(height)
        .arg(leastBytes);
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

bool isRunLengthBmp(const QByteArray& file) {
    return isRunLength(parseBmpHeader(file));
}

bool hasWideBitFields(const QByteArray& file) {
    const BmpHeader h = parseBmpHeader(file);
    if (h.headerSize < 40 || h.compression != kBitFields) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (Channel(littleEndian(file, kMasksAt + 4 * i, 4)).bits() > 8) {
            return true;
        }
    }
    return false;
}

QImage decodeWideBitFields(const QByteArray& file) {
    const BmpHeader h = parseBmpHeader(file);
    const Channel red(littleEndian(file, kMasksAt, 4));
    const Channel green(littleEndian(file, kMasksAt + 4, 4));
    const Channel blue(littleEndian(file, kMasksAt + 8, 4));
    QImage image(static_cast<int>(h.width), static_cast<int>(h.height), QImage::Format_RGB32);
    const int bytes = static_cast<int>(h.bitsPerPixel / 8);
    for (std::int64_t row = 0; row < h.height; ++row) {
        const std::int64_t start = h.dataOffset + row * rowBytes(h);
        auto* line = reinterpret_cast<QRgb*>(
            image.scanLine(static_cast<int>(h.topDown ? row : h.height - 1 - row)));
        for (std::int64_t x = 0; x < h.width; ++x) {
            const std::uint32_t v = littleEndian(file, start + x * bytes, bytes);
            line[x] = qRgb(static_cast<int>(red.eightBit(v)), static_cast<int>(green.eightBit(v)),
                           static_cast<int>(blue.eightBit(v)));
        }
    }
    return image;
}

}  // namespace halvo::io::checks
