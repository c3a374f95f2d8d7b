#include "layered_shapes.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "bit_rows.h"
#include "cpu/cpu_level.h"
#include "halvo/patterns/raster.h"

namespace halvo {
namespace {

// Spare pixels on either side of the row buffer. Beside a single decided span, a short run is
// written as kSlack pixels ending where it ends (or starting where it starts, on the right):
// the extra pixels lie outside every decided column, so a shape further back or the
// background writes them again, or they are never copied out.
constexpr std::int64_t kSlack = 8;

// Where box row r, 0 <= r <= lastRow, lies in the top half that mirrors it.
std::int64_t foldedRow(std::int64_t r, std::int64_t lastRow) {
    return std::min(r, lastRow - r);
}

// Sets [from, to), from < to, of line to c, perhaps also up to kSlack pixels before from.
void fillEndingAt(Colour* line, std::int64_t from, std::int64_t to, Colour c) {
    if (to - from <= kSlack) {
        std::fill_n(line + (to - kSlack), kSlack, c);
    } else {
        std::fill(line + from, line + to, c);
    }
}

// Sets [from, to), from < to, of line to c, perhaps also up to kSlack pixels from to on.
void fillStartingAt(Colour* line, std::int64_t from, std::int64_t to, Colour c) {
    if (to - from <= kSlack) {
        std::fill_n(line + from, kSlack, c);
    } else {
        std::fill(line + from, line + to, c);
    }
}

// How many folded rows past the one asked for the table is filled at a time: rows are filled
// when first needed, so that a shape hidden behind later ones costs nothing, and in runs, so
// that walking an ellipse's edge from row to row stays cheap.
constexpr std::int64_t kFillAhead = 64;

// How many layers ahead, in the order they are written, a row's table entry is fetched.
constexpr std::size_t kFetchAhead = 4;

// Writes c over the columns of [from, to), from < to, that no decided span holds, exactly, then
// merges [from, to) into the sorted, separate decided spans, building the result in merged.
void paintAmongMany(Colour* line, std::vector<ColumnSpan>& decided, std::vector<ColumnSpan>& merged,
                    std::int64_t from, std::int64_t to, Colour c) {
    std::int64_t cursor = from;
    merged.clear();
    bool placed = false;
    for (const ColumnSpan& d : decided) {
        if (d.end < from || d.begin > to) {
            if (!placed && d.begin > to) {
                merged.push_back({from, to});
                placed = true;
            }
            merged.push_back(d);
            continue;
        }
        if (d.begin > cursor) {
            std::fill(line + cursor, line + d.begin, c);
        }
        cursor = std::max(cursor, d.end);
        from = std::min(from, d.begin);
        to = std::max(to, d.end);
    }
    if (cursor < to) {
        std::fill(line + cursor, line + to, c);
    }
    if (!placed) {
        merged.push_back({from, to});
    }
    decided.swap(merged);
}

}  // namespace

// What one layer paints on the row, in columns cut to it: fill over [inBegin, inEnd) (none
// when inBegin >= inEnd), outline over the rest of [begin, end).
struct LayeredShapes::Piece {
    std::int64_t begin;
    std::int64_t end;
    std::int64_t inBegin;
    std::int64_t inEnd;
    Colour fill;
    Colour outline;
};

// The columns of the row buffer already written, from the latest layer back. While they form
// one span, it is kept at hand and the runs beside it are written short (see kSlack); the
// spans list is brought up to date when the row is done.
class LayeredShapes::Decided {
  public:
    Decided(Colour* line, std::vector<ColumnSpan>& spans, std::vector<ColumnSpan>& merged)
        : line_(line), spans_(spans), merged_(merged) {
        spans_.clear();
    }

    // Paints the piece where nothing is decided yet.
    void paint(const Piece& p) {
        const bool filled = p.inBegin < p.inEnd;
        if (one_ && p.begin <= held_.end && p.end >= held_.begin &&
            (!filled || (p.inBegin <= held_.begin && p.inEnd >= held_.end))) {
            extendLeft(p, filled);
            extendRight(p, filled);
            return;
        }
        paintUndecided(p.inBegin, p.inEnd, p.fill);
        paintUndecided(p.begin, p.end, p.outline);
    }

    // True when columns [0, width) are all decided.
    bool whole(std::int64_t width) const { return one_ && held_.begin == 0 && held_.end == width; }

    // Leaves the decided spans in the list given at the start.
    void finish() {
        if (one_) {
            spans_[0] = held_;
        }
    }

