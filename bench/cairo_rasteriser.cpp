/*
 * Draws a list of shape calls with cairo and counts the pixels in which the result differs from a
 * Picture. Brush and pen calls only store a colour, which later fills and ellipses use. The
 * surface and both colours last as long as the object, so one draw starts from what the previous
 * one left.
 */
#include <cairo.h>

#include <algorithm>
#include <numbers>
#include <optional>

#include "rasterisers.h"

namespace halvo::bench {
namespace {

constexpr int kSide = 1600;

// Cairo on an RGB24 image surface with anti-aliasing off: rectangles filled, ellipses filled
// with the brush and stroked 1 pixel wide with the pen, the outline just inside the box.
class CairoRasteriser final : public Rasteriser {
  public:
    CairoRasteriser()
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide, kSide)),
          cr_(cairo_create(surface_)) {
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
        cairo_set_line_width(cr_, 1.0);
    }
    ~CairoRasteriser() override {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }

    std::string_view name() const override { return "cairo"; }

    void draw(std::span<const ShapeCall> calls) override {
        // With no colour remembered, the first shape of each draw sets its source afresh.
        source_.reset();
        for (const ShapeCall& call : calls) {
            drawCall(call);
        }
        // Cairo requires a flush before the surface's memory is read directly, as differingFrom
        // does.
        cairo_surface_flush(surface_);
    }

    std::size_t differingFrom(const Picture& picture) const override {
        return differingPixels(picture, cairo_image_surface_get_data(surface_),
                               cairo_image_surface_get_stride(surface_));
    }

  private:
    void drawCall(const ShapeCall& call) {
        switch (call.kind) {
            case ShapeCall::Kind::Brush:
                brush_ = call.colour;
                return;
            case ShapeCall::Kind::Pen:
                pen_ = call.colour;
                return;
            case ShapeCall::Kind::Fill:
                fill(call.rect);
                return;
            case ShapeCall::Kind::Ellipse:
                ellipse(normalized(call.rect));
                return;
        }
    }

    void fill(Rect r) {
        if (r.isEmpty()) {
            return;
        }
        useColour(brush_);
        cairo_rectangle(cr_, r.left, r.top, static_cast<double>(r.width()),
                        static_cast<double>(r.height()));
        cairo_fill(cr_);
    }

    // The unit circle scaled to radii half a pixel short of the box, so that the 1-pixel
    // stroke centred on it ends on the box's edges.
    void ellipse(Rect b) {
        if (b.isEmpty()) {
            return;
        }
        const auto w = static_cast<double>(b.width());
        const auto h = static_cast<double>(b.height());
        cairo_save(cr_);
        cairo_translate(cr_, b.left + w / 2, b.top + h / 2);
        // A box 10 wide gets radius 4.5, and half the stroke brings it to 5, the box's edge. For a
        // box 1 wide the radius would be 0, a scale cairo cannot invert, hence the minimum of 0.5.
        cairo_scale(cr_, std::max((w - 1) / 2, 0.5), std::max((h - 1) / 2, 0.5));
        cairo_arc(cr_, 0, 0, 1, 0, 2 * std::numbers::pi);
        // The path survives the restore, but the scale does not, so the stroke is 1 pixel wide all
        // round instead of being stretched with the circle. Colours are set afterwards because the
        // restore would also bring back the old source and leave source_ wrong.
        cairo_restore(cr_);
        useColour(brush_);
        // Keeps the path for the stroke, which then clears it.
        cairo_fill_preserve(cr_);
        useColour(pen_);
        cairo_stroke(cr_);
    }

    void useColour(Colour c) {
        if (source_ == c) {
            return;
        }
        source_ = c;
        // Takes one byte as a fraction of 1: 0xFF8000 gives 1.0, about 0.502 and 0.
        const auto channel = [c](int shift) { return ((c >> shift) & 0xFFU) / 255.0; };
        cairo_set_source_rgb(cr_, channel(16), channel(8), channel(0));
    }

    // Must stay declared before cr_, which is created from it; members are initialised in order of
    // declaration.
    cairo_surface_t* surface_;
    cairo_t* cr_;
    Colour brush_ = kBlack;
    Colour pen_ = kBlack;
    std::optional<Colour> source_;
};

}  // namespace

std::unique_ptr<Rasteriser> makeCairoRasteriser() {
    return std::make_unique<CairoRasteriser>();
}

}  // namespace halvo::bench
