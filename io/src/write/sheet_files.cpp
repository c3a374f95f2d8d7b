/*
 * Turns a finished sheet into the bytes of the chosen file kind, or into a message saying why not.
 * The public encode functions put the options through exportProblem, then call an encoder and
 * convert its Outcome to a QByteArray or a QString. encodeBits writes the sheet's pixels in the
 * kind asked for, and raster kinds end up there. For vector kinds encodeShapeSheet draws the
 * shapes and encodeSheet the marks of a flat tone, if they are few enough; the sheet then supplies
 * only its size.
 */
#include "halvo/io/sheet_files.h"

#include <QCoreApplication>

#include "bilevel_encoding.h"
#include "halvo/io/bilevel_files.h"
#include "halvo/io/shape_vector_files.h"
#include "halvo/io/tone_vector_files.h"
#include "halvo/patterns/tone_outline.h"

namespace halvo::io {

namespace {

// Relies on exportProblem having passed: BMP and TIFF get no transparency argument, so the option
// would be dropped silently here. Only SVG takes the comment, and BMP and SVG make no use of
// rowPeriod.
Outcome<EncodedBytes> encodeAs(const BitPicture& bits, FileKind kind, const ExportOptions& options,
                               std::string_view svgComment, std::int64_t rowPeriod) {
    const auto dpi = static_cast<double>(options.dpi);
    switch (kind) {
        case FileKind::Png:
            return encodeBilevelPng(bits, dpi, options.transparent, rowPeriod);
        case FileKind::Bmp:
            return encodeBilevelBmp(bits, dpi);
        case FileKind::Tiff:
            return encodeG4Tiff(bits, dpi, rowPeriod);
        case FileKind::Pdf:
            return encodeBilevelPdf(bits, dpi, options.transparent, rowPeriod);
        case FileKind::Svg:
            return encodeBilevelSvg(bits, dpi, options.transparent, svgComment);
    }
    // Reached only by a value outside the cases above.
    return Outcome<EncodedBytes>::failure("unknown file kind");
}

// Each kind but SVG comes out as PDF, so callers must pass vector kinds only. The marks are worked
// out anew from the screen; the sheet's pixels are not read.
Outcome<EncodedBytes> encodeDots(const ToneScreen& screen, const BitPicture& sheet, FileKind kind,
                                 const ExportOptions& options) {
    const auto dpi = static_cast<double>(options.dpi);
    const ToneMarks marks = toneMarks(screen, sheet.width(), sheet.height());
    if (kind == FileKind::Svg) {
        return encodeToneSvg(marks, sheet.width(), sheet.height(), dpi, options.transparent);
    }
    return encodeTonePdf(marks, sheet.width(), sheet.height(), dpi, options.transparent);
}

}  // namespace

std::optional<QString> exportProblem(FileKind kind, const ExportOptions& options) {
    // Both limits are themselves allowed.
    if (options.dpi < kMinDpi || options.dpi > kMaxDpi) {
        return QCoreApplication::translate("halvo::io::Save", "%1 dpi is out of range (%2 to %3)")
            .arg(options.dpi)
            .arg(kMinDpi)
            .arg(kMaxDpi);
    }
    if (options.transparent && !holdsTransparency(kind)) {
        // Each kind but TIFF gets the BMP text, so another kind without transparency would need
        // its own message here.
        return kind == FileKind::Tiff
                   ? QCoreApplication::translate("halvo::io::Save",
                                                 "TIFF files cannot hold transparency")
                   : QCoreApplication::translate("halvo::io::Save",
                                                 "BMP files cannot hold transparency");
    }
    return std::nullopt;
}

bool writesBilevel(FileKind kind, const ShapeLog* log) {
    // The null test has to come before overflowed() is asked. A raster kind is written from bits
    // whatever the log holds.
    return !isVectorKind(kind) || log == nullptr || log->overflowed();
}

QByteArray byteArrayOf(const EncodedBytes& bytes) {
    // The bytes are copied, so the result outlives the buffer.
    return {reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())};
}

namespace {

// The bytes encode() makes once the options pass exportProblem, or the reason they are refused.
template <class Encode>
std::variant<QByteArray, QString> encodeVectors(FileKind kind, const ExportOptions& options,
                                                const Encode& encode) {
    // Checked before encode runs, so refused options cost no encoding work.
    if (auto problem = exportProblem(kind, options)) {
        return *problem;
    }
    const Outcome<EncodedBytes> bytes = encode();
    if (!bytes) {
        return QString::fromStdString(bytes.error());
    }
    return byteArrayOf(bytes.value());
}

}  // namespace

std::variant<QByteArray, QString> encodeBits(const BitPicture& bits, FileKind kind,
                                             const ExportOptions& options,
                                             std::string_view svgComment, std::int64_t rowPeriod) {
    if (auto problem = exportProblem(kind, options)) {
        return *problem;
    }
    const Outcome<EncodedBytes> bytes = encodeAs(bits, kind, options, svgComment, rowPeriod);
    if (!bytes) {
        return QString::fromStdString(bytes.error());
    }
    return byteArrayOf(bytes.value());
}

bool toneFitsVectors(const ToneScreen& screen, std::int64_t width, std::int64_t height) {
    // The limit is also handed to the count; exactly kMaxToneMarks marks still fit.
    return toneMarkCount(screen, width, height, kMaxToneMarks) <= kMaxToneMarks;
}

std::variant<QByteArray, QString> encodeSheet(const BitPicture& sheet, FileKind kind,
                                              const ExportOptions& options,
                                              const ToneScreen* flatTone) {
    // flatTone is tested first because the last test dereferences it. Too many marks is no error:
    // the PDF or SVG is then made from the sheet's pixels.
    if (flatTone == nullptr || !isVectorKind(kind) ||
        !toneFitsVectors(*flatTone, sheet.width(), sheet.height())) {
        // A flat tone's rows repeat every lattice repeat, which the encoders check and use.
        return encodeBits(sheet, kind, options, {},
                          flatTone != nullptr ? flatTone->latticeRepeat() : 0);
    }
    return encodeVectors(kind, options,
                         [&] { return encodeDots(*flatTone, sheet, kind, options); });
}

std::variant<QByteArray, QString> encodeShapeSheet(const BitPicture& sheet,
                                                   std::span<const FilledShape> shapes,
                                                   FileKind kind, const ExportOptions& options) {
    // Raster kinds take the sheet's pixels and leave the shapes unread, with encodeBits' default
    // comment and row period.
    if (!isVectorKind(kind)) {
        return encodeBits(sheet, kind, options);
    }
    return encodeVectors(kind, options, [&] {
        const auto dpi = static_cast<double>(options.dpi);
        return kind == FileKind::Svg ? encodeShapesSvg(shapes, sheet.width(), sheet.height(), dpi,
                                                       options.transparent)
                                     : encodeShapesPdf(shapes, sheet.width(), sheet.height(), dpi,
                                                       options.transparent);
    });
}

}  // namespace halvo::io
