#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

#include "halvo/io/frame_export.h"
#include "halvo/patterns/picture.h"
#include "halvo/patterns/rect.h"
#include "halvo/patterns/shape_log.h"

// What the SVG and PDF writers share: the page to draw, the geometry that makes a shape cover
// the same pixels as the frame's rasteriser, and how transparency maps colours.
namespace halvo::io::vector {

// A page of width x height units (one unit a frame pixel): a picture underneath, white where
// there is none, and the log's shapes over it in order.
struct Scene {
    std::int32_t width;
    std::int32_t height;
    const Picture* base;     // nullptr: a white page
    const ShapeLog* shapes;  // nullptr: none
    ExportOptions options;
    bool overflowed;  // the log dropped its shapes, so base is the frame's picture
};

// The comment an SVG page holds when its frame's log overflowed and its picture stands for the
// shapes.
inline constexpr std::string_view kOverflowComment =
    "<!-- Too many shapes were drawn on this frame to list them: its picture is embedded in "
    "their place. -->\n";

// The scene for a frame's picture and log: the log's base and shapes, or the picture alone
// when there is no log or it overflowed.
Scene sceneOf(const Picture& picture, const ShapeLog* log, const ExportOptions& options);

// How a shape is drawn in vector form, so that rendered at one pixel a unit it covers the frame's
// pixels to within one pixel along its edges:
// - Box: the box filled with fill;
// - Disc: the ellipse inscribed in the box, filled with fill;
// - Ring: the ellipse through the centres of the box's edge pixels (the box inset by half a unit),
//   filled with fill if any and stroked one unit wide with stroke if any, so that fill and
//   stroke together reach the box's sides.
struct Drawable {
    enum class Form { Box, Disc, Ring };
    Form form;
    Rect box;
    std::optional<Colour> fill;
    std::optional<Colour> stroke;
};

// What a colour becomes in one pass over the shapes; nullopt leaves that part undrawn.
enum class Pass {
    Opaque,     // every colour as it is
    Ink,        // white undrawn, other colours as they are
    InkMask,    // white to black, other colours to white (a luminance mask of the ink)
    WhiteOnly,  // white to black, other colours undrawn (the parts that erase)
};

std::optional<Colour> inPass(Colour c, Pass pass);

// The shape's parts that the pass draws, or nullopt when it draws none. A box of width or height
// 2 or less is all outline on the frame, so such an ellipse is drawn as a box in its outline
// colour; an ellipse whose fill and outline agree is one disc.
std::optional<Drawable> drawableOf(const ShapeLog::Shape& shape, Pass pass);

// Whether transparent output must erase: some shape paints white over ink drawn before it (the
// base's or an earlier shape's), so leaving white undrawn would show that ink.
bool needsErasing(const Scene& scene);

// "#rrggbb" for c.
QByteArray hexColour(Colour c);

// The picture as PNG bytes: opaque, or with white transparent, or as the luminance mask of its
// ink (white where not white, transparent elsewhere).
enum class PngStyle { Opaque, Transparent, InkMask };
QByteArray pngBytes(const Picture& picture, PngStyle style);

// The scene as a complete SVG file.
QByteArray svgBytes(const Scene& scene);
// The scene as a complete PDF file, or the reason it cannot be made one.
std::variant<QByteArray, QString> pdfBytes(const Scene& scene);

}  // namespace halvo::io::vector
