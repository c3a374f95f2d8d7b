#include "halvo/patterns/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "streamed_rows.h"

namespace halvo {
namespace {

__extension__ using Wide = __int128;

// Boxes up to this side are measured in exact integer arithmetic; larger ones in double.
constexpr std::int64_t kExactSide = std::int64_t{1} << 24;

using Span = ColumnSpan;

// Boxes up to this side are checked in 64-bit arithmetic, where every product fits.
constexpr std::int64_t kNarrowSide = std::int64_t{1} << 15;

// Moves the estimate k to the largest value v with fits(v), assuming it is off by a little.
template <class Fits>
std::int64_t settle(std::int64_t k, Fits fits) {
    while (k > 0 && !fits(k)) {
        --k;
    }
    while (fits(k + 1)) {
        ++k;
    }
    return k;
}

// The largest k >= 0 with k^2 h^2 <= w^2 (h^2 - m^2), |m| < h: how far, in half-pixels, a row
// whose centre lies m half-pixels from the box's middle reaches from the middle column. The
// search starts from a square root in double, which is off by at most one up to kExactSide.
// Kept out of line, so that the walk in halfExtent stays a few registers long.
[[gnu::noinline]] std::int64_t halfExtentFromRoot(std::int64_t w, std::int64_t h, std::int64_t m) {
    const double q = (static_cast<double>(h) - static_cast<double>(m)) *
                     (static_cast<double>(h) + static_cast<double>(m));
    const auto k =
        static_cast<std::int64_t>(static_cast<double>(w) * std::sqrt(q) / static_cast<double>(h));
    if (w <= kNarrowSide && h <= kNarrowSide) {
        const std::int64_t limit = w * w * ((h - m) * (h + m));
        return settle(k, [&](std::int64_t v) { return v * v * h * h <= limit; });
    }
    if (w <= kExactSide && h <= kExactSide) {
        const Wide limit = Wide{w} * w * Wide{h - m} * (h + m);
        return settle(k, [&](std::int64_t v) { return Wide{v} * v * h * h <= limit; });
    }
    return std::max<std::int64_t>(k, 0);
}

// halfExtent searching from `near`, a neighbouring row's value (-1 for none). Walking from it
// costs a step per column the edge moves, which over the rows of a box adds up to about its
// width, fewer operations than a square root and division a row.
std::int64_t halfExtent(std::int64_t w, std::int64_t h, std::int64_t m, std::int64_t near) {
    if (near < 0 || w > kNarrowSide || h > kNarrowSide) {
        return halfExtentFromRoot(w, h, m);
    }
    const std::int64_t limit = w * w * ((h - m) * (h + m));
    return settle(near, [&](std::int64_t v) { return v * v * h * h <= limit; });
}

}  // namespace

ColumnSpan ellipseSpan(std::int64_t w, std::int64_t h, std::int64_t y) {
    std::int64_t noHint = -1;
    return ellipseSpanFrom(w, h, y, noHint);
}

ColumnSpan ellipseSpanFrom(std::int64_t w, std::int64_t h, std::int64_t y, std::int64_t& near) {
    if (y < 0 || y >= h) {
        return {};
    }
    const std::int64_t m = 2 * y + 1 - h;
    if (std::abs(m) <= 1) {
        return {0, w};
    }
    std::int64_t k = halfExtent(w, h, m, near);
    near = k;
    // Down to the parity of w - 1, so that the span is centred; without a branch, as the
    // parity changes from row to row at random.
    k -= (k - (w - 1)) & 1;
    if (k < 0) {
        k = (w % 2 == 1) ? 0 : 1;
    }
    return {(w - 1 - k) / 2, (w + 1 + k) / 2};
}

std::int64_t innerBegin(ColumnSpan here, ColumnSpan above, ColumnSpan below) {
    return std::max({here.begin + 1, above.begin, below.begin});
}

std::int64_t innerEnd(ColumnSpan here, ColumnSpan above, ColumnSpan below) {
    return std::min({here.end - 1, above.end, below.end});
}

namespace {

EllipseRow rowWithOutline(std::int64_t w, std::int64_t h, std::int64_t y) {
    const Span here = ellipseSpan(w, h, y);
    const Span above = ellipseSpan(w, h, y - 1);
    const Span below = ellipseSpan(w, h, y + 1);
    return {here.begin, here.end, innerBegin(here, above, below), innerEnd(here, above, below)};
}

// Which source pixels [first, last) fall onto destination pixel j of an axis scaled from
// sourceSize to destSize, measured from the starts of both rectangles.
Span sourceGroup(std::int64_t j, std::int64_t destSize, std::int64_t sourceSize) {
    if (destSize < sourceSize) {
        const auto ceilDiv = [&](Wide v) {
            return static_cast<std::int64_t>((v + destSize - 1) / destSize);
        };
        return {ceilDiv(Wide{j} * sourceSize), ceilDiv(Wide{j + 1} * sourceSize)};
    }
    const auto first = static_cast<std::int64_t>(Wide{j} * sourceSize / destSize);
    return {first, first + 1};
}

// The source groups of every visible destination pixel [visibleFrom, visibleTo) of one axis,
// cut to the source picture's [0, sourceLimit); a group cut to nothing reads as white.
std::vector<Span> axisGroups(std::int64_t destStart, std::int64_t destSize,
                             std::int64_t sourceStart, std::int64_t sourceSize,
                             std::int64_t visibleFrom, std::int64_t visibleTo,
                             std::int64_t sourceLimit) {
    std::vector<Span> groups;
    groups.reserve(static_cast<std::size_t>(visibleTo - visibleFrom));
    for (std::int64_t d = visibleFrom; d < visibleTo; ++d) {
        const Span g = sourceGroup(d - destStart, destSize, sourceSize);
        groups.push_back({std::clamp<std::int64_t>(sourceStart + g.begin, 0, sourceLimit),
                          std::clamp<std::int64_t>(sourceStart + g.end, 0, sourceLimit)});
    }
    return groups;
}

}  // namespace

void streamRow(Picture& picture, std::int32_t y, std::span<const Colour> pixels) {
    detail::rowCopiers().chosen(picture.row(y), pixels.data());
}

void streamFill(Picture& picture, Colour c) {
    if (picture.empty()) {
        return;
    }
    const std::vector<Colour> line(static_cast<std::size_t>(picture.width()), c);
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        streamRow(picture, y, line);
    }
}

