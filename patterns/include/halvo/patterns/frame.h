#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "halvo/patterns/canvas.h"
#include "halvo/patterns/dot_batch.h"
#include "halvo/patterns/layered_shapes.h"
#include "halvo/patterns/picture.h"
#include "halvo/patterns/raster.h"
#include "halvo/patterns/rect.h"

namespace halvo {

// A picture control and the picture it shows, with its brush and pen (both black at first).
// The picture is absent until the first operation draws on it or reads it, which creates it
// white at the control's size. Ellipses are gathered (small solid dots as one union, other
// ellipses in drawing order) and written together when anything else happens to the frame;
// every read of the picture sees them.
class Frame final : public Canvas {
  public:
    // A frame whose control is controlWidth x controlHeight (both at least 1).
    Frame(std::int32_t controlWidth, std::int32_t controlHeight);

    std::int32_t width() const override { return controlWidth_; }
    std::int32_t height() const override { return controlHeight_; }

    Colour brushColour() const { return brush_; }
    Colour penColour() const { return pen_; }
    void setBrushColour(Colour c) override { brush_ = c; }
    void setPenColour(Colour c) override { pen_ = c; }

    void FillRect(Rect r) override;
    using Canvas::Ellipse;
    void Ellipse(Rect box) override {
        if (brush_ == pen_ && gathered_.addLikeLast(box, brush_)) {
            return;
        }
        const bool drawsNothing = box.left == box.right || box.top == box.bottom;
        if (!drawsNothing || !picture_) {
            addEllipse(box);
        }
    }

    // Solid dots of sizes the batch already holds are marked straight into it, without a
    // call each; every other box goes through Ellipse, as do rows of a step below 1.
    void ellipseRow(const BoxRow& row, std::int32_t count) override;
    void ellipseRowMoved(const BoxRow& row, std::span<const std::int32_t> moves) override;
    void ellipseRowOfTwo(const BoxRow& first, const BoxRow& second,
                         std::span<const std::uint8_t> pickSecond) override;

    // (0, 0, picture width, picture height), creating the picture first if absent.
    Rect ClipRect();
    // Copies rectangle `from` of `source`'s picture, scaled, into rectangle `to` of this
    // frame's picture (the rules of scaleCopy). Creates either picture if absent.
    void CopyRect(Rect to, Frame& source, Rect from);

    bool hasPicture() const { return picture_.has_value(); }
    // The picture, created if absent.
    Picture& picture();
    // The picture, or nullptr while the frame has none; does not create it.
    const Picture* pictureIfAny() const;
    // Replaces the picture by p, of any size (loading); the control's size stays.
    void replacePicture(Picture p);

  private:
    // A stamp for the row's boxes: the batch's, or one that drops them when they are empty and
    // the picture exists; nullopt while they must be drawn one by one.
    std::optional<DotBatch::Stamp> rowStamp(const BoxRow& row);
    std::optional<DotBatch::Stamp> pickedStamp(const BoxRow& row,
                                               std::span<const std::uint8_t> picks,
                                               std::uint8_t wanted);

    // The picture, created white at the control's size if absent; gathered dots not yet written.
    Picture& created();
    void addEllipse(Rect box);
    void writeGathered() const;

    std::int32_t controlWidth_;
    std::int32_t controlHeight_;
    Colour brush_ = kBlack;
    Colour pen_ = kBlack;
    // Mutable so that reading a picture through a const frame still sees the gathered dots.
    mutable std::optional<Picture> picture_;
    mutable DotBatch gathered_;
    mutable LayeredShapes layered_;
    mutable std::optional<Colour> background_;
    EllipseShapeCache shapes_;
};

}  // namespace halvo
