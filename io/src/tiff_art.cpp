/*
 * Turns the first image of a TIFF held in memory into darkness values. tiffArtDarkness opens it
 * through callbacks on a TiffSource, reads the layout, checks the size and then picks readStored
 * or the more general readRgba. The handlers leave libtiff's messages in that same TiffSource, so
 * it must outlive the open handle. readingPixels has to be set before the pixels are read, because
 * warnings count only from then on. An error, or a warning that counts, yields a message in place
 * of the picture.
 */
#include "tiff_art.h"

#include <tiffio.h>

#include <QCoreApplication>
#include <QSize>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "art_levels.h"
#include "halvo/patterns/parallel_bands.h"
#include "picture_files.h"

namespace halvo::io {
namespace {

namespace levels = art_levels;

constexpr std::int64_t kRowsPerBand = 64;
// 3 GiB, the most libtiff may allocate in one piece. The shift is done in tmsize_t because 3 << 30
// does not fit a 32-bit int.
constexpr tmsize_t kLargestAllocation = tmsize_t{3} << 30;

// The file's bytes as libtiff reads them, and what libtiff says while it does.
struct TiffSource {
    const QByteArray* file;
    toff_t at = 0;
    QString error;    // the first error
    QString warning;  // the first warning while pixels are read
    bool readingPixels = false;
};

TiffSource& sourceOf(thandle_t handle) {
    return *static_cast<TiffSource*>(handle);
}

// Gives fewer bytes than asked at the end: with 100 bytes in the file, position 90 and size 16 it
// copies 10.
tmsize_t readBytes(thandle_t handle, void* into, tmsize_t size) {
    TiffSource& source = sourceOf(handle);
    const auto length = static_cast<toff_t>(source.file->size());
    // seekBytes lets the position go past the end, and these types are unsigned, so a plain
    // subtraction would wrap to a huge count.
    const toff_t available = source.at < length ? length - source.at : 0;
    const auto count = std::min<toff_t>(available, static_cast<toff_t>(size));
    std::memcpy(into, source.file->constData() + source.at, count);
    source.at += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t writeNothing(thandle_t /*handle*/, void* /*from*/, tmsize_t /*size*/) {
    return -1;
}

// A backward seek arrives as a wrapped unsigned offset, and adding the base wraps it back to the
// right place. SEEK_SET needs no branch, as the offset is already absolute.
toff_t seekBytes(thandle_t handle, toff_t offset, int whence) {
    TiffSource& source = sourceOf(handle);
    if (whence == SEEK_CUR) {
        offset += source.at;
    } else if (whence == SEEK_END) {
        offset += static_cast<toff_t>(source.file->size());
    }
    source.at = offset;
    return offset;
}

// The bytes belong to the caller's QByteArray, so there is nothing to release here or in
// unmapNothing.
int closeNothing(thandle_t /*handle*/) {
    return 0;
}

toff_t sizeOfBytes(thandle_t handle) {
    return static_cast<toff_t>(sourceOf(handle).file->size());
}

// The bytes are in memory already: libtiff reads them in place, as from a mapped file (which
// its tile reading also needs, failing on small tiles read through readBytes).
int mapBytes(thandle_t handle, void** base, toff_t* size) {
    const TiffSource& source = sourceOf(handle);
    *base = const_cast<char*>(source.file->constData());
    *size = static_cast<toff_t>(source.file->size());
    return 1;
}

void unmapNothing(thandle_t /*handle*/, void* /*base*/, toff_t /*size*/) {}

QString formatted(const char* module, const char* format, va_list arguments) {
    // Longer messages are cut to fit, with the terminator counted in the 512. simplified then
    // turns line breaks and runs of spaces into single spaces, which keeps the message on one
    // line.
    std::array<char, 512> text{};
    std::vsnprintf(text.data(), text.size(), format, arguments);
    const QString said = QString::fromLocal8Bit(text.data()).simplified();
    return module != nullptr && *module != '\0'
               ? QStringLiteral("libtiff: %1: %2").arg(QString::fromLocal8Bit(module), said)
               : QStringLiteral("libtiff: %1").arg(said);
}

// libtiff's errors and warnings are kept here, never printed: the first of each.
int onError(TIFF* /*tiff*/, void* user, const char* module, const char* format, va_list arguments) {
    auto& source = *static_cast<TiffSource*>(user);
    if (source.error.isEmpty()) {
        source.error = formatted(module, format, arguments);
    }
    // A nonzero result tells libtiff that the message is dealt with, so its global handler, which
    // would print it, is not called.
    return 1;
}

int onWarning(TIFF* /*tiff*/, void* user, const char* module, const char* format,
              va_list arguments) {
    auto& source = *static_cast<TiffSource*>(user);
    // Warnings while the file is opened and its tags are read, such as those about unknown tags,
    // do not speak against the pixels and are dropped.
    if (source.readingPixels && source.warning.isEmpty()) {
        source.warning = formatted(module, format, arguments);
    }
    return 1;
}

struct CloseTiff {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, CloseTiff>;

struct FreeOptions {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// The same source goes to the file callbacks and to both handlers. The options are freed on return
// while the file stays open; libtiff has taken over what it needs from them by then. A failed open
// gives an empty handle.
TiffHandle openTiff(TiffSource& source) {
    const std::unique_ptr<TIFFOpenOptions, FreeOptions> options(TIFFOpenOptionsAlloc());
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), &onError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), &onWarning, &source);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kLargestAllocation);
    return TiffHandle(TIFFClientOpenExt("art", "r", &source, readBytes, writeNothing, seekBytes,
                                        closeNothing, sizeOfBytes, mapBytes, unmapNothing,
                                        options.get()));
}

// What the first image's fields say about its samples.
struct TiffLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t bitsPerSample = 1;
    std::uint16_t samplesPerPixel = 1;
    std::uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t sampleFormat = SAMPLEFORMAT_UINT;
};

