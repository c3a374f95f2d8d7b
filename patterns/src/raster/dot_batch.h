#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/picture.h"
#include "halvo/patterns/raster.h"
#include "halvo/patterns/rect.h"

namespace halvo {

// Solid ellipses and filled rectangles of one colour, gathered so that a click of millions of
// dots writes each pixel once. Their union does not depend on the order they came in, so the
// batch keeps, per dot size, a bitmap of the boxes' top-left corners (a bit a pixel: 320 kB a
// size on Frame2, more than the nearest caches hold) and at
// write time spreads each corner over the rows of its shape with word-wide bit operations, a
// band of rows at a time. A few dots are simply painted one by one.
//
// A corner row starts a whole number of words after the one before, or on a narrow picture
// (corner rows under kPackedColumns bits) right after it, so that a sheet a pixel wide keeps a
// few bits a row, not two words; a mark then stands for a group of rows.
class DotBatch {
  public:
    // Dot sizes one batch holds at once; a further size makes the owner write the batch first.
    static constexpr std::size_t kMaxSizes = 4;
    // Boxes larger than this on either side are never gathered.
    static constexpr std::int64_t kMaxSide = EllipseShapeCache::kMaxCachedSide;

    // Whether a corner row holds any mark: a byte of its own type, so that storing one cannot
    // alias the batch's other members and a loop of marks keeps them in registers.
    enum class Mark : std::uint8_t { clear, set };

    // Marks dots of one size straight into the batch, for loops of millions of equal dots.
    // Valid until anything else is added to, written from or discarded by the batch. A stamp
    // of no size (the default) matches no box.
    struct Stamp {
        std::int64_t w = std::numeric_limits<std::int64_t>::min();
        std::int64_t h = std::numeric_limits<std::int64_t>::min();
        std::uint64_t* corners = nullptr;
        Mark* rowMarked = nullptr;  // by corner row >> markShift
        std::uint64_t rowBits = 0;  // from the first bit of a corner row to the next row's
        std::uint64_t markShift = 0;
        std::uint64_t columns = 0;
        std::uint64_t rows = 0;

        // A stamp of w x h that drops every dot: for boxes that draw nothing.
        static Stamp dropping(std::int64_t w, std::int64_t h) {
            Stamp stamp;
            stamp.w = w;
            stamp.h = h;
            return stamp;
        }
        // Whether the box (right - left by bottom - top, uncorrected) is this stamp's size.
        bool fits(std::int64_t boxWidth, std::int64_t boxHeight) const {
            return boxWidth == w && boxHeight == h;
        }
        // Adds the dot whose box has its top-left corner at (left, top); one that cannot reach
        // the picture is dropped, as add drops it.
        void mark(std::int64_t left, std::int64_t top) const {
            const auto column = static_cast<std::uint64_t>(left + w);
            const auto row = static_cast<std::uint64_t>(top + h);
            if (column >= columns || row >= rows) {
                return;
            }
            const std::uint64_t bit = row * rowBits + column;
            corners[bit / 64] |= std::uint64_t{1} << (bit % 64);
            rowMarked[row >> markShift] = Mark::set;
        }
        // Adds count dots (step >= 1 apart) whose boxes have their top-left corners at
        // (left + step * k, top), k from 0 to count - 1; those that cannot reach the picture
        // are dropped.
        void markRow(std::int64_t left, std::int64_t top, std::int64_t step,
                     std::int64_t count) const;
        // markRow over moves.size() / 2 dots, dot k moved right by moves[2k] and down by
        // moves[2k + 1].
        void markMoved(std::int64_t left, std::int64_t top, std::int64_t step,
                       std::span<const std::int32_t> moves) const;
        // markRow and markRowWhere for a stamp that other threads mark at the same time: every
        // store is atomic, and the union of the dots does not depend on their order.
        void markRowShared(std::int64_t left, std::int64_t top, std::int64_t step,
                           std::int64_t count) const;
        void markRowWhereShared(std::int64_t left, std::int64_t top, std::int64_t step,
                                std::span<const std::uint8_t> pick, std::uint8_t wanted) const;
        // markRow over pick.size() dots, adding only dot k where pick[k] (each 0 or 1) is
        // `wanted`.
        void markRowWhere(std::int64_t left, std::int64_t top, std::int64_t step,
                          std::span<const std::uint8_t> pick, std::uint8_t wanted) const;

