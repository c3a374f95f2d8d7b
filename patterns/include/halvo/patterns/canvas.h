#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "halvo/patterns/picture.h"
#include "halvo/patterns/rect.h"

namespace halvo {

// Boxes of one size along a row: the k-th has its top-left corner at (left + step * k, top).
struct BoxRow {
    std::int32_t left;
    std::int32_t top;
    std::int32_t w;
    std::int32_t h;
    std::int32_t step;

    constexpr Rect box(std::int32_t k) const { return box(k, 0, 0); }
    // Box k moved right by dx and down by dy.
    constexpr Rect box(std::int32_t k, std::int32_t dx, std::int32_t dy) const {
        const std::int32_t x = left + step * k + dx;
        return {x, top + dy, x + w, top + dy + h};
    }
};

// The row moved down by `down` pixels.
constexpr BoxRow movedDown(BoxRow row, std::int32_t down) {
    row.top += down;
    return row;
}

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

    // Rows of ellipses at once, each the same as its Ellipse calls in the order given; a canvas
    // with a faster way to draw them overrides these, giving the picture the calls would.

    // Ellipse for boxes 0 to count - 1 of the row, in order; none for count <= 0.
    virtual void ellipseRow(const BoxRow& row, std::int32_t count);
    // Ellipse for boxes 0 to moves.size() / 2 - 1 of the row, in order, box k moved right by
    // moves[2k] and down by moves[2k + 1].
    virtual void ellipseRowMoved(const BoxRow& row, std::span<const std::int32_t> moves);
    // The moves of row `row` of a group: 2 * count values, as ellipseRowMoved takes them.
    using RowMoves = std::function<void(std::int32_t row, std::span<std::int32_t> moves)>;
    // ellipseRowMoved for rows 0 to rows - 1 in order, row i being `first` moved down by
    // rowStep * i, with count boxes moved by what movesOf(i, moves) writes. movesOf must give
    // the same moves whenever it is called, from any thread, several at once.
    virtual void ellipseRowsMoved(const BoxRow& first, std::int32_t rowStep, std::int32_t rows,
                                  std::int32_t count, const RowMoves& movesOf);
    // The picks of pair `pair` of a lattice: count values, each 0 or 1, as ellipseRowOfTwo
    // takes them.
    using RowPicks = std::function<void(std::int32_t pair, std::span<std::uint8_t> picks)>;
    // For pair i from 0 to pairs - 1 in order, with every row moved down by rowStep * i:
    // ellipseRow(plain, count), then ellipseRowOfTwo(first, second) with the count picks that
    // picksOf(i, picks) writes. picksOf must give the same picks whenever it is called, from
    // any thread, several at once.
    virtual void ellipseRowPairs(const BoxRow& plain, const BoxRow& first, const BoxRow& second,
                                 std::int32_t rowStep, std::int32_t pairs, std::int32_t count,
                                 const RowPicks& picksOf);
    // Ellipse for box k of `second` where pickSecond[k] is 1 and of `first` where it is 0,
    // for k from 0 to pickSecond.size() - 1 in order.
    virtual void ellipseRowOfTwo(const BoxRow& first, const BoxRow& second,
                                 std::span<const std::uint8_t> pickSecond);
};

}  // namespace halvo
