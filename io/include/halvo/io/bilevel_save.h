#pragma once

#include <QString>

#include <optional>

#include "halvo/io/frame_export.h"
#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/shape_log.h"

namespace halvo::io {

// Whether a black-and-white frame goes out as a one-bit file: PNG, BMP and TIFF always; PDF
// when it holds the picture (no shapes to replay: log absent or overflowed) and is opaque.
// SVG never.
bool writesBilevel(FileKind kind, const ShapeLog* log, const ExportOptions& options);

// Writes bits to path as a one-bit kind (PNG, BMP, TIFF, PDF) carrying options.dpi, white
// transparent in PNG when asked; PDF pages take the picture's physical size. The file is
// replaced only once wholly written; returns the reason on failure (an SVG kind, a bad dpi, a
// transparent BMP or TIFF included), leaving any existing file intact.
std::optional<QString> saveBilevel(const BitPicture& bits, const QString& path, FileKind kind,
                                   const ExportOptions& options);

}  // namespace halvo::io