      private:
        // The dots k of such a row that reach the picture: [skipped, skipped + kept), the first
        // of them at bit `start` of the bitmap `line`; nullopt when there are none.
        struct RowCut {
            std::uint64_t* line;
            std::int64_t start;
            std::int64_t skipped;
            std::int64_t kept;
        };
        template <bool kShared>
        std::optional<RowCut> cut(std::int64_t left, std::int64_t top, std::int64_t step,
                                  std::int64_t count) const;
        template <bool kShared>
        void markRowAs(std::int64_t left, std::int64_t top, std::int64_t step,
                       std::int64_t count) const;
        template <bool kShared>
        void markRowWhereAs(std::int64_t left, std::int64_t top, std::int64_t step,
                            std::span<const std::uint8_t> pick, std::uint8_t wanted) const;
    };

    // A worker's own copy of the words of a stamp's bitmap that hold corner rows [firstRow,
    // firstRow + rows): dots are marked into it without atomics and it is or'd into the
    // bitmap, atomically, by flush; a dot outside it goes straight to the bitmap, atomically.
    class StampWindow {
      public:
        StampWindow(const Stamp& stamp, std::int64_t firstRow, std::int64_t rows);
        // Stamp::markMoved into the window.
        void markMoved(std::int64_t left, std::int64_t top, std::int64_t step,
                       std::span<const std::int32_t> moves);
        // Ors every marked row of the window into the stamp's bitmap.
        void flush() const;

      private:
        Stamp stamp_;
        std::uint64_t firstWord_ = 0;
        std::vector<std::uint64_t> words_;
    };

    // Corner rows narrower than this many bits follow one another without padding.
    static constexpr std::uint64_t kPackedColumns = 128;

    // Adds the solid ellipse in `box` (normalized, not empty, within kMaxSide) of colour c for
    // a width x height picture. False, with nothing added, when it cannot join: another colour,
    // another picture size, or a new dot size with every slot taken.
    bool add(Rect box, Colour c, std::int32_t width, std::int32_t height,
             EllipseShapeCache& shapes);

    // Adds a dot of the batch's colour and of a size it already holds, once the batch works on
    // bitmaps: the hot path of single Ellipse calls. False, with nothing added, in every other
    // case.
    bool addLikeLast(Rect box, Colour c) {
        if (!bitmaps_ || c != colour_) {
            return false;
        }
        const std::int64_t w = box.width();
        const std::int64_t h = box.height();
        if (lastSlot_ == nullptr || w != lastSlot_->w || h != lastSlot_->h) {
            SizeSlot* const slot = heldSlot(w, h);
            if (slot == nullptr) {
                return false;
            }
            lastSlot_ = slot;
        }
        stampOf(*lastSlot_).mark(box.left, box.top);
        return true;
    }

    // The stamp of dots of w x h, when the batch works on bitmaps in colour c and holds that
    // size; otherwise a stamp of no size.
    Stamp stampFor(std::int64_t w, std::int64_t h, Colour c);

    // Adds a fill of rectangle r in colour c (clipped to the picture, which it must not cover
    // whole). False, with nothing added, for another colour or picture size, or a full batch.
    bool addRect(Rect r, Colour c, std::int32_t width, std::int32_t height);

    bool empty() const { return count_ == 0; }
    // The colour of the gathered shapes; meaningless while the batch is empty.
    Colour colour() const { return colour_; }

