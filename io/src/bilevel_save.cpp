/*
 * Turns a one-bit picture into the bytes of a PNG, BMP, TIFF, PDF or SVG file, and decides when an
 * export should take that route at all. writesBilevel answers the routing question from the file
 * kind, the shape log and the options. encodeBilevel checks the options, hands the picture to the
 * encoder for its kind and returns either the bytes or the reason there are none.
 */
#include "halvo/io/bilevel_save.h"

#include <QCoreApplication>

#include "halvo/io/bilevel_files.h"
#include "halvo/io/tone_vector_files.h"
#include "vector_scene.h"

namespace halvo::io {
namespace {

Outcome<FileBytes> encodeAs(const BitPicture& bits, FileKind kind, const ExportOptions& options,
                            const ShapeLog* log) {
    const auto dpi = static_cast<double>(options.dpi);
    switch (kind) {
        case FileKind::Png:
            return encodeBilevelPng(bits, dpi, options.transparent);
        case FileKind::Bmp:
            return encodeBilevelBmp(bits, dpi);
        case FileKind::Tiff:
            return encodeG4Tiff(bits, dpi);
        case FileKind::Pdf:
            return encodeBilevelPdf(bits, dpi);
        case FileKind::Svg:
            return encodeBilevelSvg(
                bits, dpi, options.transparent,
                log != nullptr && log->overflowed() ? vector::kOverflowComment : "");
    }
    return Outcome<FileBytes>::failure("unknown file kind");
}

std::optional<QString> optionsProblem(FileKind kind, const ExportOptions& options) {
    if (options.dpi < kMinDpi || options.dpi > kMaxDpi) {
        return QCoreApplication::translate("halvo::io::Save", "%1 dpi is out of range (%2 to %3)")
            .arg(options.dpi)
            .arg(kMinDpi)
            .arg(kMaxDpi);
    }
    // The BMP, TIFF and PDF encoders are never passed the transparent flag, so without this
    // refusal the request would be dropped silently.
    if (options.transparent && kind != FileKind::Png && kind != FileKind::Svg) {
        return QCoreApplication::translate("halvo::io::Save",
                                           "only PNG and SVG one-bit files hold transparency");
    }
    return std::nullopt;
}

}  // namespace

bool writesBilevel(FileKind kind, const ShapeLog* log, const ExportOptions& options) {
    switch (kind) {
        case FileKind::Png:
        case FileKind::Bmp:
        case FileKind::Tiff:
            return true;
        case FileKind::Pdf:
            // A log that did not overflow lets PDF and SVG be drawn from shapes; one-bit pixels
            // stand in only when the log is missing or overflowed.
            return !options.transparent && (log == nullptr || log->overflowed());
        case FileKind::Svg:
            return log == nullptr || log->overflowed();
    }
    return false;
}

std::variant<QByteArray, QString> encodeBilevel(const BitPicture& bits, FileKind kind,
                                                const ExportOptions& options, const ShapeLog* log) {
    if (auto problem = optionsProblem(kind, options)) {
        return *problem;
    }
    const Outcome<FileBytes> bytes = encodeAs(bits, kind, options, log);
    if (!bytes) {
        return QString::fromStdString(bytes.error());
    }
    const auto& data = bytes.value();
    // This constructor copies the data, so the result outlives the local bytes.
    return QByteArray(reinterpret_cast<const char*>(data.data()),
                      static_cast<qsizetype>(data.size()));
}

}  // namespace halvo::io
