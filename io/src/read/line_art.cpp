/*
 * Turns a picture file into black and white bits, a pixel being black from half grey up, with the
 * resolution where one is recorded. The size announced by the file picks the route: large pages go
 * straight to Qt's reader, TIFFs through their darkness values, and the rest through loadImage.
 * Decoded images then meet in halfGreyBits, which works on whole bytes for one-bit images and on
 * darkness for others. Running out of memory travels as std::bad_alloc up to loadLineArt, which
 * makes it a LoadError.
 */
#include "halvo/io/line_art.h"

#include <QImageReader>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>

#include "art_levels.h"
#include "halvo/io/art_darkness.h"
#include "halvo/io/file_names.h"
#include "halvo/patterns/parallel_bands.h"
#include "picture_files.h"
#include "tiff_art.h"

namespace halvo::io {
namespace {

constexpr std::int64_t kRowsPerBand = 64;
// The threshold itself counts as dark: 32768 is black, 32767 white.
constexpr std::uint16_t kHalfGrey = 32768;
constexpr std::int32_t kMaxPageSide = 65535;
constexpr double kInchesPerMetre = 0.0254;
// Qt's reader may hold a page this large, in megabytes: kMaxSheetPixels at 8 bits a pixel.
constexpr int kPageAllocationMegabytes = 1200;

// Throws for whatever reason blank() fails, so callers of halfGreyBits outside loadLineArt must
// expect std::bad_alloc.
BitPicture blankOrThrow(std::int64_t width, std::int64_t height) {
    Outcome<BitPicture> blank = BitPicture::blank(width, height);
    if (!blank) {
        throw std::bad_alloc();
    }
    return std::move(blank).value();
}

// A colour's darkness on white paper, as artDarknessOf weighs it.
std::uint16_t darknessOf(QRgb colour) {
    return art_levels::overWhite(art_levels::ofRgb8(qRed(colour), qGreen(colour), qBlue(colour)),
                                 static_cast<std::uint32_t>(qAlpha(colour)), 255);
}

// A one-bit image's rows copied as they are, or inverted, by which of its two colours is dark.
BitPicture monoBits(const QImage& image) {
    // Format_MonoLSB keeps its first pixel in the lowest bit; converting puts it in the highest,
    // as the tail mask below needs.
    const QImage mono =
        image.format() == QImage::Format_Mono ? image : image.convertToFormat(QImage::Format_Mono);
    const QList<QRgb> table = mono.colorTable();
    const auto dark = [&](int index) {
        // An index beyond the colour table counts as light.
        return index < table.size() && darknessOf(table[index]) >= kHalfGrey;
    };
    // Each mask says whether that index becomes black. With index 0 dark and 1 light, zero is 0xFF
    // and one is 0x00, so a byte 0xA0 comes out inverted as 0x5F; with both dark, all bits are
    // set.
    const std::uint8_t zero = dark(0) ? 0xFF : 0x00;
    const std::uint8_t one = dark(1) ? 0xFF : 0x00;
    BitPicture bits = blankOrThrow(mono.width(), mono.height());
    const std::size_t rowBytes = bits.rowBytes();
    // Keeps the last byte's used bits: at width 10, 0xFF00 >> 2 is 0x3FC0, cut to 0xC0, the top
    // two. Without it, inverting would blacken the padding.
    const auto tail =
        static_cast<std::uint8_t>(mono.width() % 8 == 0 ? 0xFF : 0xFF00U >> (mono.width() % 8));
    forEachBand(mono.height(), kRowsPerBand, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t y = begin; y < end; ++y) {
            const uchar* in = mono.constScanLine(static_cast<int>(y));
            auto out = bits.row(static_cast<std::int32_t>(y));
            for (std::size_t i = 0; i < rowBytes; ++i) {
                out[i] = static_cast<std::uint8_t>((in[i] & one) | (~in[i] & zero));
            }
            out[rowBytes - 1] &= tail;
        }
    });
    return bits;
}

