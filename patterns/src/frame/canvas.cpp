/*
 * Draws rows of ellipses by calling Ellipse once for each box, from left to right in index order.
 * The multi-row functions move their rows down by rowStep per step and hand them to the single-row
 * ones. Frame falls back on the plain and two-size rows here when their steps do not suit its
 * stamps.
 */
#include "halvo/patterns/canvas.h"

#include <algorithm>
#include <vector>

namespace halvo {

void Canvas::ellipseRow(const BoxRow& row, std::int32_t count) {
    for (std::int32_t k = 0; k < count; ++k) {
        Ellipse(row.box(k));
    }
}

void Canvas::ellipseRowMoved(const BoxRow& row, std::span<const std::int32_t> moves) {
    // Each box takes two consecutive moves; an odd one left at the end is ignored.
    for (std::size_t k = 0; k < moves.size() / 2; ++k) {
        Ellipse(row.box(static_cast<std::int32_t>(k), moves[2 * k], moves[2 * k + 1]));
    }
}

void Canvas::ellipseRowsMoved(const BoxRow& first, std::int32_t rowStep, std::int32_t rows,
                              std::int32_t count, const RowMoves& movesOf) {
    // A negative count becomes 0 before the cast, which would otherwise make it huge. The buffer
    // is reused, so movesOf finds the previous row's moves in it.
    std::vector<std::int32_t> moves(2 * static_cast<std::size_t>(std::max(count, 0)));
    for (std::int32_t i = 0; i < rows; ++i) {
        movesOf(i, moves);
        ellipseRowMoved(movedDown(first, rowStep * i), moves);
    }
}

void Canvas::ellipseRowPairs(const BoxRow& plain, const BoxRow& first, const BoxRow& second,
                             std::int32_t rowStep, std::int32_t pairs, std::int32_t count,
                             const RowPicks& picksOf) {
    std::vector<std::uint8_t> picks(static_cast<std::size_t>(std::max(count, 0)));
    for (std::int32_t i = 0; i < pairs; ++i) {
        const std::int32_t down = rowStep * i;
        ellipseRow(movedDown(plain, down), count);
        picksOf(i, picks);
        ellipseRowOfTwo(movedDown(first, down), movedDown(second, down), picks);
    }
}

void Canvas::ellipseRowOfTwo(const BoxRow& first, const BoxRow& second,
                             std::span<const std::uint8_t> pickSecond) {
    for (std::size_t k = 0; k < pickSecond.size(); ++k) {
        const auto i = static_cast<std::int32_t>(k);
        Ellipse(pickSecond[k] != 0 ? second.box(i) : first.box(i));
    }
}

}  // namespace halvo
