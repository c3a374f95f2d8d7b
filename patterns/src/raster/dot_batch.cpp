#include "dot_batch.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <new>

#include "bit_rows.h"
#include "halvo/patterns/parallel_bands.h"
#include "streamed_rows.h"

namespace halvo {
namespace {

constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
// Coverage rows one worker spreads or writes in one go, or more of them on narrow pictures: as
// many as make kCoverageWordsPerBand words.
constexpr std::int64_t kCoverageRowsPerBand = 128;
constexpr std::int64_t kCoverageWordsPerBand = kCoverageRowsPerBand * 64;
// A group of packed corner rows that share a mark spans at least this many bits.
constexpr std::uint64_t kMarkedBits = 512;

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

// Fills the runs of set bits of a coverage row (words words) in colour.
void writeRuns(std::span<Colour> target, const std::uint64_t* row, std::size_t words,
               Colour colour) {
    for (std::size_t i = 0; i < words; ++i) {
        std::uint64_t v = row[i];
        const auto base = static_cast<std::int64_t>(i * 64);
        while (v != 0) {
            const int start = std::countr_zero(v);
            const int length = std::countr_one(v >> start);
            fillRun(target, base + start, base + start + length, colour);
            v = length + start >= 64 ? 0 : v & (kAllOnes << (start + length));
        }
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
    markRowHeld<kShared>(rowMarked[row >> markShift]);
    return RowCut{corners, static_cast<std::int64_t>(row * rowBits) + first + skipped * step,
                  skipped, kept};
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
    : stamp_(stamp) {
    const auto from = static_cast<std::uint64_t>(std::max<std::int64_t>(firstRow, 0));
    const auto to = static_cast<std::uint64_t>(
        std::clamp<std::int64_t>(firstRow + rows, 0, static_cast<std::int64_t>(stamp.rows)));
    if (from >= to || stamp.rowBits == 0) {
        return;  // no corner row of the picture, or a stamp that drops every dot
    }
    firstWord_ = from * stamp.rowBits / 64;
    words_.assign((to * stamp.rowBits - 1) / 64 - firstWord_ + 1, 0);
}

void DotBatch::StampWindow::markMoved(std::int64_t left, std::int64_t top, std::int64_t step,
                                      std::span<const std::int32_t> moves) {
    const Stamp& stamp = stamp_;
    std::uint64_t* const words = words_.data();
    const std::uint64_t held = words_.size();
    for (std::size_t k = 0; k < moves.size() / 2; ++k) {
        const auto column = static_cast<std::uint64_t>(left + step * static_cast<std::int64_t>(k) +
                                                       moves[2 * k] + stamp.w);
        const auto row = static_cast<std::uint64_t>(top + moves[2 * k + 1] + stamp.h);
        if (column >= stamp.columns || row >= stamp.rows) {
            continue;
        }
        const std::uint64_t at = row * stamp.rowBits + column;
        const std::uint64_t bit = std::uint64_t{1} << (at % 64);
        const std::uint64_t local = at / 64 - firstWord_;
        if (local < held) {
            words[local] |= bit;
            continue;
        }
        orWord<true>(stamp.corners[at / 64], bit);
        markRowHeld<true>(stamp.rowMarked[row >> stamp.markShift]);
    }
}

// Each word marks the groups of the rows its first and last bits lie in, and those between.
void DotBatch::StampWindow::flush() const {
    for (std::size_t local = 0; local < words_.size(); ++local) {
        const std::uint64_t v = words_[local];
        if (v == 0) {
            continue;
        }
        const std::uint64_t word = firstWord_ + local;
        orWord<true>(stamp_.corners[word], v);
        const std::uint64_t firstRow =
            (word * 64 + static_cast<std::uint64_t>(std::countr_zero(v))) / stamp_.rowBits;
        const std::uint64_t lastRow =
            (word * 64 + 63 - static_cast<std::uint64_t>(std::countl_zero(v))) / stamp_.rowBits;
        for (std::uint64_t group = firstRow >> stamp_.markShift;
             group <= lastRow >> stamp_.markShift; ++group) {
            markRowHeld<true>(stamp_.rowMarked[group]);
        }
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

// Sizes the slot's corner bitmap for the picture, packed when its rows are narrow, with words
// to spare past the last row for reading a whole row from any bit. Its bits are kept clear
// between batches, so only a new size costs new (untouched) pages.
void DotBatch::prepareBitmap(SizeSlot& slot) const {
    slot.cornerColumns = static_cast<std::uint64_t>(width_ + slot.w);
    slot.cornerRows = static_cast<std::uint64_t>(height_ + slot.h);
    slot.wordsPerRow = wordsFor(width_ + slot.w);
    const bool packed = slot.cornerColumns < kPackedColumns;
    slot.rowBits = packed ? slot.cornerColumns : 64 * slot.wordsPerRow;
    slot.markShift = 0;
    while (packed && (slot.rowBits << slot.markShift) < kMarkedBits) {
        ++slot.markShift;
    }
    const std::size_t marks = ((slot.cornerRows - 1) >> slot.markShift) + 1;
    const std::size_t words = (slot.cornerRows * slot.rowBits + 63) / 64 + slot.wordsPerRow + 1;
    if (slot.cornerWords != words || slot.rowMarked.size() != marks) {
        slot.corners.reset();
        slot.corners.reset(static_cast<std::uint64_t*>(std::calloc(words, 8)));  // NOLINT
        if (!slot.corners) {
            slot.cornerWords = 0;
            throw std::bad_alloc();
        }
        slot.cornerWords = words;
        slot.rowMarked.assign(marks, Mark::clear);
    }
}

// Corner row `row` of the slot into out (wordsPerRow words), the bits past its columns clear.
void DotBatch::copyCornerRow(const SizeSlot& slot, std::uint64_t row, std::uint64_t* out) {
    const std::size_t n = slot.wordsPerRow;
    const std::uint64_t start = row * slot.rowBits;
    const std::uint64_t* from = &slot.corners[start / 64];
    const auto shift = static_cast<unsigned>(start % 64);
    if (shift == 0 && slot.rowBits == 64 * n) {
        std::copy(from, from + n, out);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = shift == 0 ? from[i] : (from[i] >> shift) | (from[i + 1] << (64 - shift));
        const std::uint64_t kept = slot.cornerColumns - std::min(slot.cornerColumns, 64 * i);
        if (kept < 64) {
            out[i] &= ~(kAllOnes << kept);
        }
    }
}

// Clears the words holding corner rows [from, to) of the slot. Neighbouring packed rows may
// share a word: only rows that hold no bit, or are cleared as well, may share one.
void DotBatch::clearCornerRows(SizeSlot& slot, std::uint64_t from, std::uint64_t to) {
    const std::uint64_t first = from * slot.rowBits / 64;
    const std::uint64_t last = (to * slot.rowBits - 1) / 64;
    std::fill(slot.corners.get() + first, slot.corners.get() + last + 1, 0);
}

// Lists in usedRows the slot's marked corner rows that hold a bit, and takes their marks off:
// each set bit names its row, and the bits of that row are then passed over.
void DotBatch::listMarkedRows(SizeSlot& slot) {
    slot.usedRows.clear();
    const std::uint64_t rowBits = slot.rowBits;
    for (std::size_t group = 0; group < slot.rowMarked.size(); ++group) {
        if (slot.rowMarked[group] == Mark::clear) {
            continue;
        }
        slot.rowMarked[group] = Mark::clear;
        const std::uint64_t from = group << slot.markShift;
        const std::uint64_t to = std::min(slot.cornerRows, (group + 1) << slot.markShift);
        for (std::uint64_t word = from * rowBits / 64; word <= (to * rowBits - 1) / 64; ++word) {
            std::uint64_t v = slot.corners[word];
            while (v != 0) {
                const std::uint64_t row =
                    (word * 64 + static_cast<std::uint64_t>(std::countr_zero(v))) / rowBits;
                if (row >= to) {
                    break;
                }
                if (row >= from && (slot.usedRows.empty() ||
                                    slot.usedRows.back() != static_cast<std::int64_t>(row))) {
                    slot.usedRows.push_back(static_cast<std::int64_t>(row));
                }
                const std::uint64_t next = (row + 1) * rowBits - word * 64;
                v = next >= 64 ? 0 : v & (kAllOnes << next);
            }
        }
    }
}

// Clears the bits and marks of every marked group of corner rows of the slot.
void DotBatch::clearMarkedRows(SizeSlot& slot) {
    for (std::size_t group = 0; group < slot.rowMarked.size(); ++group) {
        if (slot.rowMarked[group] != Mark::clear) {
            slot.rowMarked[group] = Mark::clear;
            clearCornerRows(slot, group << slot.markShift,
                            std::min(slot.cornerRows, (group + 1) << slot.markShift));
        }
    }
}

void DotBatch::writeInto(Picture& picture, std::optional<Colour> background) {
    if (count_ == 0) {
        return;
    }
    if (!bitmaps_) {
        if (background) {
            streamFill(picture, *background);
        }
        paintCorners(picture);
        reset();
        return;
    }
    // Over a pending background every row is written whole, straight from its bits; otherwise
    // only the covered runs are.
    const detail::BitRowWriter write = detail::bitRowWriters().chosen;
    writeCoverage([&](std::int32_t y, const std::uint64_t* row, bool used) {
        if (background) {
            write(picture.row(y), row, colour_, *background);
        } else if (used) {
            writeRuns(picture.row(y), row, wordsFor(width_), colour_);
        }
    });
}

// A few dots are not worth painting one by one here: every write goes through the coverage.
void DotBatch::writeInto(BitPicture& bits, std::optional<Colour> background) {
    if (count_ == 0) {
        return;
    }
    if (!bitmaps_) {
        startBitmaps();
    }
    writeCoverage([&](std::int32_t y, const std::uint64_t* row, bool used) {
        if (background || used) {
            detail::coverBitRow(bits.row(y), width_, row, colour_, background);
        }
    });
}

// Builds the coverage bitmap of every gathered dot and rectangle, a band of rows at a time on
// every core, and hands writeRow(y, row's coverage, whether anything covers it) each row of
// the band; then clears the corners and empties the batch.
template <class WriteRow>
void DotBatch::writeCoverage(const WriteRow& writeRow) {
    for (std::size_t i = 0; i < slotsUsed_; ++i) {
        prepareSpread(slots_[i]);
    }
    const std::size_t words = wordsFor(width_);
    forEachBand(height_, coverageBandRows(), [&](std::int64_t begin, std::int64_t end) {
        thread_local std::vector<std::uint64_t> coverage;
        thread_local std::vector<std::uint8_t> used;
        coverBand(begin, end, coverage, used);
        for (std::int64_t y = begin; y < end; ++y) {
            const auto local = static_cast<std::size_t>(y - begin);
            writeRow(static_cast<std::int32_t>(y), &coverage[local * words], used[local] != 0);
        }
    });
    for (std::size_t i = 0; i < slotsUsed_; ++i) {
        finishSpread(slots_[i]);
    }
    reset();
}

std::int64_t DotBatch::coverageBandRows() const {
    return std::max(kCoverageRowsPerBand,
                    kCoverageWordsPerBand / static_cast<std::int64_t>(wordsFor(width_)));
}

// The coverage of rows [begin, end) into coverage and used (a flag a row), both resized.
void DotBatch::coverBand(std::int64_t begin, std::int64_t end, std::vector<std::uint64_t>& coverage,
                         std::vector<std::uint8_t>& used) const {
    const auto rows = static_cast<std::size_t>(end - begin);
    coverage.assign(rows * wordsFor(width_), 0);
    used.assign(rows, 0);
    for (std::size_t i = 0; i < slotsUsed_; ++i) {
        spreadBand(slots_[i], begin, end, coverage.data(), used.data());
    }
    coverRects(begin, end, coverage.data(), used.data());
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

// Lists the slot's used corner rows and its shape's rows by width, for spreadBand.
void DotBatch::prepareSpread(SizeSlot& slot) {
    listMarkedRows(slot);
    slot.byWidth.clear();
    for (std::int64_t r = 0; r < slot.h; ++r) {
        const EllipseRow& e = slot.rows[static_cast<std::size_t>(r)];
        if (e.end > e.begin) {
            slot.byWidth.push_back({e.end - e.begin, r, slot.w - e.begin});
        }
    }
    std::sort(slot.byWidth.begin(), slot.byWidth.end(),
              [](const WidthRow& a, const WidthRow& b) { return a.width < b.width; });
}

// Clears the corner rows spread, once every band has read them.
void DotBatch::finishSpread(SizeSlot& slot) {
    for (const std::int64_t cornerRow : slot.usedRows) {
        const auto row = static_cast<std::uint64_t>(cornerRow);
        clearCornerRows(slot, row, row + 1);
    }
}

// ORs into the coverage of rows [begin, end) every pixel that some box of this size covers.
// Each used corner row is smeared over the shape's row widths in increasing order, each width
// grown from the one before (a run of D bits or'd with itself moved by up to D bits is a run of
// up to 2D), and after each width shifted onto the picture rows whose shape row has it. Corner
// row c reaches rows c - h to c - 1, so a corner row near a band's edge is smeared once for each
// band it reaches.
void DotBatch::spreadBand(const SizeSlot& slot, std::int64_t begin, std::int64_t end,
                          std::uint64_t* coverage, std::uint8_t* used) const {
    const std::size_t n = slot.wordsPerRow;
    const std::size_t coverageWords = wordsFor(width_);
    thread_local std::vector<std::uint64_t> spread;
    spread.resize(n);
    const auto first = std::upper_bound(slot.usedRows.begin(), slot.usedRows.end(), begin);
    const auto last = std::lower_bound(first, slot.usedRows.end(), end + slot.h);
    for (auto c = first; c != last; ++c) {
        const std::int64_t cornerRow = *c;
        copyCornerRow(slot, static_cast<std::uint64_t>(cornerRow), spread.data());
        std::int64_t width = 1;
        for (const WidthRow& row : slot.byWidth) {
            while (width < row.width) {
                const std::int64_t step = std::min(row.width - width, width);
                orShiftedUp(spread.data(), spread.data(), n, step);
                width += step;
            }
            const std::int64_t y = cornerRow - slot.h + row.shapeRow;
            if (y < begin || y >= end) {
                continue;
            }
            const auto local = static_cast<std::size_t>(y - begin);
            orShiftedDown(&coverage[local * coverageWords], coverageWords, spread.data(), n,
                          row.shift);
            used[local] = 1;
        }
    }
}

// ORs every gathered rectangle (already clipped) into the coverage of rows [begin, end), a
// word at a time.
void DotBatch::coverRects(std::int64_t begin, std::int64_t end, std::uint64_t* coverage,
                          std::uint8_t* used) const {
    const std::size_t words = wordsFor(width_);
    for (const Rect& r : rects_) {
        const std::int64_t from = std::max<std::int64_t>(r.top, begin);
        const std::int64_t to = std::min<std::int64_t>(r.bottom, end);
        for (std::int64_t y = from; y < to; ++y) {
            const auto local = static_cast<std::size_t>(y - begin);
            setBits<false>(&coverage[local * words], r.left, r.right);
            used[local] = 1;
        }
    }
}

}  // namespace halvo