// Any other image, a band of rows at a time through its darkness.
BitPicture darknessBits(const QImage& image) {
    BitPicture bits = blankOrThrow(image.width(), image.height());
    // Darkness takes 16 bits a pixel, so it is made for one band at a time, not for the whole
    // page.
    forEachBand(image.height(), kRowsPerBand, [&](std::int64_t begin, std::int64_t end) {
        const ArtDarkness band = artDarknessOf(
            image.copy(0, static_cast<int>(begin), image.width(), static_cast<int>(end - begin)));
        for (std::int64_t y = begin; y < end; ++y) {
            // The band's copy counts its rows from 0: page row 130 in a band beginning at 128 is
            // its row 2.
            const std::uint16_t* row = band.darkness.data() + (y - begin) * band.width;
            for (std::int32_t x = 0; x < band.width; ++x) {
                if (row[x] >= kHalfGrey) {
                    bits.setBlack(x, static_cast<std::int32_t>(y), true);
                }
            }
        }
    });
    return bits;
}

std::optional<std::int32_t> recordedDpi(const QImage& image) {
    if (image.dotsPerMeterX() <= 0) {
        return std::nullopt;
    }
    // Rounding matters because whole dots per metre are inexact: 11811 * 0.0254 is 299.9994, which
    // gives 300. The horizontal value stands for both directions.
    return static_cast<std::int32_t>(std::lround(image.dotsPerMeterX() * kInchesPerMetre));
}

// A page beyond kMaxPictureSide, decoded by Qt's reader under the page limits.
std::variant<LineArt, LoadError> loadLargePage(const QString& path, QSize size) {
    // The product is taken in 64 bits, since 65535 * 65535 does not fit an int.
    if (size.width() > kMaxPageSide || size.height() > kMaxPageSide ||
        std::int64_t{size.width()} * size.height() > kMaxSheetPixels) {
        return notAPicture(path, QStringLiteral("%1 x %2 px is larger than a page may be "
                                                "(%3 pixels, %4 a side)")
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(kMaxSheetPixels)
                                     .arg(kMaxPageSide));
    }
    // loadImage would refuse this size, so the page is decoded here.
    QImageReader reader(path);
    // This limit is static and holds for the whole process; decodeChecked sets its own again
    // before it decodes.
    QImageReader::setAllocationLimit(kPageAllocationMegabytes);
    const QImage image = reader.read();
    if (image.isNull()) {
        return notAPicture(path, reader.errorString());
    }
    return LineArt{halfGreyBits(image), recordedDpi(image)};
}

std::variant<LineArt, LoadError> loadPage(const QString& path) {
    // When the reader cannot tell the size it is -1 x -1, which passes this test and leaves the
    // refusal to the loaders below.
    const QSize size = QImageReader(path).size();
    if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide) {
        return loadLargePage(path, size);
    }
    auto read = readPictureFile(path);
    if (auto* error = std::get_if<LoadError>(&read)) {
        return std::move(*error);
    }
    if (isTiff(std::get<QByteArray>(read))) {
        auto art = loadArtDarkness(path);
        if (auto* error = std::get_if<LoadError>(&art)) {
            return std::move(*error);
        }
        const auto& darkness = std::get<ArtDarkness>(art);
        BitPicture bits = blankOrThrow(darkness.width, darkness.height);
        for (std::int32_t y = 0; y < darkness.height; ++y) {
            for (std::int32_t x = 0; x < darkness.width; ++x) {
                // The index is worked out in std::size_t so that y * width cannot overflow 32
                // bits.
                bits.setBlack(x, y,
                              darkness.darkness[static_cast<std::size_t>(y) *
                                                    static_cast<std::size_t>(darkness.width) +
                                                static_cast<std::size_t>(x)] >= kHalfGrey);
            }
        }
        return LineArt{std::move(bits), std::nullopt};
    }
    auto image = loadImage(path);
    if (auto* error = std::get_if<LoadError>(&image)) {
        return std::move(*error);
    }
    const QImage& decoded = std::get<QImage>(image);
    return LineArt{halfGreyBits(decoded), recordedDpi(decoded)};
}

}  // namespace

BitPicture halfGreyBits(const QImage& image) {
    // Row loops below rely on this: an image without columns would make rowBytes - 1 wrap around.
    if (image.isNull()) {
        return {};
    }
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB) {
        return monoBits(image);
    }
    return darknessBits(image);
}

std::variant<LineArt, LoadError> loadLineArt(const QString& path) {
    try {
        return loadPage(path);
    } catch (const std::bad_alloc&) {
        return noMemoryFor(path);
    }
}

}  // namespace halvo::io
