#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>
#include <variant>

#include "halvo/patterns/picture.h"
#include "halvo/patterns/shape_log.h"

namespace halvo::io {

// The file kinds a frame can be written as, named by their extensions.
enum class FileKind { Png, Bmp, Svg, Pdf, Tiff };

// The resolutions a written file may carry, inclusive, and the one it carries by default.
inline constexpr std::int32_t kMinDpi = 72;
inline constexpr std::int32_t kMaxDpi = 4800;
inline constexpr std::int32_t kDefaultDpi = 96;

// How a frame is written. dpi (kMinDpi to kMaxDpi) goes into PNG and BMP headers and gives
// vector pages their physical size; transparent turns white fully transparent (not for BMP).
struct ExportOptions {
    std::int32_t dpi = kDefaultDpi;
    bool transparent = false;
};

// The kind for a path's extension (.png, .bmp, .svg, .pdf, .tif or .tiff, any case); a path without
// one gives whenNoExtension; any other extension gives nullopt.
std::optional<FileKind> fileKindForPath(const QString& path,
                                        std::optional<FileKind> whenNoExtension = std::nullopt);

// The extensions fileKindForPath knows, lower case and without the dot: "png", "bmp", ...
QStringList writableExtensions();

// False for BMP, which has no alpha channel, and for TIFF, which Halvo writes in two levels.
bool holdsTransparency(FileKind kind);

// The picture as written into PNG and BMP files: Format_RGB32, or with options.transparent
// Format_ARGB32 with white at alpha 0 and every other colour opaque; dots per metre from dpi.
QImage exportImage(const Picture& picture, const ExportOptions& options);

// The complete bytes of a frame written as kind, encoded in memory. A black-and-white picture
// goes out at one bit a pixel where writesBilevel says so (bilevel_save.h); TIFF takes only
// such pictures and refuses others. picture is the frame's whole
// picture: what PNG and BMP hold, and the page of SVG and PDF (one unit a pixel, its physical
// size from dpi). SVG and PDF draw log's shapes over its base; with no log, or an overflowed one,
// they embed picture instead. PDF pages are whole points (1/72 inch): exact where
// 72 x side / dpi is whole (1600 pixels at 72, 96, 300 or 600 dpi), else up to half a point
// larger or smaller, the drawing stretched to fill them. The reason when it cannot be encoded
// (an empty picture, a bad dpi or a transparent BMP included).
std::variant<QByteArray, QString> encodeFrame(const Picture& picture, const ShapeLog* log,
                                              FileKind kind, const ExportOptions& options = {});

// A frame to save: its picture and log as encodeFrame takes them, the path and the kind.
struct FrameFile {
    const Picture& picture;
    const ShapeLog* log;
    QString path;
    FileKind kind;
};

// Saves every frame or none: all are encoded and written to temporary files (checked and
// synced) before any replaces its file. A path may name a new file in an existing folder, a
// regular file or a symbolic link to one (the file it names is replaced, the link stays);
// anything else is refused. Returns the one-line reason on failure, leaving every existing file
// as it was and no temporary file behind.
std::optional<QString> saveFrames(std::span<const FrameFile> frames,
                                  const ExportOptions& options = {});

// saveFrames for one frame.
std::optional<QString> saveFrame(const Picture& picture, const ShapeLog* log, const QString& path,
                                 FileKind kind, const ExportOptions& options = {});

}  // namespace halvo::io
