#include "dot_batch.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

#include "bit_rows.h"
#include "halvo/patterns/parallel_bands.h"
#include "streamed_rows.h"

namespace halvo {
namespace {

constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
// Coverage rows one worker spreads or writes in one go.
constexpr std::int64_t kCoverageRowsPerBand = 128;

std::size_t wordsFor(std::int64_t bits) {
    return static_cast<std::size_t>((bits + 63) / 64) + 1;
}

// dst |= src moved k bits toward higher indices, over n words; dst may be src.
void orShiftedUp(std::uint64_t* dst, const std::uint64_t* src, std::size_t n, std::int64_t k) {
    const auto wordShift = static_cast<std::size_t>(k / 64);
    const auto bitShift = static_cast<unsigned>(k % 64);
    for (std::size_t i = n; i-- > wordShift;) {
        std::uint64_t v = src[i - wordShift] << bitShift;
        if (bitShift != 0 && i > wordShift) {
            v |= src[i - wordShift - 1] >> (64 - bitShift);
        }
        dst[i] |= v;
    }
}

// dst (n words) |= src (m words) moved k bits toward lower indices.
void orShiftedDown(std::uint64_t* dst, std::size_t n, const std::uint64_t* src, std::size_t m,
                   std::int64_t k) {
    const auto wordShift = static_cast<std::size_t>(k / 64);
    const auto bitShift = static_cast<unsigned>(k % 64);
    for (std::size_t i = 0; i < n && i + wordShift < m; ++i) {
        std::uint64_t v = src[i + wordShift] >> bitShift;
        if (bitShift != 0 && i + wordShift + 1 < m) {
            v |= src[i + wordShift + 1] << (64 - bitShift);
        }
        dst[i] |= v;
    }
}

// word |= bits, atomically where other threads may or into the same word.
template <bool kShared>
void orWord(std::uint64_t& word, std::uint64_t bits) {
    if constexpr (kShared) {
        std::atomic_ref(word).fetch_or(bits, std::memory_order_relaxed);
    } else {
        word |= bits;
    }
}

template <bool kShared>
void setBit(std::uint64_t* row, std::int64_t bit) {
    const auto b = static_cast<std::uint64_t>(bit);
    orWord<kShared>(row[b / 64], std::uint64_t{1} << (b % 64));
}

// Sets bits [from, to) of the row, a word at a time; from < to.
template <bool kShared>
void setBits(std::uint64_t* row, std::int64_t from, std::int64_t to) {
    const auto first = static_cast<std::size_t>(from) / 64;
    const auto last = static_cast<std::size_t>(to - 1) / 64;
    const std::uint64_t head = kAllOnes << (static_cast<std::uint64_t>(from) % 64);
    const std::uint64_t tail = kAllOnes >> (63 - static_cast<std::uint64_t>(to - 1) % 64);
    if (first == last) {
        orWord<kShared>(row[first], head & tail);
        return;
    }
    orWord<kShared>(row[first], head);
    for (std::size_t i = first + 1; i < last; ++i) {
        if constexpr (kShared) {
            std::atomic_ref(row[i]).store(kAllOnes, std::memory_order_relaxed);
        } else {
            row[i] = kAllOnes;
        }
    }
    orWord<kShared>(row[last], tail);
}

// Ors the eight low bits of byte into the row from bit `bit` on (the row has a word to spare).
template <bool kShared>
void orByte(std::uint64_t* row, std::int64_t bit, std::uint64_t byte) {
    const auto b = static_cast<std::uint64_t>(bit);
    orWord<kShared>(row[b / 64], byte << (b % 64));
    if (b % 64 > 56) {
        orWord<kShared>(row[b / 64 + 1], byte >> (64 - b % 64));
    }
}

// Marks a corner row as holding a mark; threads marking the same row only store into a clear
// one, so that they do not keep taking its cache line from one another.
template <bool kShared>
void markRowHeld(DotBatch::Mark& mark) {
    if constexpr (kShared) {
        std::atomic_ref marked(mark);
        if (marked.load(std::memory_order_relaxed) == DotBatch::Mark::clear) {
            marked.store(DotBatch::Mark::set, std::memory_order_relaxed);
        }
    } else {
        mark = DotBatch::Mark::set;
    }
}

}  // namespace

// Whether a shape of colour c for a width x height picture can join; the first one sets both.
bool DotBatch::joins(Colour c, std::int32_t width, std::int32_t height) {
    if (count_ == 0) {
        colour_ = c;
        width_ = width;
        height_ = height;
        return true;
    }
    return c == colour_ && width == width_ && height == height_;
}

bool DotBatch::addRect(Rect r, Colour c, std::int32_t width, std::int32_t height) {
    if (!joins(c, width, height) || rects_.size() == kMaxRects) {
        return false;
    }
    if (!bitmaps_) {
        startBitmaps();
    }
    const Rect clipped = clipToPicture(r, width, height);
    if (!clipped.isEmpty()) {
        rects_.push_back(clipped);
    }
    ++count_;
    return true;
}

bool DotBatch::add(Rect box, Colour c, std::int32_t width, std::int32_t height,
                   EllipseShapeCache& shapes) {
    if (!joins(c, width, height)) {
        return false;
    }
    const int slot = slotFor(box, shapes);
    if (slot < 0) {
        return false;
    }
    if (!bitmaps_ && count_ == kMaxDirect) {
        startBitmaps();
    }
    lastSlot_ = &slots_[static_cast<std::size_t>(slot)];
    if (bitmaps_) {
        stampOf(*lastSlot_).mark(box.left, box.top);
    } else {
        direct_[count_] = {static_cast<std::uint8_t>(slot), box.left, box.top};
    }
    ++count_;
    return true;
}

template <bool kShared>
std::optional<DotBatch::Stamp::RowCut> DotBatch::Stamp::cut(std::int64_t left, std::int64_t top,
                                                            std::int64_t step,
                                                            std::int64_t count) const {
    const auto row = static_cast<std::uint64_t>(top + h);
    const std::int64_t first = left + w;
    const auto limit = static_cast<std::int64_t>(columns);
    if (row >= rows || count <= 0 || first >= limit) {
        return std::nullopt;
    }
    const std::int64_t skipped = first >= 0 ? 0 : (-first + step - 1) / step;
    const std::int64_t kept = std::min(count, (limit - 1 - first) / step + 1) - skipped;
    if (kept <= 0) {
        return std::nullopt;
    }
    markRowHeld<kShared>(rowMarked[row]);
    return RowCut{corners + row * wordsPerRow, first + skipped * step, skipped, kept};
}

template <bool kShared>
void DotBatch::Stamp::markRowAs(std::int64_t left, std::int64_t top, std::int64_t step,
                                std::int64_t count) const {
    const auto c = cut<kShared>(left, top, step, count);
    if (!c) {
        return;
    }
    if (step == 1) {
        setBits<kShared>(c->line, c->start, c->start + c->kept);
        return;
    }
    for (std::int64_t k = 0; k < c->kept; ++k) {
        setBit<kShared>(c->line, c->start + k * step);
    }
}

void DotBatch::Stamp::markRow(std::int64_t left, std::int64_t top, std::int64_t step,
                              std::int64_t count) const {
    markRowAs<false>(left, top, step, count);
}

void DotBatch::Stamp::markRowShared(std::int64_t left, std::int64_t top, std::int64_t step,
                                    std::int64_t count) const {
    markRowAs<true>(left, top, step, count);
}

// The stamp is copied first: stores into the corner words could otherwise be taken to change
// its fields, which would then be read again for every dot.
void DotBatch::Stamp::markMoved(std::int64_t left, std::int64_t top, std::int64_t step,
                                std::span<const std::int32_t> moves) const {
    const Stamp stamp = *this;
    for (std::size_t k = 0; k < moves.size() / 2; ++k) {
        stamp.mark(left + step * static_cast<std::int64_t>(k) + moves[2 * k],
                   top + moves[2 * k + 1]);
    }
}

DotBatch::StampWindow::StampWindow(const Stamp& stamp, std::int64_t firstRow, std::int64_t rows)
    : stamp_(stamp),
      firstRow_(firstRow),
      rows_(static_cast<std::uint64_t>(std::max<std::int64_t>(rows, 0))),
      words_(rows_ * stamp.wordsPerRow, 0) {}

void DotBatch::StampWindow::markMoved(std::int64_t left, std::int64_t top, std::int64_t step,
                                      std::span<const std::int32_t> moves) {
    const Stamp& stamp = stamp_;
    std::uint64_t* const words = words_.data();
    for (std::size_t k = 0; k < moves.size() / 2; ++k) {
        const auto column = static_cast<std::uint64_t>(left + step * static_cast<std::int64_t>(k) +
                                                       moves[2 * k] + stamp.w);
        const std::int64_t row = top + moves[2 * k + 1] + stamp.h;
        if (column >= stamp.columns || static_cast<std::uint64_t>(row) >= stamp.rows) {
            continue;
        }
        const std::uint64_t bit = std::uint64_t{1} << (column % 64);
        const auto local = static_cast<std::uint64_t>(row - firstRow_);
        if (local < rows_) {
            words[local * stamp.wordsPerRow + column / 64] |= bit;
            continue;
        }
        const auto r = static_cast<std::uint64_t>(row);
        orWord<true>(stamp.corners[r * stamp.wordsPerRow + column / 64], bit);
        markRowHeld<true>(stamp.rowMarked[r]);
    }
}

void DotBatch::StampWindow::flush() const {
    const std::size_t n = stamp_.wordsPerRow;
    if (n == 0) {
        return;  // a stamp that drops every dot
    }
    for (std::uint64_t local = 0; local < rows_; ++local) {
        const std::uint64_t* line = words_.data() + local * n;
        if (std::none_of(line, line + n, [](std::uint64_t v) { return v != 0; })) {
            continue;
        }
        const auto row = static_cast<std::uint64_t>(firstRow_) + local;
        std::uint64_t* target = stamp_.corners + row * n;
        for (std::size_t j = 0; j < n; ++j) {
            if (line[j] != 0) {
                orWord<true>(target[j], line[j]);
            }
        }
        markRowHeld<true>(stamp_.rowMarked[row]);
    }
}

// With step 1 the picks are gathered eight at a time into a byte of bits (each pick 0 or 1, so
// one multiplication gathers them) and or'd into the row.
template <bool kShared>
void DotBatch::Stamp::markRowWhereAs(std::int64_t left, std::int64_t top, std::int64_t step,
                                     std::span<const std::uint8_t> pick,
                                     std::uint8_t wanted) const {
    const auto c = cut<kShared>(left, top, step, static_cast<std::int64_t>(pick.size()));
    if (!c) {
        return;
    }
    const std::uint8_t* const picks = pick.data() + c->skipped;
    const std::uint64_t flip = wanted != 0 ? 0 : 0x0101010101010101ULL;
    std::int64_t k = 0;
    for (; step == 1 && k + 8 <= c->kept; k += 8) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, picks + k, sizeof eight);
        orByte<kShared>(c->line, c->start + k, ((eight ^ flip) * 0x0102040810204080ULL) >> 56U);
    }
    for (; k < c->kept; ++k) {
        if (picks[k] == wanted) {
            setBit<kShared>(c->line, c->start + k * step);
        }
    }
}

