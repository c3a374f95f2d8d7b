#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "clicks.h"
#include "halvo/patterns/canvas.h"
#include "halvo/patterns/picture.h"
#include "halvo/patterns/raster.h"
#include "halvo/patterns/rect.h"

namespace halvo::bench {

// One call a generator made on its canvas, kept to be drawn again by another rasteriser.
struct ShapeCall {
    enum class Kind : std::uint8_t { Brush, Pen, Fill, Ellipse };
    Kind kind;
    Colour colour;  // Brush and Pen only
    Rect rect;      // Fill and Ellipse only
};

// The calls of one click, in the order the generator made them.
struct ShapeList {
    std::vector<ShapeCall> calls;
    // The number of FillRect and Ellipse calls.
    std::size_t shapes = 0;
};

// The calls `c` makes on a width x height Frame2, run once with a fixed seed.
ShapeList record(const Click& c, std::int32_t width = 1600, std::int32_t height = 1600);

// The number of FillRect and Ellipse calls `c` makes, counted without keeping them.
std::size_t countShapes(const Click& c);

// Makes every call of `calls` on `canvas`, in order.
void replay(std::span<const ShapeCall> calls, Canvas& canvas);

// The plain path: a white picture on which every call is painted at once, one shape at a time,
// by the engine's exact primitives. The reference the frame's faster paths must match.
class PlainCanvas final : public Canvas {
  public:
    PlainCanvas(std::int32_t width, std::int32_t height);

    std::int32_t width() const override { return picture_.width(); }
    std::int32_t height() const override { return picture_.height(); }
    void setBrushColour(Colour c) override { brush_ = c; }
    void setPenColour(Colour c) override { pen_ = c; }
    void FillRect(Rect r) override;
    using Canvas::Ellipse;
    void Ellipse(Rect box) override;

    const Picture& picture() const { return picture_; }

  private:
    Picture picture_;
    Colour brush_ = kBlack;
    Colour pen_ = kBlack;
    EllipseShapeCache shapes_;
};

// How many pixels of `picture` differ in RGB from a same-sized 32-bit image whose rows start
// `strideBytes` apart at `bits`, each pixel 0x??RRGGBB in native byte order (Cairo's RGB24,
// Qt's RGB32); the top byte is ignored.
std::size_t differingPixels(const Picture& picture, const unsigned char* bits,
                            std::ptrdiff_t strideBytes);

}  // namespace halvo::bench
