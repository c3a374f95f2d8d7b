#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "halvo/patterns/canvas.h"
#include "halvo/patterns/picture.h"
#include "halvo/patterns/raster.h"
#include "halvo/patterns/rect.h"

// The plain reference the engine's fast paths are held to: the drawing rules in their literal
// form, a canvas that paints one shape at a time, and the record of a generator's canvas calls.
namespace halvo {

// What the ellipse inscribed in a width x height box makes of pixel (x, y) of the box.
enum class EllipsePixel { Outside, Outline, Fill };

// The ellipse pixel rule, pixel by pixel: (x, y) is covered when its centre lies on or inside
// the inscribed ellipse, when it lies on a middle row (which spans the whole width), or when no
// pixel centre of its row lies inside and it is a middle pixel of the row. A covered pixel with
// a covered pixel on all four sides is Fill, any other covered pixel Outline. Outside for
// pixels outside the box and for boxes of zero width or height; sides up to 2^15.
EllipsePixel ellipsePixel(std::int64_t width, std::int64_t height, std::int64_t x, std::int64_t y);

// One call a generator made on its canvas.
struct ShapeCall {
    enum class Kind : std::uint8_t { Brush, Pen, Fill, Ellipse };
    Kind kind;
    Rect rect{};        // Fill and Ellipse only
    Colour colour = 0;  // Brush and Pen only

    friend bool operator==(const ShapeCall&, const ShapeCall&) = default;
};

// A canvas of a given size that keeps every call, in order, instead of drawing; with keep off
// it only counts the shapes.
class ShapeRecorder final : public Canvas {
  public:
    explicit ShapeRecorder(std::int32_t width = 1600, std::int32_t height = 1600, bool keep = true)
        : width_(width), height_(height), keep_(keep) {}

    std::int32_t width() const override { return width_; }
    std::int32_t height() const override { return height_; }
    void setBrushColour(Colour c) override { add({ShapeCall::Kind::Brush, {}, c}); }
    void setPenColour(Colour c) override { add({ShapeCall::Kind::Pen, {}, c}); }
    void FillRect(Rect r) override { addShape({ShapeCall::Kind::Fill, r, 0}); }
    using Canvas::Ellipse;
    void Ellipse(Rect box) override { addShape({ShapeCall::Kind::Ellipse, box, 0}); }

    // The calls kept, in the order they were made.
    std::vector<ShapeCall> calls;
    // The number of FillRect and Ellipse calls, kept or not.
    std::size_t shapes = 0;

  private:
    void add(const ShapeCall& call) {
        if (keep_) {
            calls.push_back(call);
        }
    }
    void addShape(const ShapeCall& call) {
        ++shapes;
        add(call);
    }

    std::int32_t width_;
    std::int32_t height_;
    bool keep_;
};

// Makes every call of `calls` on `canvas`, in order.
void replay(std::span<const ShapeCall> calls, Canvas& canvas);

// A white picture on which every call is painted at once, one shape at a time, by the exact
// primitives (fillRect, paintEllipse): the picture a frame's gathered drawing must match pixel
// for pixel.
class PlainCanvas final : public Canvas {
  public:
    // A white width x height picture (both at least 0); brush and pen black.
    PlainCanvas(std::int32_t width, std::int32_t height) : picture_(width, height, kWhite) {}

    std::int32_t width() const override { return picture_.width(); }
    std::int32_t height() const override { return picture_.height(); }
    void setBrushColour(Colour c) override { brush_ = c; }
    void setPenColour(Colour c) override { pen_ = c; }
    void FillRect(Rect r) override { fillRect(picture_, r, brush_); }
    using Canvas::Ellipse;
    void Ellipse(Rect box) override { paintEllipse(picture_, box, brush_, pen_, shapes_); }

    const Picture& picture() const { return picture_; }
    // The picture, to be replaced by one a transfer made.
    Picture& picture() { return picture_; }

  private:
    Picture picture_;
    Colour brush_ = kBlack;
    Colour pen_ = kBlack;
    EllipseShapeCache shapes_;
};

}  // namespace halvo