void DotBatch::Stamp::markRowWhere(std::int64_t left, std::int64_t top, std::int64_t step,
                                   std::span<const std::uint8_t> pick, std::uint8_t wanted) const {
    markRowWhereAs<false>(left, top, step, pick, wanted);
}

void DotBatch::Stamp::markRowWhereShared(std::int64_t left, std::int64_t top, std::int64_t step,
                                         std::span<const std::uint8_t> pick,
                                         std::uint8_t wanted) const {
    markRowWhereAs<true>(left, top, step, pick, wanted);
}

DotBatch::Stamp DotBatch::stampFor(std::int64_t w, std::int64_t h, Colour c) {
    SizeSlot* const slot = bitmaps_ && c == colour_ ? heldSlot(w, h) : nullptr;
    return slot == nullptr ? Stamp{} : stampOf(*slot);
}

int DotBatch::slotFor(Rect box, EllipseShapeCache& shapes) {
    const std::int64_t w = box.width();
    const std::int64_t h = box.height();
    if (const SizeSlot* held = heldSlot(w, h)) {
        return static_cast<int>(held - slots_.data());
    }
    if (slotsUsed_ == kMaxSizes) {
        return -1;
    }
    SizeSlot& slot = slots_[slotsUsed_];
    const EllipseShape& shape = shapes.shape(w, h);
    slot.w = w;
    slot.h = h;
    slot.rows.clear();
    for (std::int64_t y = 0; y < h; ++y) {
        slot.rows.push_back(shape.row(y));
    }
    if (bitmaps_) {
        prepareBitmap(slot);
    }
    return static_cast<int>(slotsUsed_++);
}

