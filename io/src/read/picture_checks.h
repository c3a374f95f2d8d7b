#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Checks of a picture file's own structure, for the faults Qt's readers take without a word:
// data that ends early or does not fit its header. Each takes the whole file and returns the
// reason it is refused, or nullopt.
namespace halvo::io::checks {

// The reader formats loadPicture accepts ("bmp", "png", "jpeg", "gif", "pbm", "pgm", "ppm").
bool isReadFormat(const QByteArray& format);

// Every structural check for a file of the reader's format, before it is decoded.
std::optional<QString> fileProblem(const QByteArray& file, const QByteArray& format);

// After decoding: a palette index beyond its palette, which Qt's readers leave in the image.
std::optional<QString> decodedProblem(const QImage& image);

// The refusal of a file of fileSize bytes that claims width x height pixels, which its kind
// of compression cannot fit into fewer than leastBytes.
QString claimsMorePixelsThanItHolds(std::int64_t fileSize, std::int64_t width, std::int64_t height,
                                    std::int64_t leastBytes);

// A PNG file's pixels as libpng stores them: rows top to bottom, rowBytes apart, of grey or
// RGB samples, with alpha when the file has it (a transparent colour given as alpha; grey
// below 8 bits widened to 8), or palette indices; a sample 1 byte or 2 (big-endian).
struct PngPixels {
    std::int32_t width = 0;
    std::int32_t height = 0;
    int channels = 0;  // 1 (grey or palette index), 2 (grey, alpha), 3 (RGB) or 4 (RGB, alpha)
    int bytesPerSample = 1;
    bool indexed = false;
    std::vector<QRgb> palette;  // with the alpha tRNS gives each colour
    std::size_t rowBytes = 0;
    std::vector<std::uint8_t> samples;
    QStringList warnings;  // libpng's, worded as Qt's reader passes them on
};

// Whether the file starts with PNG's signature.
bool isPng(const QByteArray& file);

// The checks fileProblem makes of a PNG file and the side limit, the pixels decoded once on
// the way into pixels; the reason the file is refused, or nullopt with pixels filled.
std::optional<QString> decodePng(const QByteArray& file, PngPixels& pixels);

// Whether a BMP file's pixels are run-length coded.
bool isRunLengthBmp(const QByteArray& file);

// Whether a BMP file's colours are bit fields wider than 8 bits, which Qt's reader turns black.
bool hasWideBitFields(const QByteArray& file);

// Such a BMP's pixels with every channel scaled to 8 bits (Format_RGB32); call only when
// hasWideBitFields, fileProblem found nothing and Qt's reader took the file.
QImage decodeWideBitFields(const QByteArray& file);

}  // namespace halvo::io::checks
