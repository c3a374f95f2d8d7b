#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

#include "halvo/patterns/picture.h"

namespace halvo::io {

// The largest picture width and height loadPicture accepts, inclusive.
inline constexpr std::int32_t kMaxPictureSide = 16384;

// The engine's picture as an opaque 32-bit Qt image (Format_RGB32), pixel for pixel; an empty
// picture gives a null image.
QImage toQImage(const Picture& picture);
// The same image without a copy: it reads the picture's own pixels, so it is valid only while
// the picture lives and keeps its size. An empty picture gives a null image.
QImage viewOf(const Picture& picture);
// A Qt image of any format as the engine's picture; RGB kept exactly, every pixel opaque. A null
// image gives a 0 x 0 picture.
Picture fromQImage(const QImage& image);

// Why a picture file could not be loaded.
struct LoadError {
    enum class Kind {
        CannotOpen,   // missing, a directory, not readable
        NotAPicture,  // opens, but holds no picture Qt can read, or a damaged one
        NoMemory,     // a picture whose pixels do not fit in the memory available
    };
    Kind kind;
    QString message;  // one sentence naming the file and the reason
};

// The picture in the file at path, at the file's own size, or why not. Refuses pictures of
// zero width or height, wider or taller than kMaxPictureSide, BMP files cut short, and JPEG
// and PNG files too small for the pixels they claim.
std::variant<Picture, LoadError> loadPicture(const QString& path);
// The same checked loading, the image as Qt decoded it (its own format and depth: 16-bit
// files stay 16-bit).
std::variant<QImage, LoadError> loadImage(const QString& path);

// Whether a file could be written at path now, without touching it: checks that it is a new
// name, a regular file or a link to one, and creates and removes a temporary file beside it.
// Returns the reason when it cannot.
std::optional<QString> probeWritable(const QString& path);

// Writes picture to path in the given Qt image format ("png", "bmp"): encoded in memory, then
// written as saveFrames writes (checked, synced, renamed into place; a regular file or a link to
// one). Returns the reason on failure, leaving any existing file intact.
std::optional<QString> savePicture(const Picture& picture, const QString& path,
                                   const QByteArray& format);

}  // namespace halvo::io