void DotBatch::startBitmaps() {
    bitmaps_ = true;
    for (std::size_t i = 0; i < slotsUsed_; ++i) {
        prepareBitmap(slots_[i]);
    }
    for (std::size_t i = 0; i < count_; ++i) {
        stampOf(slots_[direct_[i].slot]).mark(direct_[i].left, direct_[i].top);
    }
}

// Sizes the slot's corner bitmap for the picture. Its bits are kept clear between batches, so
// only a new size costs a fill.
void DotBatch::prepareBitmap(SizeSlot& slot) const {
    slot.wordsPerRow = wordsFor(width_ + slot.w);
    slot.cornerColumns = static_cast<std::uint64_t>(width_ + slot.w);
    slot.cornerRows = static_cast<std::uint64_t>(height_ + slot.h);
    const auto rows = static_cast<std::size_t>(slot.cornerRows);
    const std::size_t words = rows * slot.wordsPerRow;
    if (slot.corners.size() != words || slot.rowMarked.size() != rows) {
        slot.corners.assign(words, 0);
        slot.rowMarked.assign(rows, Mark::clear);
    }
}

// Lists the slot's marked corner rows that hold a bit, and takes their marks off.
void DotBatch::listMarkedRows(SizeSlot& slot) {
    usedRows_.clear();
    for (std::size_t r = 0; r < slot.cornerRows; ++r) {
        if (slot.rowMarked[r] == Mark::clear) {
            continue;
        }
        slot.rowMarked[r] = Mark::clear;
        const std::uint64_t* words = &slot.corners[r * slot.wordsPerRow];
        if (std::any_of(words, words + slot.wordsPerRow, [](std::uint64_t v) { return v != 0; })) {
            usedRows_.push_back(static_cast<std::int64_t>(r));
        }
    }
}