// Width and height have no defaults in TIFF, so a missing one stays 0 and goes to the size check
// like that.
TiffLayout layoutOf(TIFF* tiff) {
    TiffLayout l;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &l.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &l.height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &l.bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &l.samplesPerPixel);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &l.sampleFormat);
    // Without a photometric field the number of samples decides: three or more are taken as RGB,
    // fewer as grey with black at 0.
    if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &l.photometric) != 1) {
        l.photometric = l.samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    }
    return l;
}

bool isGrey(const TiffLayout& l) {
    return l.photometric == PHOTOMETRIC_MINISBLACK || l.photometric == PHOTOMETRIC_MINISWHITE;
}

// Grey or RGB of 8 or 16 bits in strips, samples side by side: read as stored, at full depth.
bool readsAsStored(TIFF* tiff, const TiffLayout& l) {
    // What fails here, such as tiles, separate planes, palettes or 1-bit samples, goes through
    // readRgba. More samples than needed are fine, since storedRowDarkness steps over them.
    return TIFFIsTiled(tiff) == 0 && l.planar == PLANARCONFIG_CONTIG &&
           l.sampleFormat == SAMPLEFORMAT_UINT && (l.bitsPerSample == 8 || l.bitsPerSample == 16) &&
           ((isGrey(l) && l.samplesPerPixel >= 1) ||
            (l.photometric == PHOTOMETRIC_RGB && l.samplesPerPixel >= 3));
}

ArtDarkness emptyArt(const TiffLayout& l) {
    ArtDarkness art;
    art.width = static_cast<std::int32_t>(l.width);
    art.height = static_cast<std::int32_t>(l.height);
    // The product is formed in size_t, as two 32-bit sides could overflow. The casts above rely on
    // the size check made before.
    art.darkness.resize(static_cast<std::size_t>(l.width) * l.height);
    return art;
}

// One stored row as darkness.
void storedRowDarkness(const TiffLayout& l, const std::uint8_t* row, std::uint16_t* out) {
    // The distance between pixels in samples: with RGB and one extra sample it is 4, so pixel 2
    // starts at sample 8.
    const std::size_t step = l.samplesPerPixel;
    const bool white = l.photometric == PHOTOMETRIC_MINISWHITE;
    if (l.bitsPerSample == 8) {
        for (std::size_t x = 0; x < l.width; ++x) {
            const std::uint8_t* p = row + step * x;
            // Where 0 means white the sample is flipped first, so ofGrey8 gets 255 for white in
            // both cases.
            out[x] = !isGrey(l) ? levels::ofRgb8(p[0], p[1], p[2])
                     : white    ? levels::ofGrey8(255 - p[0])
                                : levels::ofGrey8(p[0]);
        }
        return;
    }
    // libtiff hands out 16-bit samples in the machine's own byte order, so they can be read
    // directly.
    const auto* samples = reinterpret_cast<const std::uint16_t*>(row);
    for (std::size_t x = 0; x < l.width; ++x) {
        const std::uint16_t* p = samples + step * x;
        out[x] = !isGrey(l) ? levels::ofRgb16(p[0], p[1], p[2])
                 : white    ? levels::ofGrey16(65535 - p[0])
                            : levels::ofGrey16(p[0]);
    }
}

