#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string_view>
#include <variant>

#include "halvo/io/bilevel_files.h"
#include "halvo/io/frame_export.h"
#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/screen.h"
#include "halvo/patterns/shape_log.h"
#include "halvo/patterns/tone_outline.h"

namespace halvo::io {

// The most marks a vector tone holds, as many as a frame's shape log: past it the tone's
// picture is embedded in their place.
inline constexpr std::int64_t kMaxToneMarks = static_cast<std::int64_t>(ShapeLog::kDefaultCapacity);

// An SVG page of width x height units (one a pixel; at least 1 x 1), its size in millimetres at
// dpi, holding one path a mark: black marks on a white page (unpainted with transparent), or
// white ones on a black ground; a transparent black ground is one even-odd path, the marks its
// holes. Coordinates to a thousandth of a pixel. Refuses an empty page or a dpi not above 0.
Outcome<FileBytes> encodeToneSvg(const ToneMarks& marks, std::int32_t width, std::int32_t height,
                                 double dpi, bool transparent);

// A one-page PDF of the page's physical size at dpi, as encodeBilevelPdf makes it, holding the
// marks as filled paths in one Flate-compressed content stream, arcs as area-true cubics:
// black on the paper, or white on a black ground (one even-odd path with transparent).
Outcome<FileBytes> encodeTonePdf(const ToneMarks& marks, std::int32_t width, std::int32_t height,
                                 double dpi, bool transparent);

// An SVG page as encodeToneSvg makes it holding bits as an embedded one-bit PNG (white
// transparent with transparent), with comment (whole lines of XML comment, or empty) after its
// XML declaration.
Outcome<FileBytes> encodeBilevelSvg(const BitPicture& bits, double dpi, bool transparent,
                                    std::string_view comment = {});

// Whether the screen's tone over a width x height page is written as marks: at most
// kMaxToneMarks of them.
bool toneFitsVectors(const ToneScreen& screen, std::int64_t width, std::int64_t height);

// The tone as an SVG or PDF file (kind) of bits' size: the screen's marks with asMarks (which
// the caller has from toneFitsVectors over bits' size, asked once for the file and anything
// said about it), else bits (the same tone drawn) embedded as a one-bit image. The reason when
// it cannot be encoded (another kind, a dpi not above 0, an empty picture).
std::variant<QByteArray, QString> encodeToneVector(const ToneScreen& screen, const BitPicture& bits,
                                                   bool asMarks, FileKind kind,
                                                   const ExportOptions& options);

}  // namespace halvo::io