// Clears the bits and marks of every marked corner row of the slot.
void DotBatch::clearMarkedRows(SizeSlot& slot) {
    for (std::size_t r = 0; r < slot.rowMarked.size(); ++r) {
        if (slot.rowMarked[r] != Mark::clear) {
            slot.rowMarked[r] = Mark::clear;
            std::fill_n(&slot.corners[r * slot.wordsPerRow], slot.wordsPerRow, 0);
        }
    }
}

void DotBatch::writeInto(Picture& picture, std::optional<Colour> background) {
    if (count_ == 0) {
        return;
    }
    if (bitmaps_) {
        buildCoverage();
        writeCoverage(picture, background);
    } else {
        if (background) {
            streamFill(picture, *background);
        }
        paintCorners(picture);
    }
    reset();
}

// A few dots are not worth painting one by one here: every write goes through the coverage.
void DotBatch::writeInto(BitPicture& bits, std::optional<Colour> background) {
    if (count_ == 0) {
        return;
    }
    if (!bitmaps_) {
        startBitmaps();
    }
    buildCoverage();
    const std::size_t words = wordsFor(width_);
    forEachBand(height_, kCoverageRowsPerBand, [&](std::int64_t begin, std::int64_t end) {
        for (auto y = static_cast<std::size_t>(begin); y < static_cast<std::size_t>(end); ++y) {
            if (background || coverageUsed_[y] != 0) {
                detail::coverBitRow(bits.row(static_cast<std::int32_t>(y)), width_,
                                    &coverage_[y * words], colour_, background);
            }
        }
    });
    reset();
}

// The coverage bitmap of every gathered dot and rectangle, from the slots' corners.
void DotBatch::buildCoverage() {
    const std::size_t words = wordsFor(width_);
    coverage_.assign(static_cast<std::size_t>(height_) * words, 0);
    coverageUsed_.assign(static_cast<std::size_t>(height_), 0);
    for (std::size_t i = 0; i < slotsUsed_; ++i) {
        spreadCorners(slots_[i]);
    }
    coverRects();
}

void DotBatch::discard() {
    if (bitmaps_) {
        for (std::size_t i = 0; i < slotsUsed_; ++i) {
            clearMarkedRows(slots_[i]);
        }
    }
    reset();
}

void DotBatch::reset() {
    lastSlot_ = nullptr;
    rects_.clear();
    count_ = 0;
    slotsUsed_ = 0;
    bitmaps_ = false;
}

void DotBatch::paintCorners(Picture& picture) const {
    for (std::size_t i = 0; i < count_; ++i) {
        const Corner& corner = direct_[i];
        const SizeSlot& slot = slots_[corner.slot];
        const std::int64_t from = std::max<std::int64_t>(corner.top, 0);
        const std::int64_t to = std::min<std::int64_t>(corner.top + slot.h, picture.height());
        for (std::int64_t y = from; y < to; ++y) {
            const EllipseRow& r = slot.rows[static_cast<std::size_t>(y - corner.top)];
            fillRun(picture.row(static_cast<std::int32_t>(y)), corner.left + r.begin,
                    corner.left + r.end, colour_);
        }
    }
}

