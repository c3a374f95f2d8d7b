#pragma once

#include <cstdint>

#include "halvo/patterns/picture.h"
#include "halvo/patterns/rect.h"

namespace halvo {

// The drawing surface the generators paint on: a frame's brush and pen and the two shapes.
// Frame implements it; tests record the calls through it.
class Canvas {
  public:
    Canvas() = default;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    virtual ~Canvas() = default;

    // The frame's width and height: those of its control, never of its picture.
    virtual std::int32_t width() const = 0;
    virtual std::int32_t height() const = 0;

    virtual void setBrushColour(Colour c) = 0;
    virtual void setPenColour(Colour c) = 0;

    // Fills columns r.left to r.right - 1 and rows r.top to r.bottom - 1 with the brush,
    // clipped to the picture; an empty or inverted rectangle fills nothing.
    virtual void FillRect(Rect r) = 0;

    // Fills the ellipse inscribed in the box with the brush and outlines it with the pen, 1 pixel
    // wide, inside the box; corners are exchanged first, and a box of zero width or height draws
    // nothing. Clipped to the picture.
    virtual void Ellipse(Rect box) = 0;

    void Ellipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
        Ellipse(Rect{x1, y1, x2, y2});
    }
};

}  // namespace halvo