void fillRun(std::span<Colour> row, std::int64_t from, std::int64_t to, Colour c) {
    from = std::max<std::int64_t>(from, 0);
    to = std::min(to, static_cast<std::int64_t>(row.size()));
    if (from < to) {
        std::fill(row.begin() + from, row.begin() + to, c);
    }
}

void fillRect(Picture& picture, Rect r, Colour c) {
    const Rect clip = clipToPicture(r, picture.width(), picture.height());
    for (std::int32_t y = clip.top; y < clip.bottom; ++y) {
        fillRun(picture.row(y), clip.left, clip.right, c);
    }
}

EllipseShape::EllipseShape(std::int64_t width, std::int64_t height)
    : width_(width), height_(height) {
    if (width <= EllipseShapeCache::kMaxCachedSide && height <= EllipseShapeCache::kMaxCachedSide) {
        rows_.reserve(static_cast<std::size_t>(height));
        for (std::int64_t y = 0; y < height; ++y) {
            rows_.push_back(rowWithOutline(width, height, y));
        }
    }
}

EllipseRow EllipseShape::row(std::int64_t y) const {
    if (!rows_.empty()) {
        return rows_[static_cast<std::size_t>(y)];
    }
    return rowWithOutline(width_, height_, y);
}

const EllipseShape& EllipseShapeCache::shape(std::int64_t width, std::int64_t height) {
    for (const EllipseShape& s : slots_) {
        if (s.width() == width && s.height() == height) {
            return s;
        }
    }
    if (slots_.size() < kSlots) {
        slots_.reserve(kSlots);
        slots_.emplace_back(width, height);
        return slots_.back();
    }
    EllipseShape& slot = slots_[nextSlot_];
    nextSlot_ = (nextSlot_ + 1) % kSlots;
    slot = EllipseShape(width, height);
    return slot;
}

void paintEllipse(Picture& picture, Rect box, Colour fill, Colour outline,
                  EllipseShapeCache& cache) {
    const Rect b = normalized(box);
    const Rect clip = clipToPicture(b, picture.width(), picture.height());
    if (clip.isEmpty()) {
        return;
    }
    const EllipseShape& shape = cache.shape(b.width(), b.height());
    for (std::int32_t y = clip.top; y < clip.bottom; ++y) {
        const EllipseRow r = shape.row(y - std::int64_t{b.top});
        const std::span<Colour> row = picture.row(y);
        fillRun(row, b.left + r.begin, b.left + r.end, outline);
        if (fill != outline) {
            fillRun(row, b.left + r.innerBegin, b.left + r.innerEnd, fill);
        }
    }
}