// Every row read in order (libtiff decodes strips front to back), then turned to darkness in
// bands.
std::optional<ArtDarkness> readStored(TIFF* tiff, const TiffLayout& l) {
    const auto rowBytes = static_cast<std::size_t>(TIFFScanlineSize64(tiff));
    // A row shorter than its pixels need would make storedRowDarkness read beyond it. 100 RGB
    // pixels of 16 bits need 600 bytes.
    if (rowBytes < static_cast<std::size_t>(l.width) * l.samplesPerPixel * l.bitsPerSample / 8) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> rows(rowBytes * l.height);
    for (std::uint32_t y = 0; y < l.height; ++y) {
        // One unreadable row gives up the whole picture; no partly filled art is returned.
        if (TIFFReadScanline(tiff, rows.data() + rowBytes * y, y, 0) != 1) {
            return std::nullopt;
        }
    }
    ArtDarkness art = emptyArt(l);
    forEachBand(art.height, kRowsPerBand, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t y = begin; y < end; ++y) {
            // Each row goes to its own stretch of the output, so bands can run side by side
            // without sharing a pixel.
            storedRowDarkness(l, rows.data() + rowBytes * static_cast<std::size_t>(y),
                              art.darkness.data() + y * art.width);
        }
    });
    return art;
}

// libtiff's RGBA reader, top row first, then darkness in bands.
std::optional<ArtDarkness> readRgba(TIFF* tiff, const TiffLayout& l, TiffSource& source) {
    std::array<char, 1024> why{};
    // The reason is written into why and not sent to the error handler, so it is copied by hand,
    // unless an earlier error is already kept.
    if (TIFFRGBAImageOK(tiff, why.data()) != 1) {
        if (source.error.isEmpty()) {
            source.error = QStringLiteral("libtiff: %1").arg(QString::fromLocal8Bit(why.data()));
        }
        return std::nullopt;
    }
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(l.width) * l.height);
    // The final 1 makes libtiff stop at the first error and not go on with a damaged picture.
    if (TIFFReadRGBAImageOriented(tiff, l.width, l.height, raster.data(), ORIENTATION_TOPLEFT, 1) !=
        1) {
        return std::nullopt;
    }
    ArtDarkness art = emptyArt(l);
    forEachBand(art.height, kRowsPerBand, [&](std::int64_t begin, std::int64_t end) {
        const auto from = static_cast<std::size_t>(begin) * l.width;
        const auto to = static_cast<std::size_t>(end) * l.width;
        for (std::size_t i = from; i < to; ++i) {
            const std::uint32_t p = raster[i];
            art.darkness[i] =
                levels::ofRgb8(static_cast<int>(TIFFGetR(p)), static_cast<int>(TIFFGetG(p)),
                               static_cast<int>(TIFFGetB(p)));
        }
    });
    return art;
}

// An error tells more than a warning, so it comes first; the general sentence serves when libtiff
// failed without a message.
QString damaged(const TiffSource& source) {
    if (!source.error.isEmpty()) {
        return source.error;
    }
    if (!source.warning.isEmpty()) {
        return source.warning;
    }
    return QCoreApplication::translate("halvo::io::Load", "libtiff cannot read its pixels");
}

}  // namespace

// Accepts classic TIFF ('*', 42) and BigTIFF ('+', 43) in both byte orders. The explicit length 4
// keeps the null bytes in the comparison, and a file of fewer than 4 bytes matches none of them.
bool isTiff(const QByteArray& file) {
    const QByteArray start = file.first(std::min<qsizetype>(file.size(), 4));
    return start == QByteArray("II*\0", 4) || start == QByteArray("MM\0*", 4) ||
           start == QByteArray("II+\0", 4) || start == QByteArray("MM\0+", 4);
}

std::variant<ArtDarkness, QString> tiffArtDarkness(const QByteArray& file) {
    // Declared before the handle, so it is destroyed after it and is still there for the callbacks
    // while the file closes.
    TiffSource source{&file, 0, {}, {}, false};
    const TiffHandle tiff = openTiff(source);
    if (tiff == nullptr) {
        return damaged(source);
    }
    const TiffLayout layout = layoutOf(tiff.get());
    constexpr std::uint32_t kIntMax = std::numeric_limits<int>::max();
    // The sides are capped before the cast, because a width of 4294967295 would turn into -1 as an
    // int.
    if (auto problem = sizeProblem(QSize(static_cast<int>(std::min(layout.width, kIntMax)),
                                         static_cast<int>(std::min(layout.height, kIntMax))))) {
        return *problem;
    }
    // libtiff can open a file and still have reported an error on the way; such a file is turned
    // away before its pixels are read.
    if (!source.error.isEmpty()) {
        return source.error;
    }
    source.readingPixels = true;
    auto art = readsAsStored(tiff.get(), layout) ? readStored(tiff.get(), layout)
                                                 : readRgba(tiff.get(), layout, source);
    // Even a complete picture is dropped if an error or warning came up while its pixels were
    // read.
    if (!art || !source.error.isEmpty() || !source.warning.isEmpty()) {
        return damaged(source);
    }
    return *std::move(art);
}

}  // namespace halvo::io
