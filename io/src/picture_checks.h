#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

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

// Whether a BMP file's pixels are run-length coded.
bool isRunLengthBmp(const QByteArray& file);

// Whether a BMP file's colours are bit fields wider than 8 bits, which Qt's reader turns black.
bool hasWideBitFields(const QByteArray& file);

// Such a BMP's pixels with every channel scaled to 8 bits (Format_RGB32); call only when
// hasWideBitFields, fileProblem found nothing and Qt's reader took the file.
QImage decodeWideBitFields(const QByteArray& file);

}  // namespace halvo::io::checks