  private:
    // The piece's columns left of the held span, which it meets, its fill covering the span.
    void extendLeft(const Piece& p, bool filled) {
        if (p.begin >= held_.begin) {
            return;
        }
        if (filled && p.inBegin < held_.begin) {
            fillEndingAt(line_, p.inBegin, held_.begin, p.fill);
            if (p.begin < p.inBegin) {
                fillEndingAt(line_, p.begin, p.inBegin, p.outline);
            }
        } else {
            fillEndingAt(line_, p.begin, held_.begin, p.outline);
        }
        held_.begin = p.begin;
    }

    // The same right of the held span.
    void extendRight(const Piece& p, bool filled) {
        if (p.end <= held_.end) {
            return;
        }
        if (filled && p.inEnd > held_.end) {
            fillStartingAt(line_, held_.end, p.inEnd, p.fill);
            if (p.inEnd < p.end) {
                fillStartingAt(line_, p.inEnd, p.end, p.outline);
            }
        } else {
            fillStartingAt(line_, held_.end, p.end, p.outline);
        }
        held_.end = p.end;
    }

    // Writes c over the undecided columns of [from, to) and takes them.
    void paintUndecided(std::int64_t from, std::int64_t to, Colour c) {
        if (from >= to) {
            return;
        }
        if (one_ && from <= held_.end && to >= held_.begin) {
            if (from < held_.begin) {
                fillEndingAt(line_, from, held_.begin, c);
                held_.begin = from;
            }
            if (to > held_.end) {
                fillStartingAt(line_, held_.end, to, c);
                held_.end = to;
            }
            return;
        }
        finish();
        paintAmongMany(line_, spans_, merged_, from, to, c);
        one_ = spans_.size() == 1;
        held_ = spans_[0];
    }

    Colour* line_;
    std::vector<ColumnSpan>& spans_;
    std::vector<ColumnSpan>& merged_;
    ColumnSpan held_;
    bool one_ = false;
};

void LayeredShapes::add(Rect box, Colour fill, Colour outline) {
    shapes_.push_back({box, fill, outline});
}

// The shapes are written in groups, one after another, so that the folded rows kept for one
// group take at most two bytes a pixel of the picture; a group after the first is written
// over what the earlier ones left.
void LayeredShapes::writeInto(Picture& picture, std::optional<Colour> background) {
    std::size_t first = 0;
    do {
        first = gatherGroup(first, picture.width(), picture.height());
        writeGroup(picture, background);
        background.reset();
    } while (first < shapes_.size());
    shapes_.clear();
}

// Rows of a 32-bit picture as writeGroupBody writes them: whole rows past the cache, or the
// decided spans of a row.
class LayeredShapes::PictureRows {
  public:
    explicit PictureRows(Picture& picture) : picture_(picture) {}
    std::int32_t width() const { return picture_.width(); }
    std::int32_t height() const { return picture_.height(); }
    void whole(std::int32_t y, const Colour* line) {
        streamRow(picture_, y, {line, static_cast<std::size_t>(picture_.width())});
    }
    void spans(std::int32_t y, const Colour* line, const std::vector<Span>& decided) {
        const std::span<Colour> row = picture_.row(y);
        for (const Span& d : decided) {
            std::copy(line + d.begin, line + d.end, row.begin() + d.begin);
        }
    }
    // Writes row `to` as row `from` was just written from line.
    void mirror(std::int32_t /*from*/, std::int32_t to, const Colour* line) { whole(to, line); }

  private:
    Picture& picture_;
};

// Rows of a one-bit picture, from rows of black and white pixels.
class LayeredShapes::BitRows {
  public:
    explicit BitRows(BitPicture& bits) : bits_(bits) {}
    std::int32_t width() const { return bits_.width(); }
    std::int32_t height() const { return bits_.height(); }
    void whole(std::int32_t y, const Colour* line) {
        detail::packPixels(bits_.row(y), line, 0, bits_.width());
    }
    void spans(std::int32_t y, const Colour* line, const std::vector<Span>& decided) {
        for (const Span& d : decided) {
            detail::packPixels(bits_.row(y), line, d.begin, d.end);
        }
    }
    // Copies row `from`, just written whole, to row `to`: the packed row is the same.
    void mirror(std::int32_t from, std::int32_t to, const Colour* /*line*/) {
        const auto source = bits_.row(from);
        std::copy(source.begin(), source.end(), bits_.row(to).begin());
    }

