/*
 * Paints queued, overlapping ellipses into a picture in one pass down its rows. On each row the
 * shapes are visited from last added to first, and a list of already decided column spans keeps
 * earlier shapes from overwriting later ones, so a column is written at most once. Shapes are
 * queued first; writing them out empties the queue.
 */
#include "halvo/patterns/layered_shapes.h"

#include <algorithm>
#include <numeric>

#include "halvo/patterns/raster.h"

namespace halvo {

void LayeredShapes::add(Rect box, Colour fill, Colour outline) {
    // The cached row starts at -2 because the first row asked for may be 0: starting at -1 would
    // look like the row before it and shift spans never computed.
    shapes_.push_back({box, fill, outline, -2, -1, {}});
}

void LayeredShapes::writeInto(Picture& picture, std::optional<Colour> background) {
    byTop_.resize(shapes_.size());
    // Indices are sorted rather than the shapes, since a shape's index is also its drawing order.
    std::iota(byTop_.begin(), byTop_.end(), 0U);
    std::stable_sort(byTop_.begin(), byTop_.end(), [this](std::uint32_t a, std::uint32_t b) {
        return shapes_[a].box.top < shapes_[b].box.top;
    });
    active_.clear();
    line_.resize(static_cast<std::size_t>(picture.width()));
    std::size_t next = 0;
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        for (; next < byTop_.size() && shapes_[byTop_[next]].box.top <= y; ++next) {
            // Inserting by index keeps active_ in drawing order, whatever order the tops arrive
            // in.
            active_.insert(std::upper_bound(active_.begin(), active_.end(), byTop_[next]),
                           byTop_[next]);
        }
        // The bottom is exclusive. A box wholly above the picture enters on row 0 and leaves here
        // before it is drawn.
        std::erase_if(active_, [&](std::uint32_t i) { return shapes_[i].box.bottom <= y; });
        if (!background) {
            // Without a background, untouched pixels keep their colour, so nothing remains to do
            // once no shape is active or waiting.
            if (active_.empty() && next == byTop_.size()) {
                break;
            }
            writeRow(picture.row(y), y);
            continue;
        }
        writeRow(line_, y);
        // The background goes in as the lowest layer, relying on the decided spans writeRow has
        // just left.
        paintUndecided(line_, 0, picture.width(), *background);
        streamRow(picture, y, line_);
    }
    shapes_.clear();
}

// Brings the shape's cached spans to box rows row - 1, row and row + 1, computing one new row
// when the shape moved on by one, all three otherwise.
void LayeredShapes::advance(Shape& shape, std::int64_t row) {
    const std::int64_t w = shape.box.width();
    const std::int64_t h = shape.box.height();
    if (shape.cachedRow == row) {
        return;
    }
    if (shape.cachedRow == row - 1) {
        shape.spans[0] = shape.spans[1];
        shape.spans[1] = shape.spans[2];
    } else {
        shape.spans[0] = ellipseSpan(w, h, row - 1);
        shape.spans[1] = ellipseSpan(w, h, row);
    }
    // On the box's last row this asks for the row just past it, as row - 1 does before the first.
    shape.spans[2] = ellipseSpanFrom(w, h, row + 1, shape.near);
    shape.cachedRow = row;
}

// Row y, the active shapes from the last drawn to the first, each only where no later one
// has been written; stops once the whole row is decided.
void LayeredShapes::writeRow(std::span<Colour> row, std::int32_t y) {
    decided_.clear();
    for (std::size_t k = active_.size(); k-- > 0;) {
        Shape& shape = shapes_[active_[k]];
        advance(shape, y - std::int64_t{shape.box.top});
        const auto [above, here, below] = shape.spans;
        if (here.begin == here.end) {
            continue;
        }
        const std::int64_t left = shape.box.left;
        if (shape.fill == shape.outline) {
            paintUndecided(row, left + here.begin, left + here.end, shape.fill);
        } else {
            const std::int64_t inBegin = left + innerBegin(here, above, below);
            const std::int64_t inEnd = left + innerEnd(here, above, below);
            if (inBegin < inEnd) {
                paintUndecided(row, inBegin, inEnd, shape.fill);
            }
            // The fill is already decided, so the outline lands only around it: with a span of [2,
            // 10) and an inner part of [4, 8), it takes columns 2, 3, 8 and 9.
            paintUndecided(row, left + here.begin, left + here.end, shape.outline);
        }
        if (decided_.size() == 1 && decided_[0].begin == 0 &&
            decided_[0].end == static_cast<std::int64_t>(row.size())) {
            return;
        }
    }
}

// The common case of rings inside rings: one decided span that [from, to) meets or touches.
void LayeredShapes::paintAroundOne(std::span<Colour> row, std::int64_t from, std::int64_t to,
                                   Colour c) {
    // The spans must meet or touch: [2, 5) against a decided [10, 20) would also paint columns 5
    // to 9.
    Span& d = decided_[0];
    if (from < d.begin) {
        std::fill(row.begin() + from, row.begin() + d.begin, c);
    }
    if (to > d.end) {
        std::fill(row.begin() + d.end, row.begin() + to, c);
    }
    d = {std::min(d.begin, from), std::max(d.end, to)};
}

// Writes c over the columns of [from, to) that no later shape has taken, then takes them.
void LayeredShapes::paintUndecided(std::span<Colour> row, std::int64_t from, std::int64_t to,
                                   Colour c) {
    const auto width = static_cast<std::int64_t>(row.size());
    from = std::max<std::int64_t>(from, 0);
    to = std::min(to, width);
    if (from >= to) {
        return;
    }
    if (decided_.size() == 1 && decided_[0].begin <= to && decided_[0].end >= from) {
        paintAroundOne(row, from, to, c);
        return;
    }
    // decided_ stays sorted with gaps between its spans. Given [2, 4) and [8, 10), a request for
    // [3, 9) paints columns 4 to 7 and leaves the single span [2, 10).
    std::int64_t cursor = from;
    merged_.clear();
    bool placed = false;
    for (const Span& d : decided_) {
        if (d.end < from || d.begin > to) {
            // Spans further right cannot widen the request, so its final extent is placed before
            // the first of them to keep the order.
            if (!placed && d.begin > to) {
                merged_.push_back({from, to});
                placed = true;
            }
            merged_.push_back(d);
            continue;
        }
        if (d.begin > cursor) {
            std::fill(row.begin() + cursor, row.begin() + d.begin, c);
        }
        cursor = std::max(cursor, d.end);
        from = std::min(from, d.begin);
        to = std::max(to, d.end);
    }
    if (cursor < to) {
        std::fill(row.begin() + cursor, row.begin() + to, c);
    }
    if (!placed) {
        merged_.push_back({from, to});
    }
    decided_.swap(merged_);
}

}  // namespace halvo
