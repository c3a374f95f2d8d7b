/*
 * Exports a picture as PNG, BMP, TIFF, SVG or PDF at a chosen dpi, optionally with white made
 * transparent. saveFrame refuses unusable options first, then takes the one-bit route if
 * writesBilevel allows it and the picture converts. Otherwise writeKind writes pixels for PNG and
 * BMP, or a scene built from the picture and its shape log for SVG and PDF.
 */
#include "halvo/io/frame_export.h"

#include <QFileInfo>
#include <QImageWriter>

#include <algorithm>
#include <array>
#include <utility>

#include "halvo/io/bilevel_save.h"
#include "halvo/io/image_io.h"
#include "halvo/patterns/bilevel_conversion.h"
#include "safe_save.h"
#include "vector_scene.h"

namespace halvo::io {
namespace {

constexpr std::array<std::pair<const char*, FileKind>, 6> kExtensions{{
    {"png", FileKind::Png},
    {"bmp", FileKind::Bmp},
    {"svg", FileKind::Svg},
    {"pdf", FileKind::Pdf},
    {"tif", FileKind::Tiff},
    {"tiff", FileKind::Tiff},
}};

// Alpha is 0 but the colour bits stay white, so a viewer that ignores alpha still shows white.
constexpr QRgb kTransparentWhite = 0x00FFFFFFU;
constexpr QRgb kOpaque = 0xFF000000U;

// Pixels per metre for dpi, to the nearest whole number: 96 dpi gives 3780, 600 gives 23622.
int dotsPerMetre(std::int32_t dpi) {
    constexpr std::int64_t kTenthMillimetresPerInch = 254;
    // An inch is 254 tenths of a millimetre, so the exact value is dpi * 10000 / 254. Doubling
    // both sides and adding 254 rounds to nearest without floating point: 96 dpi gives 1920254 /
    // 508, which is 3780.
    return static_cast<int>((std::int64_t{dpi} * 20000 + kTenthMillimetresPerInch) /
                            (2 * kTenthMillimetresPerInch));
}

std::optional<QString> optionsProblem(const Picture& picture, FileKind kind,
                                      const ExportOptions& options) {
    if (picture.empty()) {
        return QStringLiteral("the picture has no pixels");
    }
    if (options.dpi < kMinDpi || options.dpi > kMaxDpi) {
        return QStringLiteral("%1 dpi is out of range (%2 to %3)")
            .arg(options.dpi)
            .arg(kMinDpi)
            .arg(kMaxDpi);
    }
    if (options.transparent && !holdsTransparency(kind)) {
        return kind == FileKind::Tiff ? QStringLiteral("TIFF files cannot hold transparency")
                                      : QStringLiteral("BMP files cannot hold transparency");
    }
    return std::nullopt;
}

std::optional<QString> writeRaster(const Picture& picture, FileKind kind,
                                   const ExportOptions& options, QIODevice& device) {
    QImageWriter writer(&device, kind == FileKind::Png ? "png" : "bmp");
    if (!writer.write(exportImage(picture, options))) {
        return writer.errorString();
    }
    return std::nullopt;
}

std::optional<QString> writeKind(const Picture& picture, const ShapeLog* log, FileKind kind,
                                 const ExportOptions& options, QIODevice& device) {
    switch (kind) {
        case FileKind::Png:
        case FileKind::Bmp:
            return writeRaster(picture, kind, options, device);
        case FileKind::Svg:
            return vector::writeSvg(vector::sceneOf(picture, log, options), device);
        case FileKind::Pdf:
            return vector::writePdf(vector::sceneOf(picture, log, options), device);
        case FileKind::Tiff:
            // From saveFrame, a TIFF gets here only after bilevelOf found no one-bit form, because
            // writesBilevel accepts TIFF whatever the log and options.
            return QStringLiteral("TIFF files hold black-and-white pictures only");
    }
    return std::nullopt;
}

}  // namespace

std::optional<FileKind> fileKindForPath(const QString& path,
                                        std::optional<FileKind> whenNoExtension) {
    // Only the text after the last dot counts, in any case: "a.b.TIF" gives "tif". An unknown
    // extension yields nullopt, not the whenNoExtension fallback.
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

bool holdsTransparency(FileKind kind) {
    return kind != FileKind::Bmp && kind != FileKind::Tiff;
}

QImage exportImage(const Picture& picture, const ExportOptions& options) {
    QImage image = toQImage(picture);
    if (options.transparent) {
        // Format_RGB32 ignores alpha, so the image needs an alpha format before pixels are
        // cleared. The match is exact: a nearly white pixel stays opaque.
        image = std::move(image).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            std::replace(line, line + image.width(), kOpaque | kWhite, kTransparentWhite);
        }
    }
    image.setDotsPerMeterX(dotsPerMetre(options.dpi));
    image.setDotsPerMeterY(dotsPerMetre(options.dpi));
    return image;
}

std::optional<QString> saveFrame(const Picture& picture, const ShapeLog* log, const QString& path,
                                 FileKind kind, const ExportOptions& options) {
    if (auto problem = optionsProblem(picture, kind, options)) {
        return cannotWrite(path, *problem);
    }
    if (writesBilevel(kind, log, options)) {
        // A picture with no one-bit form is not an error here; it falls through to writeKind.
        if (const auto bits = bilevelOf(picture)) {
            return saveBilevel(*bits, path, kind, options);
        }
    }
    return saveThrough(
        path, [&](QIODevice& device) { return writeKind(picture, log, kind, options, device); });
}

}  // namespace halvo::io
