/*
 * Vets a picture in stages, each free of shared state. The format name is matched first, then the
 * raw bytes go to that format's own checker, and once an image is decoded its palette indices are
 * compared with its palette. The optional results are empty when nothing is wrong, and otherwise
 * hold a translated phrase giving the reason.
 */
#include "picture_checks.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cstdint>

#include "halvo/io/image_io.h"
#include "read/checks/format_checks.h"

namespace halvo::io::checks {
namespace {

// Expects sizes that already failed sideProblem's test: whatever is not empty is reported as too
// large.
QString sizeLimitProblem(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0) {
        return QCoreApplication::translate("halvo::io::Load", "it has no pixels (%1 x %2)")
            .arg(width)
            .arg(height);
    }
    // One argument fills both %3 markers, since the limit is the same for either side.
    return QCoreApplication::translate("halvo::io::Load",
                                       "it is %1 x %2 pixels, larger than the limit of %3 x %3")
        .arg(width)
        .arg(height)
        .arg(kMaxPictureSide);
}

}  // namespace

std::optional<QString> sideProblem(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
        return sizeLimitProblem(width, height);
    }
    return std::nullopt;
}

bool isReadFormat(const QByteArray& format) {
    constexpr std::array kFormats{"bmp", "png", "jpeg", "gif", "pbm", "pgm", "ppm"};
    return std::any_of(kFormats.begin(), kFormats.end(),
                       [&](const char* f) { return format == f; });
}

// A format not listed here passes unchecked, so this list and isReadFormat's must change together.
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
            // Indices count from 0: with 16 colours, 15 passes and 16 is refused. An empty palette
            // refuses the first pixel.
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

// Only words the refusal; the caller compares the sizes. For tiff_art.cpp, 1000 x 1000 grey 8-bit
// pixels in LZW give leastBytes 1000000 / 7282 = 137.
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

}  // namespace halvo::io::checks
