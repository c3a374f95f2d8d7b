#include <algorithm>
#include <cmath>

#include "halvo/patterns/tone_outline.h"

namespace halvo {

namespace {

// A mark that reaches no further than this past the sheet, in pixels, is still placed, so that
// rounding cannot drop one that touches the sheet.
constexpr double kReachMargin = 1e-6;

// The screen's lattice on the sheet: cell point (u, v) lies at pixel u axisU + v axisV, with
// axisU = (a, b) / k and axisV = (-b, a) / k, so the dot centres are the raster's.
struct Lattice {
    SheetPoint axisU;
    SheetPoint axisV;

    explicit Lattice(const ToneScreen& screen) {
        const PixelStep side = screen.superCellSide();
        const double k = screen.cellsPerSide();
        axisU = {static_cast<double>(side.x) / k, static_cast<double>(side.y) / k};
        axisV = {-axisU.y, axisU.x};
    }

    CellPoint cellOf(double x, double y) const {
        const double perCell = 1 / (axisU.x * axisU.x + axisU.y * axisU.y);
        return {(axisU.x * x + axisU.y * y) * perCell, (axisU.x * y - axisU.y * x) * perCell};
    }

    SheetPoint at(double u, double v) const {
        return {u * axisU.x + v * axisV.x, u * axisU.y + v * axisV.y};
    }

    double cellSide() const { return std::hypot(axisU.x, axisU.y); }
};

// The range of cell coordinates the sheet's corners take.
struct CellRange {
    double uLow = 0;
    double uHigh = 0;
    double vLow = 0;
    double vHigh = 0;
};

CellRange rangeOf(const Lattice& lattice, double width, double height) {
    CellRange range;
    bool first = true;
    for (const SheetPoint corner : {SheetPoint{0, 0}, {width, 0}, {0, height}, {width, height}}) {
        const CellPoint c = lattice.cellOf(corner.x, corner.y);
        if (first) {
            range = {c.u, c.u, c.v, c.v};
            first = false;
        }
        range = {std::min(range.uLow, c.u), std::max(range.uHigh, c.u), std::min(range.vLow, c.v),
                 std::max(range.vHigh, c.v)};
    }
    return range;
}

// How far the outline reaches from its centre: the furthest of its ends, which for the
// outlines of cellOutline is the furthest of any of its points.
double reachOf(const Outline& outline) {
    double reach = std::hypot(outline.start.u, outline.start.v);
    for (const OutlinePiece& piece : outline.pieces) {
        reach = std::max(reach, std::hypot(piece.to.u, piece.to.v));
    }
    return reach;
}

double squaredDistanceToSheet(SheetPoint p, double width, double height) {
    const double dx = std::max({0.0, -p.x, p.x - width});
    const double dy = std::max({0.0, -p.y, p.y - height});
    return dx * dx + dy * dy;
}

// The line's piece of a cell stretched along the line to the given length in cells.
Outline lineStrip(const Outline& cellPiece, double length) {
    Outline strip = cellPiece;
    strip.start.u *= length;
    for (OutlinePiece& piece : strip.pieces) {
        piece.to.u *= length;
    }
    return strip;
}

// The marks' outline and ground, and calls place(point) for every place, in rows of the
// lattice.
template <class Place>
ToneMarks planMarks(const ToneScreen& screen, std::int64_t width, std::int64_t height,
                    Place place) {
    ToneMarks marks;
    const Lattice lattice(screen);
    marks.axisU = lattice.axisU;
    marks.axisV = lattice.axisV;
    const ToneRequest& asked = screen.request();
    if (asked.valuePercent <= 0 || asked.valuePercent >= 100 || width <= 0 || height <= 0) {
        marks.blackGround = asked.valuePercent >= 100;
        return marks;
    }
    const CellOutline cell = cellOutline(asked.shape, asked.valuePercent);
    marks.blackGround = cell.holes;
    const auto w = static_cast<double>(width);
    const auto h = static_cast<double>(height);
    const CellRange range = rangeOf(lattice, w, h);
    if (asked.shape == SpotShape::Line) {
        const double share = asked.valuePercent / 100;
        const CellPoint middle = lattice.cellOf(w / 2, h / 2);
        marks.outline = lineStrip(cell.outline, std::hypot(w, h) / lattice.cellSide() + 2);
        const auto low = static_cast<std::int64_t>(std::floor(range.vLow - share));
        const auto high = static_cast<std::int64_t>(std::ceil(range.vHigh + share));
        for (std::int64_t j = low; j <= high; ++j) {
            const auto v = static_cast<double>(j);
            if (v + share / 2 > range.vLow && v - share / 2 < range.vHigh) {
                place(lattice.at(middle.u, v));
            }
        }
        return marks;
    }
    marks.outline = cell.outline;
    const double offset = cell.holes ? 0.5 : 0;
    const double reach = reachOf(cell.outline);
    const double reachPixels = reach * lattice.cellSide() + kReachMargin;
    const auto first = [&](double low) {
        return static_cast<std::int64_t>(std::floor(low - offset - reach));
    };
    const auto last = [&](double high) {
        return static_cast<std::int64_t>(std::ceil(high - offset + reach));
    };
    for (std::int64_t j = first(range.vLow); j <= last(range.vHigh); ++j) {
        for (std::int64_t i = first(range.uLow); i <= last(range.uHigh); ++i) {
            const SheetPoint p =
                lattice.at(static_cast<double>(i) + offset, static_cast<double>(j) + offset);
            if (squaredDistanceToSheet(p, w, h) <= reachPixels * reachPixels) {
                place(p);
            }
        }
    }
    return marks;
}

}  // namespace

ToneMarks toneMarks(const ToneScreen& screen, std::int64_t width, std::int64_t height) {
    std::vector<SheetPoint> places;
    ToneMarks marks = planMarks(screen, width, height, [&](SheetPoint p) { places.push_back(p); });
    marks.places = std::move(places);
    return marks;
}

std::int64_t toneMarkCount(const ToneScreen& screen, std::int64_t width, std::int64_t height) {
    std::int64_t count = 0;
    planMarks(screen, width, height, [&](SheetPoint) { ++count; });
    return count;
}

}  // namespace halvo
