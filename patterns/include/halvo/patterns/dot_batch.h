#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "halvo/patterns/picture.h"
#include "halvo/patterns/raster.h"
#include "halvo/patterns/rect.h"

namespace halvo {

// Solid ellipses and filled rectangles of one colour, gathered so that a click of millions of
// dots writes each pixel once. Their union does not depend on the order they came in, so the
// batch keeps, per dot size, a bitmap of the boxes' top-left corners and at write time spreads
// each corner over the rows of its shape with word-wide bit operations. A few dots are simply
// painted one by one.
class DotBatch {
  public:
    // Dot sizes one batch holds at once; a further size makes the owner write the batch first.
    static constexpr std::size_t kMaxSizes = 4;
    // Boxes larger than this on either side are never gathered.
    static constexpr std::int64_t kMaxSide = EllipseShapeCache::kMaxCachedSide;

    // Adds the solid ellipse in `box` (normalized, not empty, within kMaxSide) of colour c for
    // a width x height picture. False, with nothing added, when it cannot join: another colour,
    // another picture size, or a new dot size with every slot taken.
    bool add(Rect box, Colour c, std::int32_t width, std::int32_t height,
             EllipseShapeCache& shapes);

    // Adds a dot of the batch's colour and of a size it already holds, once the batch works on
    // bitmaps: the hot path of a click. False, with nothing added, in every other case.
    bool addLikeLast(Rect box, Colour c) {
        if (!bitmaps_ || c != colour_) {
            return false;
        }
        const std::int64_t w = box.width();
        const std::int64_t h = box.height();
        if (lastSlot_ == nullptr || w != lastSlot_->w || h != lastSlot_->h) {
            SizeSlot* const end = slots_.data() + slotsUsed_;
            SizeSlot* slot = slots_.data();
            while (slot != end && (slot->w != w || slot->h != h)) {
                ++slot;
            }
            if (slot == end) {
                return false;
            }
            lastSlot_ = slot;
        }
        mark(*lastSlot_, box.left, box.top);
        return true;
    }

    // Adds a fill of rectangle r in colour c (clipped to the picture, which it must not cover
    // whole). False, with nothing added, for another colour or picture size, or a full batch.
    bool addRect(Rect r, Colour c, std::int32_t width, std::int32_t height);

    bool empty() const { return count_ == 0; }

    // Writes every gathered dot into picture (of the size given to add) and empties the batch.
    // With a background, every other pixel of the picture takes that colour in the same pass.
    void writeInto(Picture& picture, std::optional<Colour> background = std::nullopt);

    // Forgets every gathered dot without writing it.
    void discard();

  private:
    struct Corner {
        std::uint8_t slot;
        std::int32_t left;
        std::int32_t top;
    };

    // One dot size: its rows and, once the batch has switched to bitmaps, a byte per corner
    // from (-w, -h) to (width - 1, height - 1), packed into a bitmap at write time. A byte
    // store per dot keeps consecutive dots independent of one another.
    struct SizeSlot {
        std::int64_t w = 0;
        std::int64_t h = 0;
        std::vector<EllipseRow> rows;
        std::vector<std::uint8_t> marks;
        std::vector<std::uint8_t> rowMarked;
        std::vector<std::uint64_t> corners;
        std::size_t wordsPerRow = 0;
        std::uint64_t cornerColumns = 0;
        std::uint64_t cornerRows = 0;
    };

    static constexpr std::size_t kMaxDirect = 256;
    static constexpr std::size_t kMaxRects = 1U << 16;

    int slotFor(Rect box, EllipseShapeCache& shapes);
    void startBitmaps();
    void prepareBitmap(SizeSlot& slot) const;
    // Marks a box whose corner is (left, top); corners too far left or up to reach the
    // picture, or past its right or bottom edge, are dropped.
    static void mark(SizeSlot& slot, std::int64_t left, std::int64_t top) {
        const auto column = static_cast<std::uint64_t>(left + slot.w);
        const auto row = static_cast<std::uint64_t>(top + slot.h);
        if (column >= slot.cornerColumns || row >= slot.cornerRows) {
            return;
        }
        slot.marks[row * slot.cornerColumns + column] = 1;
        slot.rowMarked[row] = 1;
    }
    void packMarks(SizeSlot& slot);
    bool joins(Colour c, std::int32_t width, std::int32_t height);
    void coverRects();
    void reset();
    void paintCorners(Picture& picture) const;
    void spreadCorners(SizeSlot& slot);
    void writeCoverage(Picture& picture, std::optional<Colour> background);

    Colour colour_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::size_t count_ = 0;
    std::size_t slotsUsed_ = 0;
    bool bitmaps_ = false;
    std::vector<Rect> rects_;
    std::array<SizeSlot, kMaxSizes> slots_;
    // The slot of the last dot added in this batch; none in a new batch.
    SizeSlot* lastSlot_ = nullptr;
    std::array<Corner, kMaxDirect> direct_{};
    std::vector<std::uint64_t> coverage_;
    std::vector<std::uint8_t> coverageUsed_;
    std::vector<std::uint64_t> spread_;
    // A shape row by its covered width, with the shift that carries a smeared corner row onto it.
    struct WidthRow {
        std::int64_t width;
        std::int64_t shapeRow;
        std::int64_t shift;
    };
    std::vector<WidthRow> byWidth_;
    std::vector<std::int64_t> usedRows_;
    std::vector<Colour> line_;
};

}  // namespace halvo
