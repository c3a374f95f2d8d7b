/*
 * Draws batches of ellipses as single Ellipse calls in order, so a canvas that overrides just that
 * call handles them and later boxes paint over earlier ones.
 */
#include "halvo/patterns/canvas.h"

namespace halvo {

void Canvas::ellipses(std::span<const Rect> boxes) {
    for (const Rect& box : boxes) {
        Ellipse(box);
    }
}

void Canvas::ellipseRow(const BoxRow& row, std::int32_t count) {
    for (std::int32_t k = 0; k < count; ++k) {
        Ellipse(row.box(k));
    }
}

void Canvas::ellipseRowOfTwo(const BoxRow& first, const BoxRow& second,
                             std::span<const std::uint8_t> pickSecond) {
    // The length of pickSecond sets the count.
    for (std::size_t k = 0; k < pickSecond.size(); ++k) {
        const auto i = static_cast<std::int32_t>(k);
        Ellipse(pickSecond[k] != 0 ? second.box(i) : first.box(i));
    }
}

}  // namespace halvo
