#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "halvo/patterns/picture.h"
#include "halvo/patterns/raster.h"
#include "halvo/patterns/rect.h"

namespace halvo {

// Outlined ellipses gathered in drawing order and written front to back, row by row: on each
// row the last ellipse is written first and every earlier one only where no later one lies,
// so each pixel is written once, however many rings lie over one another. The picture that
// results is the one drawing them one after the other gives.
class LayeredShapes {
  public:
    // Ellipses one batch holds; the owner writes the batch when it is full.
    static constexpr std::size_t kCapacity = 4096;

    // Adds the ellipse in `box` (normalized, not empty) with its fill and outline colours.
    void add(Rect box, Colour fill, Colour outline);

    bool empty() const { return shapes_.empty(); }
    bool full() const { return shapes_.size() == kCapacity; }

    // Writes every gathered ellipse into picture and empties the batch. With a background,
    // every other pixel of the picture takes that colour in the same pass.
    void writeInto(Picture& picture, std::optional<Colour> background = std::nullopt);

    // Forgets every gathered ellipse without writing it.
    void discard() { shapes_.clear(); }

  private:
    using Span = ColumnSpan;

    // One ellipse and the covered spans of the box rows around the last row asked for.
    struct Shape {
        Rect box;
        Colour fill;
        Colour outline;
        std::int64_t cachedRow = -2;
        std::int64_t near = -1;
        std::array<Span, 3> spans;
    };

    void writeRow(std::span<Colour> row, std::int32_t y);
    void paintUndecided(std::span<Colour> row, std::int64_t from, std::int64_t to, Colour c);
    void paintAroundOne(std::span<Colour> row, std::int64_t from, std::int64_t to, Colour c);
    static void advance(Shape& shape, std::int64_t row);

    std::vector<Shape> shapes_;
    std::vector<std::uint32_t> byTop_;
    std::vector<std::uint32_t> active_;
    std::vector<Span> decided_;
    std::vector<Span> merged_;
    std::vector<Colour> line_;
};

}  // namespace halvo
