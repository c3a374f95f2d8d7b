/*
 * Turns a picture file or a QImage into ArtDarkness, one 16-bit value per pixel where 0 is white
 * paper and 65535 full black. loadArtDarkness reads the file once and picks a decoder by its
 * content: PNG through checks::decodePng, TIFF through tiffArtDarkness, the rest through
 * decodePictureFile into a QImage. PNG samples and QImages each have their own artDarknessOf,
 * which sizes the result first and then fills it in bands of rows with the matching darknessRow.
 * Refusals travel back as LoadError values, and running out of memory becomes one only at the
 * outermost call.
 */
#include "halvo/io/art_darkness.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <new>

#include "art_levels.h"
#include "decoder_messages.h"
#include "halvo/patterns/parallel_bands.h"
#include "picture_checks.h"
#include "picture_files.h"
#include "tiff_art.h"

namespace halvo::io {

namespace {

namespace levels = art_levels;

constexpr std::int64_t kRowsPerBand = 64;
constexpr std::uint32_t kFull8 = 255;
constexpr std::uint32_t kFull16 = 65535;

// One row of the image, whose format is one of those artDarknessOf reads directly.
void darknessRow(const QImage& image, std::int32_t y, std::uint16_t* out) {
    const std::int32_t width = image.width();
    switch (image.format()) {
        case QImage::Format_Grayscale8: {
            const uchar* in = image.constScanLine(y);
            for (std::int32_t x = 0; x < width; ++x) {
                // Grey 200 gives (255 - 200) x 257 = 14135, and grey 0 gives the full 65535.
                out[x] = levels::ofGrey8(in[x]);
            }
            return;
        }
        case QImage::Format_Grayscale16: {
            // QImage holds 16-bit samples in the machine's own byte order, so they are read
            // directly, unlike libpng's bytes, which go through sample16.
            const auto* in = reinterpret_cast<const std::uint16_t*>(image.constScanLine(y));
            for (std::int32_t x = 0; x < width; ++x) {
                out[x] = levels::ofGrey16(in[x]);
            }
            return;
        }
        case QImage::Format_RGBX64:
        case QImage::Format_RGBA64:
        case QImage::Format_RGBA64_Premultiplied: {
            const auto* in = reinterpret_cast<const QRgba64*>(image.constScanLine(y));
            for (std::int32_t x = 0; x < width; ++x) {
                out[x] =
                    levels::overWhite(levels::ofRgb16(in[x].red(), in[x].green(), in[x].blue()),
                                      in[x].alpha(), kFull16);
            }
            return;
        }
        default: {
            // RGB32 lands here beside ARGB32: Qt keeps its unused top byte at 0xff, so qAlpha is
            // 255 and overWhite leaves the darkness as it was.
            const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (std::int32_t x = 0; x < width; ++x) {
                out[x] = levels::overWhite(levels::ofRgb8(qRed(in[x]), qGreen(in[x]), qBlue(in[x])),
                                           static_cast<std::uint32_t>(qAlpha(in[x])), kFull8);
            }
            return;
        }
    }
}

// The image in a format darknessRow reads: greys and 64-bit colours as they are, 8-bit colours
// as 32-bit RGB, anything deeper than 8 bits a channel as 64-bit; alpha not premultiplied.
QImage readable(const QImage& image) {
    switch (image.format()) {
        case QImage::Format_Grayscale8:
        case QImage::Format_Grayscale16:
        case QImage::Format_RGBX64:
        case QImage::Format_RGBA64:
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
            return image;
        // overWhite multiplies by alpha itself, so a premultiplied colour has to be divided back
        // first or its alpha would count twice.
        case QImage::Format_RGBA64_Premultiplied:
            return image.convertToFormat(QImage::Format_RGBA64);
        default:
            return image.depth() > 32 ? image.convertToFormat(QImage::Format_RGBA64)
                                      : image.convertToFormat(QImage::Format_ARGB32);
    }
}

// PNG stores 16-bit samples high byte first; putting them together by hand works on any machine
// and at any address. Bytes 0x12, 0x34 give 0x1234.
std::uint32_t sample16(const std::uint8_t* at) {
    return (std::uint32_t{at[0]} << 8U) | at[1];
}

// One row of libpng's samples as darkness.
void darknessRow(const checks::PngPixels& pixels, const std::uint16_t* paletteDarkness,
                 std::int64_t y, std::uint16_t* out) {
    const std::uint8_t* in = pixels.samples.data() + pixels.rowBytes * static_cast<std::size_t>(y);
    const std::int32_t width = pixels.width;
    if (pixels.indexed) {
        for (std::int32_t x = 0; x < width; ++x) {
            // A byte index cannot leave the 256-entry table, and decodePng has already refused
            // indices beyond the picture's own palette. Alpha is already in the table.
            out[x] = paletteDarkness[in[x]];
        }
        return;
    }
    // The channel count alone tells the layout: 1 grey, 2 grey and alpha, 3 RGB, 4 RGB and alpha.
    // Where there is alpha, it is the last sample of the pixel.
    const bool grey = pixels.channels <= 2;
    const bool alpha = pixels.channels == 2 || pixels.channels == 4;
    const auto step = static_cast<std::size_t>(pixels.channels);
    if (pixels.bytesPerSample == 1) {
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
            const std::uint8_t* p = in + step * x;
            const std::uint16_t d = grey ? levels::ofGrey8(p[0]) : levels::ofRgb8(p[0], p[1], p[2]);
            // Black at alpha 128 gives (65535 x 128 + 127) / 255 = 32896, about half dark.
            out[x] = alpha ? levels::overWhite(d, p[step - 1], kFull8) : d;
        }
        return;
    }
    for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
        // Offsets are in bytes here, two to a sample: with 4 channels pixel x starts at 8x and its
        // alpha lies at p + 6.
        const std::uint8_t* p = in + 2 * step * x;
        const std::uint16_t d =
            grey ? levels::ofGrey16(sample16(p))
                 : levels::ofRgb16(sample16(p), sample16(p + 2), sample16(p + 4));
        out[x] = alpha ? levels::overWhite(d, sample16(p + 2 * (step - 1)), kFull16) : d;
    }
}

