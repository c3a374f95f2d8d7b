// Filled shapes drawn into one-bit pictures: the even-odd rule at pixel centres, scanline by
// scanline, in bands of rows on every core.
#include "halvo/patterns/filled_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "halvo/patterns/parallel_bands.h"

namespace halvo {

namespace {

constexpr std::int64_t kBandRows = 32;

// An edge that is not horizontal, from its upper end (smaller y) down: it crosses the row
// centres yc with top <= yc < bottom, at x = x + (yc - top) * slope.
struct Edge {
    double x;
    double top;
    double bottom;
    double slope;
};

// A shape's edges and the rows whose centres it may cross, [firstRow, endRow).
struct ShapeEdges {
    std::vector<Edge> edges;
    std::int64_t firstRow = 0;
    std::int64_t endRow = 0;
};

bool finite(const SheetPoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The shape's edges, the same for an edge whichever way it runs, so that shapes sharing an edge
// cross each row at the same x; no edges for a shape with a point that is not finite.
ShapeEdges edgesOf(const FilledShape& shape, std::int32_t height) {
    ShapeEdges out;
    double top = std::numeric_limits<double>::infinity();
    double bottom = -std::numeric_limits<double>::infinity();
    for (const Ring& ring : shape.rings) {
        if (!std::all_of(ring.begin(), ring.end(), finite)) {
            return {};
        }
        for (std::size_t i = 0; i < ring.size(); ++i) {
            SheetPoint a = ring[i];
            SheetPoint b = ring[(i + 1) % ring.size()];
            if (a.y == b.y) {
                continue;
            }
            if (a.y > b.y) {
                std::swap(a, b);
            }
            out.edges.push_back({a.x, a.y, b.y, (b.x - a.x) / (b.y - a.y)});
            top = std::min(top, a.y);
            bottom = std::max(bottom, b.y);
        }
    }
    if (out.edges.empty()) {
        return {};
    }
    // Row y's centre y + 1/2 lies in [top, bottom).
    out.firstRow = static_cast<std::int64_t>(std::clamp(std::ceil(top - 0.5), 0.0, 1.0 * height));
    out.endRow = static_cast<std::int64_t>(std::clamp(std::ceil(bottom - 0.5), 0.0, 1.0 * height));
    return out;
}

// Turns pixels [from, to) of a row black (0 <= from <= to <= the row's width).
void setBlackRun(std::uint8_t* row, std::int64_t from, std::int64_t to) {
    if (from >= to) {
        return;
    }
    const std::int64_t firstByte = from / 8;
    const std::int64_t lastByte = (to - 1) / 8;
    const auto headMask = static_cast<std::uint8_t>(0xFFU >> static_cast<unsigned>(from % 8));
    const auto tailMask =
        static_cast<std::uint8_t>(0xFFU << static_cast<unsigned>(7 - (to - 1) % 8));
    if (firstByte == lastByte) {
        row[firstByte] |= static_cast<std::uint8_t>(headMask & tailMask);
        return;
    }
    row[firstByte] |= headMask;
    std::memset(row + firstByte + 1, 0xFF, static_cast<std::size_t>(lastByte - firstByte - 1));
    row[lastByte] |= tailMask;
}

// The first pixel whose centre lies at or right of x, within [0, width].
std::int64_t firstPixelFrom(double x, std::int32_t width) {
    return static_cast<std::int64_t>(std::clamp(std::ceil(x - 0.5), 0.0, 1.0 * width));
}

// Draws rows [begin, end) of one shape, the edges that reach those rows in `near`.
void drawShapeRows(BitPicture& picture, const ShapeEdges& shape, std::int64_t begin,
                   std::int64_t end, std::vector<const Edge*>& near, std::vector<double>& xs) {
    near.clear();
    const double bandTop = static_cast<double>(begin) + 0.5;
    const double bandBottom = static_cast<double>(end) - 0.5;
    for (const Edge& edge : shape.edges) {
        if (edge.top <= bandBottom && edge.bottom > bandTop) {
            near.push_back(&edge);
        }
    }
    for (std::int64_t y = begin; y < end; ++y) {
        const double centre = static_cast<double>(y) + 0.5;
        xs.clear();
        for (const Edge* edge : near) {
            if (edge->top <= centre && centre < edge->bottom) {
                xs.push_back(edge->x + (centre - edge->top) * edge->slope);
            }
        }
        std::sort(xs.begin(), xs.end());
        std::uint8_t* row = picture.row(static_cast<std::int32_t>(y)).data();
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            setBlackRun(row, firstPixelFrom(xs[i], picture.width()),
                        firstPixelFrom(xs[i + 1], picture.width()));
        }
    }
}

}  // namespace

void drawFilledShapes(BitPicture& picture, std::span<const FilledShape> shapes) {
    std::vector<ShapeEdges> prepared;
    prepared.reserve(shapes.size());
    for (const FilledShape& shape : shapes) {
        prepared.push_back(edgesOf(shape, picture.height()));
    }
    forEachBand(picture.height(), kBandRows, [&](std::int64_t begin, std::int64_t end) {
        std::vector<const Edge*> near;
        std::vector<double> xs;
        for (const ShapeEdges& shape : prepared) {
            const std::int64_t from = std::max(begin, shape.firstRow);
            const std::int64_t to = std::min(end, shape.endRow);
            if (from < to) {
                drawShapeRows(picture, shape, from, to, near, xs);
            }
        }
    });
}

Outcome<BitPicture> renderFilledShapes(std::span<const FilledShape> shapes, std::int32_t width,
                                       std::int32_t height) {
    auto picture = BitPicture::blank(width, height);
    if (picture) {
        drawFilledShapes(picture.value(), shapes);
    }
    return picture;
}

}  // namespace halvo
