/*
 * Turns a screened tone into the bytes of an SVG or PDF file, as vector marks or as an embedded
 * picture. encodeToneVector refuses other kinds, then follows the caller's asMarks: the marks are
 * computed from the screen and the picture's width and height alone, while the embedded form
 * encodes its pixels. A failure comes back as a QString in place of the bytes.
 */
#include "halvo/io/bilevel_save.h"
#include "halvo/io/tone_vector_files.h"
#include "halvo/patterns/bilevel_conversion.h"

namespace halvo::io {

namespace {

Outcome<FileBytes> encodeMarks(const ToneScreen& screen, const BitPicture& bits, FileKind kind,
                               const ExportOptions& options) {
    const auto dpi = static_cast<double>(options.dpi);
    const ToneMarks marks = toneMarks(screen, bits.width(), bits.height());
    if (kind == FileKind::Svg) {
        return encodeToneSvg(marks, bits.width(), bits.height(), dpi, options.transparent);
    }
    // Only Pdf gets this far, because encodeToneVector has already turned away kinds other than
    // Svg and Pdf.
    return encodeTonePdf(marks, bits.width(), bits.height(), dpi, options.transparent);
}

// The tone's picture embedded: a one-bit PNG in SVG, a one-bit image in an opaque PDF, and a
// transparent PDF as other frames are written.
std::variant<QByteArray, QString> encodeEmbedded(const BitPicture& bits, FileKind kind,
                                                 const ExportOptions& options) {
    return writesBilevel(kind, nullptr, options)
               ? encodeBilevel(bits, kind, options)
               : encodeFrame(pictureOf(bits), nullptr, kind, options);
}

}  // namespace

// A count equal to kMaxToneMarks still fits. encodeToneVector does not apply this limit itself, so
// its caller asks here before choosing asMarks.
bool toneFitsVectors(const ToneScreen& screen, std::int64_t width, std::int64_t height) {
    return toneMarkCount(screen, width, height, kMaxToneMarks) <= kMaxToneMarks;
}

std::variant<QByteArray, QString> encodeToneVector(const ToneScreen& screen, const BitPicture& bits,
                                                   bool asMarks, FileKind kind,
                                                   const ExportOptions& options) {
    if (kind != FileKind::Svg && kind != FileKind::Pdf) {
        return QStringLiteral("only SVG and PDF files hold a tone as vectors");
    }
    if (!asMarks) {
        return encodeEmbedded(bits, kind, options);
    }
    const Outcome<FileBytes> bytes = encodeMarks(screen, bits, kind, options);
    if (!bytes) {
        return QString::fromStdString(bytes.error());
    }
    return QByteArray(reinterpret_cast<const char*>(bytes.value().data()),
                      static_cast<qsizetype>(bytes.value().size()));
}

}  // namespace halvo::io
