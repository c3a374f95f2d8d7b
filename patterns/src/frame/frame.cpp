#include "halvo/patterns/frame.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "cpu/cpu_level.h"
#include "halvo/patterns/bilevel_conversion.h"
#include "halvo/patterns/parallel_bands.h"
#include "halvo/patterns/raster.h"
#include "raster/bit_rows.h"
#include "raster/dot_batch.h"
#include "raster/layered_shapes.h"

namespace halvo {

struct Frame::Gathered {
    DotBatch dots;
    LayeredShapes layered;
    EllipseShapeCache shapes;
};

namespace {

// The part region (inside bits) of bits as a 32-bit picture.
Picture pictureOfPart(const BitPicture& bits, Rect region) {
    if (region == Rect{0, 0, bits.width(), bits.height()}) {
        return pictureOf(bits);
    }
    Picture part(static_cast<std::int32_t>(region.width()),
                 static_cast<std::int32_t>(region.height()));
    for (std::int32_t y = 0; y < part.height(); ++y) {
        const std::span<const std::uint8_t> from = bits.row(region.top + y);
        const std::span<Colour> row = part.row(y);
        for (std::int32_t x = 0; x < part.width();) {
            const std::int32_t column = region.left + x;
            const std::uint8_t byte = from[static_cast<std::size_t>(column / 8)];
            // A whole white byte leaves eight white pixels as they are.
            if (column % 8 == 0 && byte == 0 && x + 8 <= part.width()) {
                x += 8;
                continue;
            }
            if (((byte >> (7 - column % 8)) & 1U) != 0) {
                row[static_cast<std::size_t>(x)] = kBlack;
            }
            ++x;
        }
    }
    return part;
}

// Writes part into bits with its top-left corner at (left, top); part lies inside bits.
void writePart(BitPicture& bits, const BitPicture& part, std::int32_t left, std::int32_t top) {
    for (std::int32_t y = 0; y < part.height(); ++y) {
        for (std::int32_t x = 0; x < part.width(); ++x) {
            bits.setBlack(left + x, top + y, part.black(x, y));
        }
    }
}

// r moved by (-dx, -dy).
Rect movedBack(Rect r, std::int32_t dx, std::int32_t dy) {
    return {r.left - dx, r.top - dy, r.right - dx, r.bottom - dy};
}

// Rows of dots a worker marks in one go: enough that neighbouring bands seldom mark the same
// corner rows at the same moment.
constexpr std::int64_t kRowsPerBand = 64;
// Moved rows: a band spans about kWindowRows picture rows (more on a narrow picture, as many as
// hold kWindowPixels), and its own window of corner rows reaches kWindowMargin rows past them
// on either side, as far as dots are moved.
constexpr std::int64_t kWindowRows = 128;
constexpr std::int64_t kWindowPixels = kWindowRows * 4096;
constexpr std::int64_t kWindowMargin = 64;
// The largest 32-bit picture a frame keeps while its picture is held at one bit (Frame2's
// 1600 x 1600 fits): widening into it skips allocating and clearing the pixels each time.
constexpr std::int64_t kMaxSparePixels = std::int64_t{4096} * 4096;

// A stamp for the row's boxes: the batch's, or one that drops them when they are empty and the
// picture exists; nullopt while they must be drawn one by one. solid is the colour of brush and
// pen when they are the same.
std::optional<DotBatch::Stamp> rowStamp(DotBatch& dots, const BoxRow& row, bool hasPicture,
                                        std::optional<Colour> solid) {
    if ((row.w == 0 || row.h == 0) && hasPicture) {
        return DotBatch::Stamp::dropping(row.w, row.h);
    }
    const DotBatch::Stamp stamp = solid ? dots.stampFor(row.w, row.h, *solid) : DotBatch::Stamp{};
    if (!stamp.fits(row.w, row.h)) {
        return std::nullopt;
    }
    return stamp;
}

// rowStamp for the boxes of the row that picks chooses (pick == wanted), or a stamp that marks
// nothing when it chooses none.
std::optional<DotBatch::Stamp> pickedStamp(DotBatch& dots, const BoxRow& row, bool hasPicture,
                                           std::optional<Colour> solid,
                                           std::span<const std::uint8_t> picks,
                                           std::uint8_t wanted) {
    if (std::find(picks.begin(), picks.end(), wanted) == picks.end()) {
        return DotBatch::Stamp::dropping(row.w, row.h);
    }
    return rowStamp(dots, row, hasPicture, solid);
}

// An all-white one-bit picture of width x height, or null when one cannot be made (too large
// for a one-bit picture): the frame then keeps its picture at 32 bits.
std::shared_ptr<BitPicture> whiteBits(std::int32_t width, std::int32_t height) {
    Outcome<BitPicture> blank = BitPicture::blank(width, height);
    if (!blank) {
        return nullptr;
    }
    return std::make_shared<BitPicture>(std::move(blank).value());
}

// A revision no frame has had before.
std::uint64_t nextRevision() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// What shared points to, copied first while anything else shares it. A holder on another
// thread lets go with a release; the fence makes its reads happen before this one's writes.
template <class T>
T& owned(std::shared_ptr<T>& shared) {
    if (shared.use_count() > 1) {
        shared = std::make_shared<T>(*shared);
    } else {
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *shared;
}

}  // namespace

FrameSnapshot FrameSnapshot::of(BitPicture bits) {
    FrameSnapshot snapshot;
    snapshot.bits_ = std::make_shared<BitPicture>(std::move(bits));
    snapshot.revision_ = nextRevision();
    return snapshot;
}

Frame::Frame(std::int32_t controlWidth, std::int32_t controlHeight)
    : controlWidth_(controlWidth),
      controlHeight_(controlHeight),
      gathered_(std::make_unique<Gathered>()),
      revision_(nextRevision()) {
    // A HALVO_CPU the processor cannot honour is refused before anything is drawn.
    detail::activeCpuLevel();
}

Frame::~Frame() = default;

void Frame::changed() {
    revision_ = nextRevision();
}

void Frame::Ellipse(Rect box) {
    changed();
    if (brush_ == pen_ && gathered_->dots.addLikeLast(box, brush_)) {
        return;
    }
    const bool drawsNothing = box.left == box.right || box.top == box.bottom;
    if (!drawsNothing || !hasPicture()) {
        addEllipse(box);
    }
}

// A fill of the whole picture hides everything drawn before it, so it is only remembered and
// written together with whatever comes next; other fills join the gathered shapes.
void Frame::FillRect(Rect r) {
    changed();
    const Rect bounds = created();
    if (clipToPicture(r, bounds.right, bounds.bottom) == bounds) {
        gathered_->dots.discard();
        gathered_->layered.discard();
        background_ = brush_;
        if (picture_ && detail::isBlackOrWhite(brush_)) {
            if (auto bits = whiteBits(bounds.right, bounds.bottom)) {
                dropPicture();
                bits_ = std::move(bits);
            }
        }
        return;
    }
    if (!gathered_->layered.empty()) {
        writeGathered();
    }
    if (!gathered_->dots.addRect(r, brush_, bounds.right, bounds.bottom)) {
        writeGathered();
        gathered_->dots.addRect(r, brush_, bounds.right, bounds.bottom);
    }
}

void Frame::addEllipse(Rect box) {
    const Rect b = normalized(box);
    const Rect bounds = created();
    if (b.isEmpty()) {
        return;
    }
    // While ellipses are layered, the following ones join them too: going back and forth
    // between the two batches would write the picture once per change.
    const bool solid =
        brush_ == pen_ && b.width() <= DotBatch::kMaxSide && b.height() <= DotBatch::kMaxSide;
    if (!solid || !gathered_->layered.empty()) {
        if (!gathered_->dots.empty()) {
            writeGathered();
        }
        gathered_->layered.add(b, brush_, pen_);
        if (gathered_->layered.full()) {
            writeGathered();
        }
        return;
    }
    if (!gathered_->layered.empty()) {
        writeGathered();
    }
    if (!gathered_->dots.add(b, brush_, bounds.right, bounds.bottom, gathered_->shapes)) {
        writeGathered();
        gathered_->dots.add(b, brush_, bounds.right, bounds.bottom, gathered_->shapes);
    }
}

// Writes whatever is gathered over the pending background, if any; at most one of the two
// batches holds anything at a time. A colour other than black and white widens the picture
// first. With nothing gathered the picture is left as it is, and unshared with nothing.
void Frame::writeGathered() const {
    if (gathered_->dots.empty() && gathered_->layered.empty() && !background_) {
        return;
    }
    if (bits_ && !gatheredBlackAndWhite()) {
        widen();
    }
    if (bits_) {
        BitPicture& bits = ownBits();
        if (!gathered_->dots.empty()) {
            gathered_->dots.writeInto(bits, background_);
        } else if (!gathered_->layered.empty()) {
            gathered_->layered.writeInto(bits, background_);
        } else {
            detail::fillBits(bits, *background_ == kBlack);
        }
    } else if (picture_) {
        Picture& picture = ownPicture();
        if (!gathered_->dots.empty()) {
            gathered_->dots.writeInto(picture, background_);
        } else if (!gathered_->layered.empty()) {
            gathered_->layered.writeInto(picture, background_);
        } else {
            streamFill(picture, *background_);
        }
    }
    background_.reset();
}

bool Frame::gatheredBlackAndWhite() const {
    const auto& dots = gathered_->dots;
    return (!background_ || detail::isBlackOrWhite(*background_)) &&
           (dots.empty() || detail::isBlackOrWhite(dots.colour())) &&
           gathered_->layered.blackAndWhite();
}

void Frame::widen() const {
    if (!bits_) {
        return;
    }
    if (spare_ && spare_->width() == bits_->width() && spare_->height() == bits_->height()) {
        detail::widenInto(*bits_, *spare_);
        picture_ = std::make_shared<Picture>(std::move(*spare_));
        spare_.reset();
    } else {
        picture_ = std::make_shared<Picture>(pictureOf(*bits_));
    }
    bits_.reset();
}

void Frame::keepAsSpare(Picture&& p) const {
    const std::int64_t pixels = std::int64_t{p.width()} * p.height();
    if (pixels <= kMaxSparePixels) {
        spare_ = std::move(p);
    } else {
        spare_.reset();
    }
}

void Frame::dropPicture() const {
    if (picture_ && picture_.use_count() == 1) {
        keepAsSpare(std::move(owned(picture_)));
    }
    picture_.reset();
}

Picture& Frame::ownPicture() const {
    return owned(picture_);
}

BitPicture& Frame::ownBits() const {
    return owned(bits_);
}

void Frame::ellipseRow(const BoxRow& row, std::int32_t count) {
    changed();
    if (row.step < 1) {
        Canvas::ellipseRow(row, count);
        return;
    }
    for (std::int32_t k = 0; k < count; ++k) {
        if (const auto stamp = rowStamp(gathered_->dots, row, hasPicture(), solidColour())) {
            stamp->markRow(std::int64_t{row.left} + std::int64_t{row.step} * k, row.top, row.step,
                           count - k);
            return;
        }
        Ellipse(row.box(k));
    }
}

// A row whose moves are all 0 is a plain row.
void Frame::ellipseRowMoved(const BoxRow& row, std::span<const std::int32_t> moves) {
    changed();
    const auto count = moves.size() / 2;
    if (std::all_of(moves.begin(), moves.end(), [](std::int32_t m) { return m == 0; })) {
        ellipseRow(row, static_cast<std::int32_t>(count));
        return;
    }
    for (std::size_t k = 0; k < count; ++k) {
        const auto i = static_cast<std::int32_t>(k);
        if (const auto stamp = rowStamp(gathered_->dots, row, hasPicture(), solidColour())) {
            stamp->markMoved(std::int64_t{row.left} + std::int64_t{row.step} * i, row.top, row.step,
                             moves.subspan(2 * k));
            return;
        }
        Ellipse(row.box(i, moves[2 * k], moves[2 * k + 1]));
    }
}

void Frame::ellipseRowsMoved(const BoxRow& first, std::int32_t rowStep, std::int32_t rows,
                             std::int32_t count, const RowMoves& movesOf) {
    changed();
    const auto rowAt = [&](std::int32_t i) { return movedDown(first, rowStep * i); };
    const auto perRow = 2 * static_cast<std::size_t>(std::max(count, 0));
    std::vector<std::int32_t> moves(perRow);
    std::int32_t i = 0;
    std::optional<DotBatch::Stamp> stamp;
    for (; i < rows; ++i) {
        if (first.step >= 1 &&
            (stamp = rowStamp(gathered_->dots, rowAt(i), hasPicture(), solidColour()))) {
            break;
        }
        movesOf(i, moves);
        ellipseRowMoved(rowAt(i), moves);
    }
    if (!stamp) {
        return;
    }
    // Each band marks into its own window of the corner rows its dots reach unless moved far.
    const std::int64_t windowRows =
        std::max(kWindowRows, kWindowPixels / std::max<std::int64_t>(width(), 1));
    const std::int64_t bandRows = std::max<std::int64_t>(1, windowRows / std::max(rowStep, 1));
    forEachBand(rows - i, bandRows, [&](std::int64_t begin, std::int64_t end) {
        std::vector<std::int32_t> band(perRow);
        const std::int64_t top = rowAt(static_cast<std::int32_t>(i + begin)).top;
        const std::int64_t bottom = rowAt(static_cast<std::int32_t>(i + end - 1)).top;
        DotBatch::StampWindow window(*stamp, top + stamp->h - kWindowMargin,
                                     bottom - top + 1 + 2 * kWindowMargin);
        for (auto k = begin; k < end; ++k) {
            const auto r = static_cast<std::int32_t>(i + k);
            movesOf(r, band);
            window.markMoved(first.left, rowAt(r).top, first.step, band);
        }
        window.flush();
    });
}

void Frame::ellipseRowPairs(const BoxRow& plain, const BoxRow& first, const BoxRow& second,
                            std::int32_t rowStep, std::int32_t pairs, std::int32_t count,
                            const RowPicks& picksOf) {
    changed();
    const auto stampAt = [&](const BoxRow& row, std::int32_t i) {
        return rowStamp(gathered_->dots, movedDown(row, rowStep * i), hasPicture(), solidColour());
    };
    std::vector<std::uint8_t> picks(static_cast<std::size_t>(std::max(count, 0)));
    std::int32_t i = 0;
    for (; i < pairs; ++i) {
        if (plain.step >= 1 && first.step == plain.step && second.step == plain.step &&
            stampAt(plain, i) && stampAt(first, i) && stampAt(second, i)) {
            break;
        }
        const std::int32_t down = rowStep * i;
        ellipseRow(movedDown(plain, down), count);
        picksOf(i, picks);
        ellipseRowOfTwo(movedDown(first, down), movedDown(second, down), picks);
    }
    if (i == pairs) {
        return;
    }
    const DotBatch::Stamp plainStamp = *stampAt(plain, i);
    const DotBatch::Stamp firstStamp = *stampAt(first, i);
    const DotBatch::Stamp secondStamp = *stampAt(second, i);
    forEachBand(pairs - i, kRowsPerBand, [&](std::int64_t begin, std::int64_t end) {
        std::vector<std::uint8_t> band(picks.size());
        for (auto k = begin; k < end; ++k) {
            const auto pair = static_cast<std::int32_t>(i + k);
            const std::int32_t down = rowStep * pair;
            plainStamp.markRowShared(plain.left, plain.top + down, plain.step, count);
            picksOf(pair, band);
            firstStamp.markRowWhereShared(first.left, first.top + down, first.step, band, 0);
            secondStamp.markRowWhereShared(second.left, second.top + down, second.step, band, 1);
        }
    });
}

// Once both sizes have stamps, the two rows are marked one after the other: solid dots of one
// colour give the same picture in any order.
void Frame::ellipseRowOfTwo(const BoxRow& first, const BoxRow& second,
                            std::span<const std::uint8_t> pickSecond) {
    changed();
    if (first.step < 1 || second.step != first.step) {
        Canvas::ellipseRowOfTwo(first, second, pickSecond);
        return;
    }
    for (std::size_t k = 0; k < pickSecond.size(); ++k) {
        const auto i = static_cast<std::int32_t>(k);
        const auto picks = pickSecond.subspan(k);
        const auto a = pickedStamp(gathered_->dots, first, hasPicture(), solidColour(), picks, 0);
        const auto b = pickedStamp(gathered_->dots, second, hasPicture(), solidColour(), picks, 1);
        if (a && b) {
            const std::int64_t shift = std::int64_t{first.step} * i;
            a->markRowWhere(first.left + shift, first.top, first.step, picks, 0);
            b->markRowWhere(second.left + shift, second.top, first.step, picks, 1);
            return;
        }
        Ellipse(pickSecond[k] != 0 ? second.box(i) : first.box(i));
    }
}

Rect Frame::ClipRect() {
    return created();
}

template <class Source>
bool Frame::copyIntoBits(Rect to, const Source& source, Rect from) {
    const Rect clip = clipToPicture(to, bits_->width(), bits_->height());
    if (clip.isEmpty() || from.isEmpty()) {
        return true;
    }
    Picture into = pictureOfPart(*bits_, clip);
    scaleCopy(into, movedBack(to, clip.left, clip.top), source, from);
    const std::optional<BitPicture> narrowed = bilevelOf(into);
    if (!narrowed) {
        return false;
    }
    writePart(ownBits(), *narrowed, clip.left, clip.top);
    return true;
}

void Frame::CopyRect(Rect to, Frame& source, Rect from) {
    changed();
    created();
    source.created();
    writeGathered();
    source.writeGathered();
    if (source.bits_ && &source != this) {
        // A one-bit source is read as bits, never widened.
        if (bits_ && copyIntoBits(to, *source.bits_, from)) {
            return;
        }
        scaleCopy(picture(), to, *source.bits_, from);
        return;
    }
    std::optional<Picture> part;
    const Picture& read = source.readablePart(from, part);
    if (bits_ && copyIntoBits(to, read, from)) {
        return;
    }
    Picture& target = picture();
    if (&read == &target) {
        const Picture copy = target;
        scaleCopy(target, to, copy, from);
        return;
    }
    scaleCopy(target, to, read, from);
}

const Picture& Frame::readablePart(Rect& from, std::optional<Picture>& part) const {
    if (!bits_) {
        return *picture_;
    }
    const Rect inside = clipToPicture(from, bits_->width(), bits_->height());
    part = inside.isEmpty() ? Picture(1, 1) : pictureOfPart(*bits_, inside);
    from = movedBack(from, inside.left, inside.top);
    return *part;
}

BitPicture* Frame::bitsForWriting() {
    created();
    writeGathered();
    if (!bits_) {
        return nullptr;
    }
    changed();
    return &ownBits();
}

Rect Frame::created() {
    if (picture_) {
        return {0, 0, picture_->width(), picture_->height()};
    }
    if (!bits_) {
        changed();
        bits_ = whiteBits(controlWidth_, controlHeight_);
        if (!bits_) {
            picture_ = std::make_shared<Picture>(controlWidth_, controlHeight_, kWhite);
            return {0, 0, controlWidth_, controlHeight_};
        }
    }
    return {0, 0, bits_->width(), bits_->height()};
}

Picture& Frame::picture() {
    created();
    writeGathered();
    widen();
    changed();
    return ownPicture();
}

const Picture* Frame::pictureIfAny() const {
    writeGathered();
    widen();
    return picture_ ? &*picture_ : nullptr;
}

const BitPicture* Frame::bitsIfBilevel() const {
    writeGathered();
    return bits_ ? &*bits_ : nullptr;
}

void Frame::replacePicture(Picture p) {
    changed();
    gathered_->dots.discard();
    gathered_->layered.discard();
    background_.reset();
    if (auto bits = bilevelOf(p)) {
        picture_.reset();
        bits_ = std::make_shared<BitPicture>(std::move(*bits));
        return;
    }
    bits_.reset();
    picture_ = std::make_shared<Picture>(std::move(p));
}

void Frame::replacePicture(BitPicture bits) {
    changed();
    gathered_->dots.discard();
    gathered_->layered.discard();
    background_.reset();
    picture_.reset();
    bits_ = std::make_shared<BitPicture>(std::move(bits));
}

FrameSnapshot Frame::snapshot() const {
    writeGathered();
    FrameSnapshot snapshot;
    snapshot.bits_ = bits_;
    snapshot.picture_ = picture_;
    snapshot.revision_ = revision_;
    return snapshot;
}

void Frame::restore(const FrameSnapshot& snapshot) {
    gathered_->dots.discard();
    gathered_->layered.discard();
    background_.reset();
    bits_ = snapshot.bits_;
    picture_ = snapshot.picture_;
    revision_ = snapshot.revision_;
}

}  // namespace halvo
