/*
 * Turns a decoded image into one 16-bit darkness a pixel, 0 for white and 65535 for black. The
 * image is first brought to one of a few pixel formats, then read row by row in bands, each row
 * filling its own stretch of the result. Loading from a path takes loadImage's checks first and
 * then the same conversion, so both ways in give the same figures for the same image.
 */
#include "halvo/io/art_darkness.h"

#include <cmath>
#include <cstdint>

#include "halvo/patterns/parallel_bands.h"

namespace halvo::io {

namespace {

// The weights add up to 1, so a pixel with three equal channels keeps its own level as luma.
constexpr double kRed = 0.2126;
constexpr double kGreen = 0.7152;
constexpr double kBlue = 0.0722;
constexpr double kFull = 65535;
constexpr std::int64_t kRowsPerBand = 64;

// Luma is on the 16-bit scale; capping it at kFull keeps the difference from falling below 0,
// which the unsigned result could not hold.
std::uint16_t darknessOfLuma(double luma) {
    return static_cast<std::uint16_t>(kFull - std::round(std::min(luma, kFull)));
}

// One row of the image, whose format is one of those artDarknessOf reads directly.
void darknessRow(const QImage& image, std::int32_t y, std::uint16_t* out) {
    const std::int32_t width = image.width();
    switch (image.format()) {
        case QImage::Format_Grayscale8: {
            const uchar* in = image.constScanLine(y);
            for (std::int32_t x = 0; x < width; ++x) {
                // 255 * 257 is 65535, so 8-bit levels spread over the whole 16-bit range: level
                // 127 gives 128 * 257 = 32896, level 128 gives 32639.
                out[x] = static_cast<std::uint16_t>((255 - in[x]) * 257);
            }
            return;
        }
        case QImage::Format_Grayscale16: {
            const auto* in = reinterpret_cast<const std::uint16_t*>(image.constScanLine(y));
            for (std::int32_t x = 0; x < width; ++x) {
                out[x] = static_cast<std::uint16_t>(65535 - in[x]);
            }
            return;
        }
        case QImage::Format_RGBX64:
        case QImage::Format_RGBA64:
        case QImage::Format_RGBA64_Premultiplied: {
            const auto* in = reinterpret_cast<const QRgba64*>(image.constScanLine(y));
            for (std::int32_t x = 0; x < width; ++x) {
                out[x] = darknessOfLuma(kRed * in[x].red() + kGreen * in[x].green() +
                                        kBlue * in[x].blue());
            }
            return;
        }
        default: {
            const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (std::int32_t x = 0; x < width; ++x) {
                const QRgb p = in[x];
                // Pure red has luma 257 * 0.2126 * 255 = 13932.741, rounded to 13933, so its
                // darkness is 51602.
                out[x] =
                    darknessOfLuma(257 * (kRed * qRed(p) + kGreen * qGreen(p) + kBlue * qBlue(p)));
            }
            return;
        }
    }
}

// The image in a format darknessRow reads: greys and 64-bit colours as they are, 8-bit colours
// as 32-bit RGB, anything deeper than 8 bits a channel as 64-bit.
QImage readable(const QImage& image) {
    switch (image.format()) {
        case QImage::Format_Grayscale8:
        case QImage::Format_Grayscale16:
        case QImage::Format_RGBX64:
        case QImage::Format_RGBA64:
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
            return image;
        case QImage::Format_RGBA64_Premultiplied:
            return image.convertToFormat(QImage::Format_RGBA64);
        default:
            return image.depth() > 32 ? image.convertToFormat(QImage::Format_RGBA64)
                                      : image.convertToFormat(QImage::Format_ARGB32);
    }
}

}  // namespace

ArtDarkness artDarknessOf(const QImage& image) {
    ArtDarkness art;
    if (image.isNull()) {
        return art;
    }
    const QImage source = readable(image);
    art.width = source.width();
    art.height = source.height();
    art.darkness.resize(static_cast<std::size_t>(art.width) * static_cast<std::size_t>(art.height));
    // Rows share no entries, so the bands need no lock; the resize must come first, because they
    // write through plain pointers into the array.
    forEachBand(art.height, kRowsPerBand, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t y = begin; y < end; ++y) {
            darknessRow(source, static_cast<std::int32_t>(y), art.darkness.data() + y * art.width);
        }
    });
    return art;
}

std::variant<ArtDarkness, LoadError> loadArtDarkness(const QString& path) {
    auto image = loadImage(path);
    if (auto* error = std::get_if<LoadError>(&image)) {
        return *std::move(error);
    }
    return artDarknessOf(std::get<QImage>(image));
}

}  // namespace halvo::io