    // Writes every gathered dot into picture (of the size given to add) and empties the batch.
    // With a background, every other pixel of the picture takes that colour in the same pass.
    void writeInto(Picture& picture, std::optional<Colour> background = std::nullopt);
    // writeInto for a one-bit picture: the batch's colour and the background are black or white.
    void writeInto(BitPicture& bits, std::optional<Colour> background = std::nullopt);

    // Forgets every gathered dot without writing it.
    void discard();

  private:
    struct Corner {
        std::uint8_t slot;
        std::int32_t left;
        std::int32_t top;
    };

    // A shape row by its covered width, with the shift that carries a smeared corner row onto it.
    struct WidthRow {
        std::int64_t width;
        std::int64_t shapeRow;
        std::int64_t shift;
    };

    // One dot size: its rows and, once the batch has switched to bitmaps, a bit per corner
    // from (-w, -h) to (width - 1, height - 1) and a mark per group of corner rows that holds
    // any. The bits are all clear between batches: a write clears the rows it spread, a discard
    // the rows marked. While a write spreads the corners, usedRows lists the corner rows that
    // hold a bit, in order, and byWidth the shape's rows.
    struct FreeWords {
        void operator()(std::uint64_t* words) const { std::free(words); }  // NOLINT
    };
    struct SizeSlot {
        std::int64_t w = 0;
        std::int64_t h = 0;
        std::vector<EllipseRow> rows;
        std::vector<Mark> rowMarked;
        // Untouched zero pages until marked: corner rows no dot reaches cost no memory.
        std::unique_ptr<std::uint64_t[], FreeWords> corners;  // NOLINT(modernize-avoid-c-arrays)
        std::size_t cornerWords = 0;
        std::size_t wordsPerRow = 0;  // a corner row's words, unpacked
        std::uint64_t rowBits = 0;
        std::uint64_t markShift = 0;
        std::uint64_t cornerColumns = 0;
        std::uint64_t cornerRows = 0;
        std::vector<WidthRow> byWidth;
        std::vector<std::int64_t> usedRows;
    };

    static constexpr std::size_t kMaxDirect = 256;
    static constexpr std::size_t kMaxRects = 1U << 16;

    // The slot holding dots of w x h; nullptr when none does.
    SizeSlot* heldSlot(std::int64_t w, std::int64_t h) {
        SizeSlot* const end = slots_.data() + slotsUsed_;
        SizeSlot* const slot = std::find_if(
            slots_.data(), end, [&](const SizeSlot& s) { return s.w == w && s.h == h; });
        return slot == end ? nullptr : slot;
    }
    int slotFor(Rect box, EllipseShapeCache& shapes);
    void startBitmaps();
    void prepareBitmap(SizeSlot& slot) const;
    static Stamp stampOf(SizeSlot& slot) {
        return {slot.w,       slot.h,         slot.corners.get(), slot.rowMarked.data(),
                slot.rowBits, slot.markShift, slot.cornerColumns, slot.cornerRows};
    }
    static void copyCornerRow(const SizeSlot& slot, std::uint64_t row, std::uint64_t* out);
    static void clearCornerRows(SizeSlot& slot, std::uint64_t from, std::uint64_t to);
    static void listMarkedRows(SizeSlot& slot);
    static void clearMarkedRows(SizeSlot& slot);
    bool joins(Colour c, std::int32_t width, std::int32_t height);
    void reset();
    void paintCorners(Picture& picture) const;
    static void prepareSpread(SizeSlot& slot);
    static void finishSpread(SizeSlot& slot);
    std::int64_t coverageBandRows() const;
    void coverBand(std::int64_t begin, std::int64_t end, std::vector<std::uint64_t>& coverage,
                   std::vector<std::uint8_t>& used) const;
    void spreadBand(const SizeSlot& slot, std::int64_t begin, std::int64_t end,
                    std::uint64_t* coverage, std::uint8_t* used) const;
    void coverRects(std::int64_t begin, std::int64_t end, std::uint64_t* coverage,
                    std::uint8_t* used) const;
    template <class WriteRow>
    void writeCoverage(const WriteRow& writeRow);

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
};

}  // namespace halvo
