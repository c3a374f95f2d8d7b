#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/picture.h"
#include "halvo/patterns/rect.h"

namespace halvo {

// The exact pixel rules of the drawing primitives, on a bare picture. Every routine clips
// through clipToPicture, so shapes partly or wholly off the picture are allowed, and an empty
// shape is a no-op.

// Sets pixels [from, to) of a row to c, cut to the row; an empty range sets none.
void fillRun(std::span<Colour> row, std::int64_t from, std::int64_t to, Colour c);

// Sets every pixel of r that lies inside the picture to c; empty or inverted r sets none.
void fillRect(Picture& picture, Rect r, Colour c);

// Copies pixels (picture.width() of them) over row y, 0 <= y < height, with stores that
// bypass the cache where the processor has them: for rows written once and read much later.
void streamRow(Picture& picture, std::int32_t y, std::span<const Colour> pixels);

// Sets every pixel of the picture to c, with the same stores as streamRow.
void streamFill(Picture& picture, Colour c);

// Columns [begin, end) of one row, relative to a box's left edge; {0, 0} when empty.
struct ColumnSpan {
    std::int64_t begin = 0;
    std::int64_t end = 0;
};

// The columns that row y of the ellipse inscribed in a width x height box covers: the pixels
// whose centre lies inside it, widened to the full width on the middle row(s) and to at least
// the middle pixel(s) elsewhere, so that the ellipse touches all four sides. Empty when y lies
// outside 0 to height - 1.
ColumnSpan ellipseSpan(std::int64_t width, std::int64_t height, std::int64_t y);

// ellipseSpan, searching from `near`, what this call left there for a neighbouring row (-1
// for none), and leaving its own: cheap when an ellipse's rows are walked one by one.
ColumnSpan ellipseSpanFrom(std::int64_t width, std::int64_t height, std::int64_t y,
                           std::int64_t& near);

// The pixels of a covered row that have a side neighbour outside the ellipse begin before
// innerBegin or end at or after innerEnd, given the rows above and below.
std::int64_t innerBegin(ColumnSpan here, ColumnSpan above, ColumnSpan below);
std::int64_t innerEnd(ColumnSpan here, ColumnSpan above, ColumnSpan below);

// One row of an ellipse, relative to its box's left edge: pixels [begin, end) are covered,
// [innerBegin, innerEnd) take the brush and the rest of the row the pen. An empty row has
// begin == end; an all-outline row has innerBegin >= innerEnd.
struct EllipseRow {
    std::int64_t begin = 0;
    std::int64_t end = 0;
    std::int64_t innerBegin = 0;
    std::int64_t innerEnd = 0;
};

// The rows of the ellipse inscribed in a width x height box (both at least 1), touching all
// four sides and symmetric about both axes. Rows of small boxes are computed once and kept.
class EllipseShape {
  public:
    EllipseShape(std::int64_t width, std::int64_t height);

    std::int64_t width() const { return width_; }
    std::int64_t height() const { return height_; }
    // Row y of the box, 0 <= y < height().
    EllipseRow row(std::int64_t y) const;

  private:
    std::int64_t width_;
    std::int64_t height_;
    std::vector<EllipseRow> rows_;
};

// Keeps the shapes of recently used box sizes, so that repeated dots of one size share one
// table. Boxes larger than kMaxCachedSide on either axis are computed row by row, not kept.
class EllipseShapeCache {
  public:
    static constexpr std::int64_t kMaxCachedSide = 256;

    // The shape of a width x height box; the reference lives until the next call.
    const EllipseShape& shape(std::int64_t width, std::int64_t height);

  private:
    static constexpr std::size_t kSlots = 8;
    std::vector<EllipseShape> slots_;
    std::size_t nextSlot_ = 0;
};

// Draws the ellipse in `box` (corners in any order) with `fill` inside and `outline` on its
// edge, clipped to the picture. A box of zero width or height draws nothing.
void paintEllipse(Picture& picture, Rect box, Colour fill, Colour outline,
                  EllipseShapeCache& cache);

// Copies rectangle `from` of `source` into rectangle `to` of `destination`, each axis scaled on
// its own: on reduction each source pixel lands in exactly one destination pixel and a group
// is combined by bitwise AND; on enlargement pixels repeat; equal sizes copy exactly. Parts of
// `to` outside the destination are cut off; source pixels outside `source` count as white.
// An empty or inverted rectangle copies nothing.
void scaleCopy(Picture& destination, Rect to, const Picture& source, Rect from);
// The same copy read from a one-bit source: a group is black when any of its pixels is.
void scaleCopy(Picture& destination, Rect to, const BitPicture& source, Rect from);

}  // namespace halvo
