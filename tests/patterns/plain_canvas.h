#pragma once

#include <cstdint>

#include "halvo/patterns/canvas.h"
#include "halvo/patterns/raster.h"

namespace halvo::testing {

// Paints every call straight onto a picture with the exact primitives, one shape at a time:
// the reference the frame's gathered drawing must match pixel for pixel.
class PlainCanvas final : public Canvas {
  public:
    PlainCanvas(std::int32_t w, std::int32_t h) : picture(w, h, kWhite) {}
    std::int32_t width() const override { return picture.width(); }
    std::int32_t height() const override { return picture.height(); }
    void setBrushColour(Colour c) override { brush_ = c; }
    void setPenColour(Colour c) override { pen_ = c; }
    void FillRect(Rect r) override { fillRect(picture, r, brush_); }
    using Canvas::Ellipse;
    void Ellipse(Rect box) override { paintEllipse(picture, box, brush_, pen_, cache_); }

    Picture picture;

  private:
    Colour brush_ = kBlack;
    Colour pen_ = kBlack;
    EllipseShapeCache cache_;
};

}  // namespace halvo::testing
