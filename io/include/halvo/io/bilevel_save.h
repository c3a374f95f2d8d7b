#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <span>
#include <variant>

#include "halvo/io/frame_export.h"
#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/shape_log.h"

namespace halvo::io {

// Whether a black-and-white frame goes out as a one-bit file: PNG, BMP and TIFF always; SVG
// (a one-bit PNG embedded) when it holds the picture (no shapes to replay: log absent or
// overflowed), and PDF when it does and is opaque.
bool writesBilevel(FileKind kind, const ShapeLog* log, const ExportOptions& options);

// The complete bytes of bits as a one-bit kind (PNG, BMP, TIFF, PDF, SVG) carrying
// options.dpi, white transparent in PNG and SVG when asked; PDF and SVG pages take the
// picture's physical size. log is the frame's log, if any: an SVG for an overflowed one says
// in a comment that its picture stands for the shapes. The reason when it cannot be encoded
// (a bad dpi, transparency in another kind, an empty picture).
std::variant<QByteArray, QString> encodeBilevel(const BitPicture& bits, FileKind kind,
                                                const ExportOptions& options,
                                                const ShapeLog* log = nullptr);

// A file encoded beforehand: its path, and its bytes or the reason they could not be made.
struct EncodedFile {
    QString path;
    std::variant<QByteArray, QString> bytes;
};

// Saves every file or none, as saveFrames does: a file without bytes refuses the whole save
// with its reason ("Cannot write ...") before anything is written.
std::optional<QString> saveEncoded(std::span<const EncodedFile> files);

}  // namespace halvo::io
