/*
 * Turns a picture into the bytes of a chosen file kind and hands them on for saving. Encoding
 * checks the options, tries the one-bit encoders where the kind and log allow it, and otherwise
 * falls back to Qt's image writer or the vector scene writers. Results travel as either bytes or a
 * reason, so a refusal reaches the save step in place of the file's contents.
 */
#include "halvo/io/frame_export.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImageWriter>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "bilevel_encoding.h"
#include "halvo/io/image_io.h"
#include "halvo/patterns/bilevel_conversion.h"
#include "system/safe_save.h"
#include "vector_scene.h"

namespace halvo::io {
namespace {

// Lower-case suffixes, matched after the path's own suffix is lowered. writableExtensions lists
// them in this order, so TIFF appears there under both spellings.
constexpr std::array<std::pair<const char*, FileKind>, 6> kExtensions{{
    {"png", FileKind::Png},
    {"bmp", FileKind::Bmp},
    {"svg", FileKind::Svg},
    {"pdf", FileKind::Pdf},
    {"tif", FileKind::Tiff},
    {"tiff", FileKind::Tiff},
}};

constexpr QRgb kTransparentWhite = 0x00FFFFFFU;
constexpr QRgb kOpaque = 0xFF000000U;

// Pixels per metre for dpi, to the nearest whole number: 96 dpi gives 3780, 600 gives 23622.
int dotsPerMetre(std::int32_t dpi) {
    constexpr std::int64_t kTenthMillimetresPerInch = 254;
    // Both terms are doubled so that half the divisor can be added before the division truncates:
    // 96 dpi gives (1920000 + 254) / 508 = 3780. The 64-bit product keeps a large dpi from
    // overflowing.
    return static_cast<int>((std::int64_t{dpi} * 20000 + kTenthMillimetresPerInch) /
                            (2 * kTenthMillimetresPerInch));
}

std::optional<QString> optionsProblem(const Picture& picture, FileKind kind,
                                      const ExportOptions& options) {
    if (picture.empty()) {
        return QCoreApplication::translate("halvo::io::Save", "the picture has no pixels");
    }
    return exportProblem(kind, options);
}

// What an SVG of a frame's picture says first: that it stands for the shapes of an overflowed
// log.
std::string_view svgCommentFor(const ShapeLog* log) {
    return log != nullptr && log->overflowed() ? std::string_view(vector::kOverflowComment)
                                               : std::string_view();
}

// Kinds other than PNG are written as BMP here, so encodeFrame calls this for those two alone. A
// failed write returns Qt's own message.
std::variant<QByteArray, QString> rasterBytes(const Picture& picture, FileKind kind,
                                              const ExportOptions& options) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, kind == FileKind::Png ? "png" : "bmp");
    if (!writer.write(exportImage(picture, options))) {
        return writer.errorString();
    }
    return bytes;
}

}  // namespace

// The fallback serves only paths without a suffix: "sheet" gives whenNoExtension, "sheet.TIF"
// gives Tiff, and "sheet.jpg" gives nullopt whatever the fallback.
std::optional<FileKind> fileKindForPath(const QString& path,
                                        std::optional<FileKind> whenNoExtension) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty()) {
        return whenNoExtension;
    }
    for (const auto& [extension, kind] : kExtensions) {
        if (suffix == QLatin1String(extension)) {
            return kind;
        }
    }
    return std::nullopt;
}

QStringList writableExtensions() {
    QStringList extensions;
    for (const auto& [extension, kind] : kExtensions) {
        extensions << QLatin1String(extension);
    }
    return extensions;
}

bool holdsTransparency(FileKind kind) {
    return kind != FileKind::Bmp && kind != FileKind::Tiff;
}

bool isVectorKind(FileKind kind) {
    return kind == FileKind::Svg || kind == FileKind::Pdf;
}

QImage exportImage(const Picture& picture, const ExportOptions& options) {
    QImage image = toQImage(picture);
    if (options.transparent) {
        // The replacement below reads each pixel as a 32-bit QRgb and needs an alpha channel to
        // clear, which this format provides.
        image = std::move(image).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            // Only pixels of exactly opaque white turn transparent; a near-white such as
            // 0xFFFEFEFE stays opaque.
            std::replace(line, line + image.width(), kOpaque | kWhite, kTransparentWhite);
        }
    }
    image.setDotsPerMeterX(dotsPerMetre(options.dpi));
    image.setDotsPerMeterY(dotsPerMetre(options.dpi));
    return image;
}

std::variant<QByteArray, QString> encodeFrame(const Picture& picture, const ShapeLog* log,
                                              FileKind kind, const ExportOptions& options) {
    if (auto problem = optionsProblem(picture, kind, options)) {
        return *problem;
    }
    if (writesBilevel(kind, log)) {
        // A picture that yields no bits goes on to the switch, where PNG, BMP, SVG and PDF can
        // still hold it but TIFF is refused.
        if (const auto bits = bilevelOf(picture)) {
            return encodeBits(*bits, kind, options, svgCommentFor(log));
        }
    }
    switch (kind) {
        case FileKind::Png:
        case FileKind::Bmp:
            return rasterBytes(picture, kind, options);
        case FileKind::Svg:
            return vector::svgBytes(vector::sceneOf(picture, log, options));
        case FileKind::Pdf:
            return vector::pdfBytes(vector::sceneOf(picture, log, options));
        case FileKind::Tiff:
            return QCoreApplication::translate("halvo::io::Save",
                                               "TIFF files hold black-and-white pictures only");
    }
    return QCoreApplication::translate("halvo::io::Save", "unknown file kind");
}

std::variant<QByteArray, QString> encodeFrame(Frame& frame, const ShapeLog* log, FileKind kind,
                                              const ExportOptions& options) {
    const BitPicture* bits = frame.bitsIfBilevel();
    if (bits == nullptr) {
        return encodeFrame(frame.picture(), log, kind, options);
    }
    // The frame's own bits are encoded directly, with no conversion from a full picture. When the
    // log has shapes to replay, an SVG or PDF takes the last line instead, through a picture made
    // from the bits.
    if (writesBilevel(kind, log)) {
        return encodeBits(*bits, kind, options, svgCommentFor(log));
    }
    return encodeFrame(pictureOf(*bits), log, kind, options);
}

std::optional<QString> saveFrames(std::span<const FrameFile> frames, const ExportOptions& options) {
    std::vector<EncodedFile> files;
    files.reserve(frames.size());
    for (const FrameFile& frame : frames) {
        // Every frame is encoded before saveFiles is called, so all the encoded files are in
        // memory together. A failed encoding does not stop the loop; its reason goes along with
        // its path.
        files.push_back({frame.path, encodeFrame(frame.picture, frame.log, frame.kind, options)});
    }
    return saveFiles(files);
}

std::optional<QString> saveFrame(const Picture& picture, const ShapeLog* log, const QString& path,
                                 FileKind kind, const ExportOptions& options) {
    const FrameFile frame{picture, log, path, kind};
    return saveFrames(std::span(&frame, 1), options);
}

}  // namespace halvo::io
