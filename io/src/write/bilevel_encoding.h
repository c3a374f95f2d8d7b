#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "halvo/io/bilevel_files.h"
#include "halvo/io/frame_export.h"
#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/shape_log.h"

// The one-bit encoding that sheets and black-and-white frames share.
namespace halvo::io {

// Why options cannot be written as kind (a dpi outside kMinDpi to kMaxDpi, transparency in
// BMP or TIFF), or nullopt.
std::optional<QString> exportProblem(FileKind kind, const ExportOptions& options);

// Whether a black-and-white frame goes out as a one-bit file: PNG, BMP, TIFF always; SVG and
// PDF when they hold its picture (no shapes to replay: log absent or overflowed).
bool writesBilevel(FileKind kind, const ShapeLog* log);

// The complete bytes of bits as kind at one bit (bilevel_files.h) carrying options.dpi, white
// transparent in PNG, SVG and PDF when asked, an SVG with svgComment after its declaration,
// rowPeriod passed to the encoders that use repeating rows (bilevel_files.h). The reason when
// they cannot be encoded (exportProblem, an empty picture).
std::variant<QByteArray, QString> encodeBits(const BitPicture& bits, FileKind kind,
                                             const ExportOptions& options,
                                             std::string_view svgComment = {},
                                             std::int64_t rowPeriod = 0);

// bytes as Qt's byte array.
QByteArray byteArrayOf(const EncodedBytes& bytes);

}  // namespace halvo::io
