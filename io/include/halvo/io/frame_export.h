#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>
#include <variant>

#include "halvo/patterns/frame.h"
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

// Whether files of kind are vector pages (SVG, PDF), which hold shapes and a tone's dots.
bool isVectorKind(FileKind kind);

// The picture as written into PNG and BMP files: Format_RGB32, or with options.transparent
// Format_ARGB32 with white at alpha 0 and every other colour opaque; dots per metre from dpi.
QImage exportImage(const Picture& picture, const ExportOptions& options);

// The complete bytes of a frame written as kind, encoded in memory. A black-and-white picture
// goes out at one bit a pixel as encodeSheet writes a sheet (sheet_files.h) in PNG, BMP and
// TIFF, and in SVG and PDF when there are no shapes to replay (no log, or an overflowed one);
// TIFF takes only such pictures and refuses others. picture is the frame's whole
// picture: what PNG and BMP hold, and the page of SVG and PDF (one unit a pixel, its physical
// size from dpi). SVG and PDF draw log's shapes over its base; with no log, or an overflowed one,
// they embed picture instead. Pages at one bit take the exact size (page_size.h); PDF pages
// of shapes or of a picture in colour are whole points (1/72 inch): exact where
// 72 x side / dpi is whole (1600 pixels at 72, 96, 300 or 600 dpi), else up to half a point
// larger or smaller, the drawing stretched to fill them. The reason when it cannot be encoded
// (an empty picture, a bad dpi or a transparent BMP included).
std::variant<QByteArray, QString> encodeFrame(const Picture& picture, const ShapeLog* log,
                                              FileKind kind, const ExportOptions& options = {});

// encodeFrame for the frame's picture, read from its bits while it is kept at one bit a pixel
// (never widened: a 32-bit copy is made where shapes are replayed over it), else from its
// picture (created white when absent).
std::variant<QByteArray, QString> encodeFrame(Frame& frame, const ShapeLog* log, FileKind kind,
                                              const ExportOptions& options = {});

// A frame to save: its picture and log as encodeFrame takes them, the path and the kind.
struct FrameFile {
    const Picture& picture;
    const ShapeLog* log;
    QString path;
    FileKind kind;
};

// Saves every frame or none: all are encoded (encodeFrame), then saved as saveFiles saves
// (file_save.h). Returns the one-line reason on failure, leaving every existing file as it was.
std::optional<QString> saveFrames(std::span<const FrameFile> frames,
                                  const ExportOptions& options = {});

// saveFrames for one frame.
std::optional<QString> saveFrame(const Picture& picture, const ShapeLog* log, const QString& path,
                                 FileKind kind, const ExportOptions& options = {});

}  // namespace halvo::io
