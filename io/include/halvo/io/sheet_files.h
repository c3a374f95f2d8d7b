#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>
#include <variant>

#include "halvo/io/frame_export.h"
#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/filled_shapes.h"
#include "halvo/patterns/screen.h"
#include "halvo/patterns/shape_log.h"

// Sheets written as files: the one place that decides how a one-bit sheet becomes each kind,
// for the window's export and for halvo-render alike.
namespace halvo::io {

// The most dots a vector tone holds, as many as a frame's shape log: past it the tone's
// picture is embedded in their place.
inline constexpr std::int64_t kMaxToneMarks = static_cast<std::int64_t>(ShapeLog::kDefaultCapacity);

// Whether the screen's tone over a width x height page is written as dots: at most
// kMaxToneMarks of them.
bool toneFitsVectors(const ToneScreen& screen, std::int64_t width, std::int64_t height);

// The complete bytes of sheet as kind, carrying options.dpi:
// - PNG, BMP and TIFF: the sheet at one bit a pixel (white transparent in PNG when asked); with
//   flatTone, PNG, TIFF and an embedded PDF image compress one band of the tone's repeating
//   rows once (bilevel_files.h);
// - SVG and PDF, when flatTone is the flat tone the sheet shows and its dots fit
//   (toneFitsVectors): its dots as vector paths over the sheet's page;
// - SVG and PDF otherwise (a gradation, a halftone, too many dots): the sheet embedded at one
//   bit, as a one-bit PNG in SVG and a one-bit image in PDF, or with options.transparent a
//   one-bit image mask.
// Pages take the sheet's physical size at options.dpi (page_size.h). The reason when it cannot
// be encoded (a dpi outside kMinDpi to kMaxDpi, transparency in BMP or TIFF, an empty sheet).
std::variant<QByteArray, QString> encodeSheet(const BitPicture& sheet, FileKind kind,
                                              const ExportOptions& options,
                                              const ToneScreen* flatTone = nullptr);

// The complete bytes of a sheet of filled shapes as kind, carrying options.dpi: PNG, BMP and
// TIFF the drawn sheet at one bit a pixel, as encodeSheet writes it; SVG and PDF the shapes
// themselves as paths over the sheet's page (shape_vector_files.h). Refused as encodeSheet
// refuses.
std::variant<QByteArray, QString> encodeShapeSheet(const BitPicture& sheet,
                                                   std::span<const FilledShape> shapes,
                                                   FileKind kind, const ExportOptions& options);

}  // namespace halvo::io
