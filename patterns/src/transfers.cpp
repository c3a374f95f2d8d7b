/*
 * Copies pictures between two frames: one repeated as shrunken tiles over the other, or a corner
 * square spread over the whole of the other.
 */
#include "halvo/patterns/transfers.h"

namespace halvo {
namespace {

// The side of the corner square per step of the shrink ratio.
constexpr std::int32_t kCornerStep = 80;

}  // namespace

void tileAcross(Frame& frame1, Frame& frame2, std::int32_t ratio) {
    const std::int32_t tileWidth = frame1.width() / ratio;
    const std::int32_t tileHeight = frame1.height() / ratio;
    const Rect source = frame1.ClipRect();
    // The loops include this index, so a part tile covers any remainder: 15-pixel tiles on a width
    // of 24 start at 0 and 15. A tile of 0 pixels would divide by zero, so ratio must not exceed
    // frame1's sides.
    const std::int32_t lastColumn = frame2.width() / tileWidth;
    const std::int32_t lastRow = frame2.height() / tileHeight;
    for (std::int32_t i = 0; i <= lastRow; ++i) {
        const std::int32_t y = i * tileHeight;
        for (std::int32_t j = 0; j <= lastColumn; ++j) {
            const std::int32_t x = j * tileWidth;
            frame2.CopyRect(Rect{x, y, x + tileWidth, y + tileHeight}, frame1, source);
        }
    }
}

void copyCorner(Frame& frame2, Frame& frame1, std::int32_t ratio) {
    const std::int32_t side = ratio * kCornerStep;
    const Rect destination = frame1.ClipRect();
    frame1.CopyRect(destination, frame2, Rect{0, 0, side, side});
}

}  // namespace halvo