  private:
    BitPicture& bits_;
};

void LayeredShapes::writeInto(BitPicture& bits, std::optional<Colour> background) {
    std::size_t first = 0;
    do {
        first = gatherGroup(first, bits.width(), bits.height());
        writeGroup(bits, background);
        background.reset();
    } while (first < shapes_.size());
    shapes_.clear();
}

bool LayeredShapes::blackAndWhite() const {
    return std::all_of(shapes_.begin(), shapes_.end(), [](const Shape& s) {
        return detail::isBlackOrWhite(s.fill) && detail::isBlackOrWhite(s.outline);
    });
}

// Makes layers of the shapes from `first` on that meet the picture, with their places in the
// table, while the table stays within budget (one shape at least); returns the index of the
// first shape left for the next group, shapes_.size() when none is.
std::size_t LayeredShapes::gatherGroup(std::size_t first, std::int32_t width, std::int32_t height) {
    const std::int64_t budget = std::max<std::int64_t>(std::int64_t{width} * height / 4, 1);
    layers_.clear();
    std::int64_t rows = 0;
    for (; first < shapes_.size(); ++first) {
        const Shape& s = shapes_[first];
        if (clipToPicture(s.box, width, height).isEmpty()) {
            continue;
        }
        const std::int64_t top = s.box.top;
        const std::int64_t lastRow = s.box.height() - 1;
        const std::int64_t from = foldedRow(std::max<std::int64_t>(0, -top), lastRow);
        const std::int64_t to =
            foldedRow(std::min<std::int64_t>(lastRow, height - 1 - top), lastRow);
        const bool middleShows = top + lastRow / 2 >= 0 && top + lastRow / 2 < height;
        const std::int64_t lo = std::min(from, to);
        const std::int64_t hi = middleShows ? lastRow / 2 : std::max(from, to);
        if (!layers_.empty() && rows + (hi - lo + 1) > budget) {
            break;
        }
        layers_.push_back({s.box.left, s.box.right, top, lastRow, rows - lo, lo, hi - lo + 1, lo,
                           s.box.bottom, s.fill, s.outline});
        rows += hi - lo + 1;
    }
    table_.resize(static_cast<std::size_t>(rows));
    return first;
}

// Writes the gathered layers row by row; rows no layer meets are left alone without a
// background. With a background and every layer centred on the picture's middle line (as
// rings around its centre are), each row below the middle mirrors one above it, since every
// ellipse is symmetric about its own middle: only the top half is worked out.
template <typename Rows>
void LayeredShapes::writeGroupBody(Rows target, std::optional<Colour> background) {
    byTop_.resize(layers_.size());
    std::iota(byTop_.begin(), byTop_.end(), 0U);
    byBottom_ = byTop_;
    std::sort(byTop_.begin(), byTop_.end(),
              [this](std::uint32_t a, std::uint32_t b) { return layers_[a].top < layers_[b].top; });
    std::sort(byBottom_.begin(), byBottom_.end(), [this](std::uint32_t a, std::uint32_t b) {
        return layers_[a].bottom < layers_[b].bottom;
    });
    active_.clear();
    line_.resize(static_cast<std::size_t>(target.width() + 2 * kSlack));
    const std::int32_t h = target.height();
    const bool mirrored =
        background && std::all_of(layers_.begin(), layers_.end(),
                                  [h](const Layer& l) { return l.top + l.bottom == h; });
    std::size_t next = 0;
    std::size_t expired = 0;
    for (std::int32_t y = 0; y < (mirrored ? (h + 1) / 2 : h); ++y) {
        activate(y, next, expired);
        if (!background && active_.empty()) {
            if (next == byTop_.size()) {
                break;
            }
            continue;
        }
        writeRow(y, target.width());
        finishRow(target, y, background);
        if (mirrored && h - 1 - y != y) {
            target.mirror(y, h - 1 - y, line_.data() + kSlack);
        }
    }
}

LayeredShapes::PictureRows LayeredShapes::rowsOf(Picture& picture) {
    return PictureRows(picture);
}

LayeredShapes::BitRows LayeredShapes::rowsOf(BitPicture& bits) {
    return BitRows(bits);
}

template <typename Target>
void LayeredShapes::writeGroupPlain(LayeredShapes& shapes, Target& target,
                                    std::optional<Colour> background) {
    shapes.writeGroupBody(rowsOf(target), background);
}

#if defined(__x86_64__)
template <typename Target>
void LayeredShapes::writeGroupAvx2(LayeredShapes& shapes, Target& target,
                                   std::optional<Colour> background) {
    shapes.writeGroupBody(rowsOf(target), background);
}

template <typename Target>
void LayeredShapes::writeGroupAvx512(LayeredShapes& shapes, Target& target,
                                     std::optional<Colour> background) {
    shapes.writeGroupBody(rowsOf(target), background);
}
#endif

template <typename Target>
void LayeredShapes::writeGroup(Target& target, std::optional<Colour> background) {
    using GroupWriter = void (*)(LayeredShapes&, Target&, std::optional<Colour>);
    using Writer = detail::Kernel<GroupWriter>;
    static constexpr std::array kWriters {
#if defined(__x86_64__)
        Writer{detail::CpuLevel::Avx512, "avx512", writeGroupAvx512<Target>},
            Writer{detail::CpuLevel::Avx2, "avx2", writeGroupAvx2<Target>},
#endif
            Writer{detail::CpuLevel::Plain, "plain", writeGroupPlain<Target>},
    };
    static const auto chosen = detail::runnableFamily(kWriters).chosen;
    chosen(*this, target, background);
}

// Drops the layers whose last row lies above y and takes in those whose first row
// is y (or, for the first row, lies above the picture), keeping active_ in drawing order.
// Every layer meets the picture, so each is taken in before it is dropped.
void LayeredShapes::activate(std::int32_t y, std::size_t& next, std::size_t& expired) {
    for (; expired < byBottom_.size() && layers_[byBottom_[expired]].bottom <= y; ++expired) {
        active_.erase(std::lower_bound(active_.begin(), active_.end(), byBottom_[expired]));
    }
    for (; next < byTop_.size() && layers_[byTop_[next]].top <= y; ++next) {
        const std::uint32_t i = byTop_[next];
        active_.insert(std::upper_bound(active_.begin(), active_.end(), i), i);
    }
}

// Fills the layer's table from filledTo to kFillAhead rows past folded row j (as far as the
// layer's rows go), walking the box rows from one above to one below, so that each row's fill
// comes from its neighbours. A row's fill [innerBegin, innerEnd) is as symmetric as its span,
// so the larger of innerBegin and width - innerEnd gives it, and marks an empty one empty; a
// shape whose fill is its outline gets none.
void LayeredShapes::fill(Layer& layer, std::int64_t j) {
    const std::int64_t w = layer.right - layer.left;
    const std::int64_t h = layer.lastRow + 1;
    const std::int64_t end = std::min(j + kFillAhead, layer.firstFolded + layer.folded);
    std::int64_t near = -1;
    Span above = ellipseSpanFrom(w, h, layer.filledTo - 1, near);
    Span here = ellipseSpanFrom(w, h, layer.filledTo, near);
    FoldedRow* out = table_.data() + layer.base;
    for (std::int64_t r = layer.filledTo; r < end; ++r) {
        const Span below = ellipseSpanFrom(w, h, r + 1, near);
        const std::int64_t inner =
            layer.fill == layer.outline
                ? w
                : std::max(innerBegin(here, above, below), w - innerEnd(here, above, below));
        out[r] = {static_cast<std::uint32_t>(here.begin), static_cast<std::uint32_t>(inner)};
        above = here;
        here = below;
    }
    layer.filledTo = end;
}

// Row y into the buffer: the active layers from the last drawn to the first, each only where
// no later one has been written, until the whole row is decided.
void LayeredShapes::writeRow(std::int32_t y, std::int64_t width) {
    Decided decided(line_.data() + kSlack, decided_, merged_);
    for (std::size_t k = active_.size(); k-- > 0;) {
        if (k >= kFetchAhead) {
            const Layer& ahead = layers_[active_[k - kFetchAhead]];
            __builtin_prefetch(&table_[static_cast<std::size_t>(
                ahead.base + foldedRow(y - ahead.top, ahead.lastRow))]);
        }
        decided.paint(pieceOf(layers_[active_[k]], y, width));
        if (decided.whole(width)) {
            break;
        }
    }
    decided.finish();
}

// The layer's piece of row y, cut to [0, width), its table filled first where it is not yet.
LayeredShapes::Piece LayeredShapes::pieceOf(Layer& layer, std::int32_t y, std::int64_t width) {
    const std::int64_t j = foldedRow(y - layer.top, layer.lastRow);
    if (j >= layer.filledTo) {
        fill(layer, j);
    }
    const FoldedRow row = table_[static_cast<std::size_t>(layer.base + j)];
    return {std::max<std::int64_t>(layer.left + row.begin, 0),
            std::min<std::int64_t>(layer.right - row.begin, width),
            std::max<std::int64_t>(layer.left + row.inner, 0),
            std::min<std::int64_t>(layer.right - row.inner, width),
            layer.fill,
            layer.outline};
}

// Copies row y out of the buffer: with a background every undecided pixel takes it and the
// whole row is written, without one only the decided spans are.
template <typename Rows>
void LayeredShapes::finishRow(Rows& target, std::int32_t y, std::optional<Colour> background) {
    Colour* line = line_.data() + kSlack;
    if (background) {
        if (target.width() > 0) {
            paintAmongMany(line, decided_, merged_, 0, target.width(), *background);
        }
        target.whole(y, line);
        return;
    }
    target.spans(y, line, decided_);
}

}  // namespace halvo
