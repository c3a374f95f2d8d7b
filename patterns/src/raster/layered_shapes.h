#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/picture.h"
#include "halvo/patterns/raster.h"
#include "halvo/patterns/rect.h"

namespace halvo {

// Outlined ellipses gathered in drawing order and written front to back, row by row: on each
// row the last ellipse is written first and every earlier one only where no later one lies,
// so each pixel is written once, however many rings lie over one another. The picture that
// results is the one drawing them one after the other gives. Each ellipse's rows are worked
// out once for the top half and read back for the bottom one.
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
    // writeInto for a one-bit picture: every colour gathered and the background are black or
    // white (blackAndWhite).
    void writeInto(BitPicture& bits, std::optional<Colour> background = std::nullopt);

    // Whether every gathered fill and outline is black or white; true when empty.
    bool blackAndWhite() const;

    // Forgets every gathered ellipse without writing it.
    void discard() { shapes_.clear(); }

  private:
    using Span = ColumnSpan;

    struct Shape {
        Rect box;
        Colour fill;
        Colour outline;
    };

    // A shape that meets the picture, as one group is written. Its rows are kept folded about
    // the box's middle, as the two halves of an ellipse are mirror images: table_[base + j]
    // holds row j of the top half for j from firstFolded to firstFolded + folded - 1, enough
    // for every row of the box inside the picture, once filledTo has passed j.
    struct Layer {
        std::int64_t left;
        std::int64_t right;
        std::int64_t top;
        std::int64_t lastRow;
        std::int64_t base;
        std::int64_t firstFolded;
        std::int64_t folded;
        std::int64_t filledTo;
        std::int32_t bottom;
        Colour fill;
        Colour outline;
    };

    // One row of the top half, from the box's left edge: the row covers [begin, width - begin)
    // and takes the fill over [inner, width - inner), none when inner >= width - inner.
    struct FoldedRow {
        std::uint32_t begin;
        std::uint32_t inner;
    };

    struct Piece;
    class Decided;
    class PictureRows;
    class BitRows;

    std::size_t gatherGroup(std::size_t first, std::int32_t width, std::int32_t height);
    // Chooses the variant of writeGroupBody compiled for the active CPU level: most of the
    // time goes in filling runs of pixels, which the wider levels do in wider stores. Target
    // is Picture or BitPicture.
    template <typename Target>
    void writeGroup(Target& target, std::optional<Colour> background);
    template <typename Rows>
    [[gnu::always_inline]] inline void writeGroupBody(Rows target,
                                                      std::optional<Colour> background);
    static PictureRows rowsOf(Picture& picture);
    static BitRows rowsOf(BitPicture& bits);
    template <typename Target>
    static void writeGroupPlain(LayeredShapes& shapes, Target& target,
                                std::optional<Colour> background);
    template <typename Target>
    [[gnu::target("avx2")]] static void writeGroupAvx2(LayeredShapes& shapes, Target& target,
                                                       std::optional<Colour> background);
    template <typename Target>
    [[gnu::target("avx512f")]] static void writeGroupAvx512(LayeredShapes& shapes, Target& target,
                                                            std::optional<Colour> background);
    void activate(std::int32_t y, std::size_t& next, std::size_t& expired);
    void fill(Layer& layer, std::int64_t j);
    void writeRow(std::int32_t y, std::int64_t width);
    Piece pieceOf(Layer& layer, std::int32_t y, std::int64_t width);
    template <typename Rows>
    void finishRow(Rows& target, std::int32_t y, std::optional<Colour> background);

    std::vector<Shape> shapes_;
    std::vector<Layer> layers_;
    std::vector<FoldedRow> table_;
    std::vector<std::uint32_t> byTop_;
    std::vector<std::uint32_t> byBottom_;
    std::vector<std::uint32_t> active_;
    std::vector<Span> decided_;
    std::vector<Span> merged_;
    std::vector<Colour> line_;
};

}  // namespace halvo