ArtDarkness artDarknessOf(const checks::PngPixels& pixels) {
    // Works out each palette colour once, alpha included, so indexed rows need only a lookup.
    // Entries past the palette's end stay 0, which is white.
    std::array<std::uint16_t, 256> paletteDarkness{};
    for (std::size_t i = 0; i < pixels.palette.size() && i < paletteDarkness.size(); ++i) {
        const QRgb c = pixels.palette[i];
        paletteDarkness[i] = levels::overWhite(levels::ofRgb8(qRed(c), qGreen(c), qBlue(c)),
                                               static_cast<std::uint32_t>(qAlpha(c)), kFull8);
    }
    ArtDarkness art;
    art.width = pixels.width;
    art.height = pixels.height;
    // Both sides are widened before multiplying so that a large picture's pixel count does not
    // overflow 32 bits. The buffer must have its final size before the bands start, since they
    // write through raw pointers into it.
    art.darkness.resize(static_cast<std::size_t>(art.width) * static_cast<std::size_t>(art.height));
    // Each row writes only its own width entries from y x width on, so bands share no output and
    // may run in any order.
    forEachBand(art.height, kRowsPerBand, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t y = begin; y < end; ++y) {
            darknessRow(pixels, paletteDarkness.data(), y, art.darkness.data() + y * art.width);
        }
    });
    return art;
}

// A PNG file decoded once, by the libpng pass that checks it, with the refusals loadImage
// makes: its checks, the side limit, and libpng warnings that report damage.
std::variant<ArtDarkness, LoadError> pngArtDarkness(const QString& path, const QByteArray& file) {
    checks::PngPixels pixels;
    if (auto problem = checks::decodePng(file, pixels)) {
        return notAPicture(path, *problem);
    }
    // Warnings are looked at only once decodePng has accepted the file. The first one that
    // reportsDamage picks out refuses the picture; the others are dropped.
    const auto damage = std::find_if(pixels.warnings.begin(), pixels.warnings.end(), reportsDamage);
    if (damage != pixels.warnings.end()) {
        return decoderDamage(path, *damage);
    }
    return artDarknessOf(pixels);
}

// The art in the file, as loadArtDarkness gives it; std::bad_alloc when it does not fit.
std::variant<ArtDarkness, LoadError> loadArt(const QString& path) {
    // The variant has to outlive the rest of the function, because file below is a reference into
    // it.
    auto read = readPictureFile(path);
    if (auto* error = std::get_if<LoadError>(&read)) {
        return std::move(*error);
    }
    const QByteArray& file = std::get<QByteArray>(read);
    if (checks::isPng(file)) {
        return pngArtDarkness(path, file);
    }
    if (isTiff(file)) {
        auto art = tiffArtDarkness(file);
        // tiffArtDarkness gives only a reason as text; notAPicture joins it with the path to make
        // the LoadError.
        if (auto* problem = std::get_if<QString>(&art)) {
            return notAPicture(path, *problem);
        }
        return std::get<ArtDarkness>(std::move(art));
    }
    auto image = decodePictureFile(path, file);
    if (auto* error = std::get_if<LoadError>(&image)) {
        return std::move(*error);
    }
    // The io:: is needed: an unqualified name would stop at the PngPixels overload in the unnamed
    // namespace and never find the one for QImage.
    return io::artDarknessOf(std::get<QImage>(image));
}

}  // namespace

ArtDarkness artDarknessOf(const QImage& image) {
    ArtDarkness art;
    // A null image gives a default ArtDarkness with no samples, before any conversion is tried.
    if (image.isNull()) {
        return art;
    }
    // Converted once, ahead of the bands. The bands then only read it through constScanLine, which
    // never detaches, so they can share the one image.
    const QImage source = readable(image);
    art.width = source.width();
    art.height = source.height();
    art.darkness.resize(static_cast<std::size_t>(art.width) * static_cast<std::size_t>(art.height));
    forEachBand(art.height, kRowsPerBand, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t y = begin; y < end; ++y) {
            darknessRow(source, static_cast<std::int32_t>(y), art.darkness.data() + y * art.width);
        }
    });
    return art;
}

// Reading, decoding and sizing the result can each throw std::bad_alloc; catching it here covers
// every route through loadArt. Other exceptions pass through to the caller.
std::variant<ArtDarkness, LoadError> loadArtDarkness(const QString& path) {
    try {
        return loadArt(path);
    } catch (const std::bad_alloc&) {
        return noMemoryFor(path);
    }
}

}  // namespace halvo::io
