#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "halvo/patterns/canvas.h"
#include "halvo/patterns/frame.h"
#include "halvo/patterns/picture.h"
#include "halvo/patterns/rect.h"

namespace halvo {

// What one frame shows, as the shapes that made it: a picture underneath (white until a
// transfer leaves one) and the rectangles and ellipses painted over it since, in drawing order.
// Vector exporters replay it. Only shapes that can change a pixel are kept: empty boxes and
// boxes wholly outside the frame are dropped. A rectangle that covers the whole frame hides
// everything before it, so it starts the log afresh. Past `capacity` shapes, or past 256
// colours, the log drops its shapes and reports overflowed() until it is started afresh.
class ShapeLog {
  public:
    enum class Kind : std::uint8_t { Rect, Ellipse };

    // One shape with its box normalized; a rectangle's outline is its fill colour.
    struct Shape {
        Kind kind;
        Rect box;
        Colour fill;
        Colour outline;
    };

    // 2^20 shapes of 20 bytes each (20 MiB): every pattern down to spacing 3 fits; Simple and
    // Square at spacing 1 or 2 overflow.
    static constexpr std::size_t kDefaultCapacity = std::size_t{1} << 20;

    // An empty log of a width x height frame (both at least 1) that keeps up to capacity shapes.
    ShapeLog(std::int32_t width, std::int32_t height, std::size_t capacity = kDefaultCapacity);

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }

    // Back to a freshly created frame: white, no shapes, not overflowed.
    void clear();
    // A FillRect of r in `fill`; one that covers the whole frame first clears the log.
    void addRect(Rect r, Colour fill);
    // An Ellipse in box (corners in any order) filled with `fill` and outlined in `outline`.
    void addEllipse(Rect box, Colour fill, Colour outline);
    // The frame now shows p (its whole picture, from the top-left corner) and nothing drawn
    // before: the shapes are dropped and overflow is cleared.
    void setPicture(Picture p);

    // The picture under the shapes, or nullptr when it is the white of a fresh frame.
    const Picture* base() const { return base_ ? &*base_ : nullptr; }
    // True when shapes were dropped for lack of room: replay the frame's picture instead.
    bool overflowed() const { return overflowed_; }
    // The number of shapes kept, and shape i of them (0 <= i < size()), oldest first.
    std::size_t size() const { return entries_.size(); }
    Shape operator[](std::size_t i) const;

  private:
    // 20 bytes: the box and palette indices of the kind and colours.
    struct Entry {
        Rect box;
        Kind kind;
        std::uint8_t fill;
        std::uint8_t outline;
    };

    void add(Kind kind, Rect box, Colour fill, Colour outline);
    std::optional<std::uint8_t> paletteIndex(Colour c);
    void overflow();

    std::int32_t width_;
    std::int32_t height_;
    std::size_t capacity_;
    std::optional<Picture> base_;
    std::vector<Entry> entries_;
    std::vector<Colour> palette_;
    bool overflowed_ = false;
};

// A frame's canvas that also writes every shape into a log: each call goes to the frame
// first, then the shape, with the frame's brush and pen colours at that moment, to the log.
class LoggingCanvas final : public Canvas {
  public:
    // Both must outlive the canvas; the log should describe the frame as it stands.
    LoggingCanvas(Frame& frame, ShapeLog& log) : frame_(frame), log_(log) {}

    std::int32_t width() const override { return frame_.width(); }
    std::int32_t height() const override { return frame_.height(); }
    void setBrushColour(Colour c) override { frame_.setBrushColour(c); }
    void setPenColour(Colour c) override { frame_.setPenColour(c); }

    void FillRect(Rect r) override {
        frame_.FillRect(r);
        log_.addRect(r, frame_.brushColour());
    }
    using Canvas::Ellipse;
    void Ellipse(Rect box) override {
        frame_.Ellipse(box);
        log_.addEllipse(box, frame_.brushColour(), frame_.penColour());
    }

  private:
    Frame& frame_;
    ShapeLog& log_;
};

}  // namespace halvo
