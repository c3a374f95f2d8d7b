#include "halvo/patterns/transfers.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "halvo/patterns/bilevel_conversion.h"
#include "halvo/patterns/raster.h"

namespace halvo {
namespace {

// The side of the corner square per step of the shrink ratio.
constexpr std::int32_t kCornerStep = 80;

}  // namespace

namespace {

// The picture of frame (which has one) at 32 bits for scaling: its own, or made into `made`
// from the one kept at one bit a pixel. Reads the frame only: never widens, copies or changes it.
const Picture& readableWhole(const Frame& frame, std::optional<Picture>& made) {
    if (const BitPicture* bits = frame.bitsIfBilevel()) {
        made = pictureOf(*bits);
        return *made;
    }
    return *frame.pictureIfAny();
}

// The tile's rows repeated across target and down to row rows - 1, at one bit a pixel.
void tileBits(BitPicture& target, const BitPicture& tile, std::int32_t rows) {
    BitPicture line = BitPicture::blank(target.width(), 1).value();
    for (std::int32_t ty = 0; ty < tile.height(); ++ty) {
        for (std::int32_t x = 0; x < target.width(); ++x) {
            line.setBlack(x, 0, tile.black(x % tile.width(), ty));
        }
        for (std::int32_t y = ty; y < rows; y += tile.height()) {
            std::ranges::copy(line.row(0), target.row(y).begin());
        }
    }
}

}  // namespace

void tileAcross(Frame& frame1, Frame& frame2, std::int32_t ratio) {
    const std::int32_t tileWidth = frame1.width() / ratio;
    const std::int32_t tileHeight = frame1.height() / ratio;
    const Rect source = frame1.ClipRect();
    const std::int32_t lastRow = frame2.height() / tileHeight;
    // Every tile is the same scaled copy of the same source, so it is scaled once; and the
    // tiles of a row abut, columns 0 to width / tileWidth reaching past the right edge, so
    // each pixel row of Frame2 is a tile row repeated across. This gives the pixels a scaled
    // copy per tile gives, each written once.
    Picture tile(tileWidth, tileHeight);
    std::optional<Picture> made;
    scaleCopy(tile, Rect{0, 0, tileWidth, tileHeight}, readableWhole(frame1, made), source);
    // A black-and-white tile over a Frame2 kept at one bit a pixel keeps it so.
    if (BitPicture* bits = frame2.bitsForWriting()) {
        if (const std::optional<BitPicture> tileBitsOf = bilevelOf(tile)) {
            tileBits(*bits, *tileBitsOf, std::min(bits->height(), (lastRow + 1) * tileHeight));
            return;
        }
    }
    Picture& target = frame2.picture();
    const std::int32_t rows = std::min(target.height(), (lastRow + 1) * tileHeight);
    std::vector<Colour> line(static_cast<std::size_t>(target.width()));
    for (std::int32_t ty = 0; ty < tileHeight; ++ty) {
        const auto tileRow = tile.row(ty);
        for (std::size_t x = 0; x < line.size(); ++x) {
            line[x] = tileRow[x % tileRow.size()];
        }
        for (std::int32_t y = ty; y < rows; y += tileHeight) {
            streamRow(target, y, line);
        }
    }
}

void copyCorner(Frame& frame2, Frame& frame1, std::int32_t ratio) {
    const std::int32_t side = ratio * kCornerStep;
    const Rect destination = frame1.ClipRect();
    frame1.CopyRect(destination, frame2, Rect{0, 0, side, side});
}

}  // namespace halvo