namespace {

// The unscaled copy, row by row, of a source rectangle that lies within its picture.
void copyUnscaled(Picture& destination, Rect clip, Rect to, const Picture& source, Rect from) {
    const std::int64_t dx = std::int64_t{from.left} - to.left;
    const std::int64_t dy = std::int64_t{from.top} - to.top;
    for (std::int32_t y = clip.top; y < clip.bottom; ++y) {
        const auto src = source.row(static_cast<std::int32_t>(y + dy));
        auto out = destination.row(y);
        std::copy(src.begin() + (clip.left + dx), src.begin() + (clip.right + dx),
                  out.begin() + clip.left);
    }
}

}  // namespace

void scaleCopy(Picture& destination, Rect to, const Picture& source, Rect from) {
    const Rect clip = clipToPicture(to, destination.width(), destination.height());
    if (clip.isEmpty() || from.isEmpty()) {
        return;
    }
    const bool unscaled = to.width() == from.width() && to.height() == from.height();
    if (unscaled && clipToPicture(from, source.width(), source.height()) == from) {
        copyUnscaled(destination, clip, to, source, from);
        return;
    }
    const auto columns = axisGroups(to.left, to.width(), from.left, from.width(), clip.left,
                                    clip.right, source.width());
    const auto rows = axisGroups(to.top, to.height(), from.top, from.height(), clip.top,
                                 clip.bottom, source.height());
    const std::int64_t firstColumn = columns.front().begin;
    const std::int64_t lastColumn = columns.back().end;
    std::vector<Colour> combined(
        static_cast<std::size_t>(std::max<std::int64_t>(lastColumn - firstColumn, 0)));
    for (std::size_t dy = 0; dy < rows.size(); ++dy) {
        std::fill(combined.begin(), combined.end(), kWhite);
        for (std::int64_t sy = rows[dy].begin; sy < rows[dy].end; ++sy) {
            const auto src = source.row(static_cast<std::int32_t>(sy));
            for (std::int64_t sx = firstColumn; sx < lastColumn; ++sx) {
                combined[static_cast<std::size_t>(sx - firstColumn)] &=
                    src[static_cast<std::size_t>(sx)];
            }
        }
        auto out = destination.row(clip.top + static_cast<std::int32_t>(dy));
        for (std::size_t dx = 0; dx < columns.size(); ++dx) {
            Colour c = kWhite;
            for (std::int64_t sx = columns[dx].begin; sx < columns[dx].end; ++sx) {
                c &= combined[static_cast<std::size_t>(sx - firstColumn)];
            }
            out[static_cast<std::size_t>(clip.left) + dx] = c;
        }
    }
}

void scaleCopy(Picture& destination, Rect to, const BitPicture& source, Rect from) {
    const Rect clip = clipToPicture(to, destination.width(), destination.height());
    if (clip.isEmpty() || from.isEmpty()) {
        return;
    }
    const auto columns = axisGroups(to.left, to.width(), from.left, from.width(), clip.left,
                                    clip.right, source.width());
    const auto rows = axisGroups(to.top, to.height(), from.top, from.height(), clip.top,
                                 clip.bottom, source.height());
    const auto firstByte = static_cast<std::size_t>(columns.front().begin / 8);
    const auto endByte = static_cast<std::size_t>((columns.back().end + 7) / 8);
    // The rows of a group joined: a bit is set where any of them is black.
    std::vector<std::uint8_t> combined(source.rowBytes(), 0);
    for (std::size_t dy = 0; dy < rows.size(); ++dy) {
        std::fill(combined.begin(), combined.end(), std::uint8_t{0});
        for (std::int64_t sy = rows[dy].begin; sy < rows[dy].end; ++sy) {
            const auto src = source.row(static_cast<std::int32_t>(sy));
            for (std::size_t b = firstByte; b < endByte; ++b) {
                combined[b] = static_cast<std::uint8_t>(combined[b] | src[b]);
            }
        }
        auto out = destination.row(clip.top + static_cast<std::int32_t>(dy));
        for (std::size_t dx = 0; dx < columns.size(); ++dx) {
            Colour c = kWhite;
            for (std::int64_t sx = columns[dx].begin; sx < columns[dx].end; ++sx) {
                const unsigned byte = combined[static_cast<std::size_t>(sx / 8)];
                if (((byte >> static_cast<unsigned>(7 - sx % 8)) & 1U) != 0) {
                    c = kBlack;
                    break;
                }
            }
            out[static_cast<std::size_t>(clip.left) + dx] = c;
        }
    }
}

}  // namespace halvo