// ORs into the coverage bitmap every pixel that some box of this size covers. Each marked
// corner row is smeared over the shape's row widths in increasing order, each width grown
// from the one before (a run of D bits or'd with itself moved by up to D bits is a run of up
// to 2D), and after each width shifted onto the picture rows whose shape row has it. Bands of
// coverage rows are spread on every core, each from the corner rows that reach it, so a corner
// row near a band's edge is smeared once for each band it reaches.
void DotBatch::spreadCorners(SizeSlot& slot) {
    listMarkedRows(slot);
    byWidth_.clear();
    for (std::int64_t r = 0; r < slot.h; ++r) {
        const EllipseRow& e = slot.rows[static_cast<std::size_t>(r)];
        if (e.end > e.begin) {
            byWidth_.push_back({e.end - e.begin, r, slot.w - e.begin});
        }
    }
    std::sort(byWidth_.begin(), byWidth_.end(),
              [](const WidthRow& a, const WidthRow& b) { return a.width < b.width; });
    forEachBand(height_, kCoverageRowsPerBand,
                [&](std::int64_t begin, std::int64_t end) { spreadBand(slot, begin, end); });
    const std::size_t n = slot.wordsPerRow;
    for (const std::int64_t cornerRow : usedRows_) {
        std::fill_n(&slot.corners[static_cast<std::size_t>(cornerRow) * n], n, 0);
    }
}

// spreadCorners for coverage rows [begin, end): corner row c reaches rows c - h to c - 1.
void DotBatch::spreadBand(const SizeSlot& slot, std::int64_t begin, std::int64_t end) {
    const std::size_t n = slot.wordsPerRow;
    const std::size_t coverageWords = wordsFor(width_);
    std::vector<std::uint64_t> spread(n);
    const auto first = std::upper_bound(usedRows_.begin(), usedRows_.end(), begin);
    const auto last = std::lower_bound(first, usedRows_.end(), end + slot.h);
    for (auto c = first; c != last; ++c) {
        const std::int64_t cornerRow = *c;
        const std::uint64_t* corners = &slot.corners[static_cast<std::size_t>(cornerRow) * n];
        std::copy(corners, corners + n, spread.begin());
        std::int64_t width = 1;
        for (const WidthRow& row : byWidth_) {
            while (width < row.width) {
                const std::int64_t step = std::min(row.width - width, width);
                orShiftedUp(spread.data(), spread.data(), n, step);
                width += step;
            }
            const std::int64_t y = cornerRow - slot.h + row.shapeRow;
            if (y < begin || y >= end) {
                continue;
            }
            const auto yi = static_cast<std::size_t>(y);
            orShiftedDown(&coverage_[yi * coverageWords], coverageWords, spread.data(), n,
                          row.shift);
            coverageUsed_[yi] = 1;
        }
    }
}

// ORs every gathered rectangle (already clipped) into the coverage bitmap, a word at a time.
// Bands of coverage rows are covered on every core, each from the rectangles that reach it.
void DotBatch::coverRects() {
    const std::size_t words = wordsFor(width_);
    forEachBand(height_, kCoverageRowsPerBand, [&](std::int64_t begin, std::int64_t end) {
        for (const Rect& r : rects_) {
            const std::int64_t from = std::max<std::int64_t>(r.top, begin);
            const std::int64_t to = std::min<std::int64_t>(r.bottom, end);
            for (auto y = static_cast<std::size_t>(from); y < static_cast<std::size_t>(to); ++y) {
                setBits<false>(&coverage_[y * words], r.left, r.right);
                coverageUsed_[y] = 1;
            }
        }
    });
}

// Writes the coverage bitmap's runs in the batch's colour. Over a pending background every row
// is written whole, straight from its bits; otherwise only the covered runs are.
void DotBatch::writeCoverage(Picture& picture, std::optional<Colour> background) {
    const std::size_t words = wordsFor(width_);
    if (background) {
        const detail::BitRowWriter write = detail::bitRowWriters().chosen;
        for (std::int32_t y = 0; y < height_; ++y) {
            write(picture.row(y), &coverage_[static_cast<std::size_t>(y) * words], colour_,
                  *background);
        }
        return;
    }
    for (std::int32_t y = 0; y < height_; ++y) {
        if (coverageUsed_[static_cast<std::size_t>(y)] == 0) {
            continue;
        }
        const std::span<Colour> target = picture.row(y);
        const std::uint64_t* row = &coverage_[static_cast<std::size_t>(y) * words];
        for (std::size_t i = 0; i < words; ++i) {
            std::uint64_t v = row[i];
            const auto base = static_cast<std::int64_t>(i * 64);
            while (v != 0) {
                const int start = std::countr_zero(v);
                const int length = std::countr_one(v >> start);
                fillRun(target, base + start, base + start + length, colour_);
                v = length + start >= 64 ? 0 : v & (kAllOnes << (start + length));
            }
        }
    }
}

}  // namespace halvo
