#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>
#include <variant>

#include "halvo/io/image_io.h"

// The steps of loadImage, for readers that decode some formats their own way.
namespace halvo::io {

// Every byte of the regular file at path, refused before reading when it is larger than any
// loadable picture needs; or why not.
std::variant<QByteArray, LoadError> readPictureFile(const QString& path);

// The refusal of a file that opens but holds no picture Halvo loads, for the reason given.
LoadError notAPicture(const QString& path, const QString& reason);

// The refusal of a picture too large for the memory available.
LoadError noMemoryFor(const QString& path);

// The refusal of a file one of whose decoder's messages (as said) reports damage.
LoadError decoderDamage(const QString& path, const QString& said);

// Why a picture of this size is refused (no pixels, or a side beyond kMaxPictureSide), or
// nullopt.
std::optional<QString> sizeProblem(QSize size);

// The file's bytes checked and decoded as loadImage does, or why not.
std::variant<QImage, LoadError> decodePictureFile(const QString& path, const QByteArray& file);

}  // namespace halvo::io
