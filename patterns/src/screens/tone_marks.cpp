#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "effects/steady_trig.h"

#include "halvo/patterns/tone_outline.h"
#include "spot_shapes.h"

namespace halvo {

namespace {

// A mark that reaches no further than this past the sheet, in pixels, is still placed, so that
// rounding cannot drop one that touches the sheet.
constexpr double kReachMargin = 1e-6;
constexpr double kMmPerInch = 25.4;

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

// A wave's sine in cells: its length along the line and its amplitude across it.
struct WaveCourse {
    double length;
    double amplitude;

    explicit WaveCourse(const ToneScreen& screen)
        : length(static_cast<double>(screen.cellsPerSide()) /
                 static_cast<double>(screen.waveCycles())),
          amplitude(screen.request().waveHeightMm / 2 /
                    (screen.cellSide() / screen.request().dpi * kMmPerInch)) {}
};

// The most a chord of the sine strays from it, in pixels at the screen's resolution.
constexpr double kWaveChordError = 0.05;

// The strip of width `share` about the sine v = amplitude sin(2 pi u / length), u from about
// -cells / 2 to cells / 2 (a whole number of sines), its two edges the same chords of the sine
// moved by share / 2 either way: so its area is share times its length exactly, as the line's.
Outline waveStrip(const WaveCourse& wave, double share, double cells, double cellPixels) {
    // A chord of u across a sine of amplitude A strays by about A (pi u / length)^2 / 2.
    const double amplitudePixels = wave.amplitude * cellPixels;
    const auto perSine = static_cast<std::int64_t>(std::max(
        4.0, std::ceil(std::numbers::pi * std::sqrt(amplitudePixels / (2 * kWaveChordError)))));
    const auto sines = static_cast<std::int64_t>(std::ceil(cells / wave.length / 2));
    const std::int64_t middle = sines * perSine;
    const std::int64_t steps = 2 * middle;
    const auto course = [&](std::int64_t n, double across) {
        const double turns = static_cast<double>(n - middle) / static_cast<double>(perSine);
        const double sine =
            effects::steadySineCosine(2 * std::numbers::pi * static_cast<double>(n % perSine) /
                                      static_cast<double>(perSine))
                .sin;
        return CellPoint{turns * wave.length, wave.amplitude * sine + across};
    };
    const double half = share / 2;
    Outline strip;
    strip.start = course(0, -half);
    strip.pieces.reserve(static_cast<std::size_t>(2 * steps + 2));
    for (std::int64_t n = 1; n <= steps; ++n) {
        strip.pieces.push_back({course(n, -half), false, {}, false});
    }
    for (std::int64_t n = steps; n >= 0; --n) {
        strip.pieces.push_back({course(n, half), false, {}, false});
    }
    strip.pieces.push_back({strip.start, false, {}, false});
    return strip;
}

// The closed range [first, last] of whole t at which p(t) lies inside the box [low, high]
// along one axis, p(t) = start + t step, widened by one at each end so that rounding cannot
// leave out a t that is inside; first > last when none is.
struct Span {
    double first;
    double last;
};

Span spanInside(double start, double step, double low, double high) {
    if (step == 0) {
        return start >= low && start <= high ? Span{-std::numeric_limits<double>::infinity(),
                                                    std::numeric_limits<double>::infinity()}
                                             : Span{1, 0};
    }
    const double a = (low - start) / step;
    const double b = (high - start) / step;
    return {std::ceil(std::min(a, b)) - 1, std::floor(std::max(a, b)) + 1};
}

// The marks' outline and ground, and calls row(count, pointOf) for each row of the lattice
// that holds places, in order, pointOf(k) giving its k-th place (0 <= k < count); a row that
// returns false ends the walk. The places of a row of dots are the lattice points in reach of
// the sheet: the points of a line within reach of a rectangle are one run, so a row costs its
// two ends whatever the sheet's size.
template <class Row>
ToneMarks planMarks(const ToneScreen& screen, std::int64_t width, std::int64_t height, Row row) {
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
    if (screens::drawingOf(asked.shape).lines) {
        const double share = asked.valuePercent / 100;
        CellPoint middle = lattice.cellOf(w / 2, h / 2);
        const double length = std::hypot(w, h) / lattice.cellSide() + 2;
        double reach = share / 2;
        if (screen.waveCycles() > 0) {
            const WaveCourse wave(screen);
            // The strip starts a whole number of sines from the lattice's origin, as the
            // raster's do.
            middle.u = std::round(middle.u / wave.length) * wave.length;
            marks.outline = waveStrip(wave, share, length, lattice.cellSide());
            reach += wave.amplitude;
        } else {
            marks.outline = lineStrip(cell.outline, length);
        }
        const auto low = static_cast<std::int64_t>(std::floor(range.vLow - 2 * reach));
        const auto high = static_cast<std::int64_t>(std::ceil(range.vHigh + 2 * reach));
        for (std::int64_t j = low; j <= high; ++j) {
            const auto v = static_cast<double>(j);
            if (v + reach > range.vLow && v - reach < range.vHigh &&
                !row(1, [&](std::int64_t) { return lattice.at(middle.u, v); })) {
                break;
            }
        }
        return marks;
    }
    marks.outline = cell.outline;
    const double offset = cell.holes ? 0.5 : 0;
    const double reach = reachOf(cell.outline);
    const double reachPixels = reach * lattice.cellSide() + kReachMargin;
    const auto first = static_cast<std::int64_t>(std::floor(range.vLow - offset - reach));
    const auto last = static_cast<std::int64_t>(std::ceil(range.vHigh - offset + reach));
    for (std::int64_t j = first; j <= last; ++j) {
        const double v = static_cast<double>(j) + offset;
        const auto pointAt = [&](std::int64_t i) {
            return lattice.at(static_cast<double>(i) + offset, v);
        };
        const auto reaches = [&](std::int64_t i) {
            return squaredDistanceToSheet(pointAt(i), w, h) <= reachPixels * reachPixels;
        };
        // The run lies within the sheet's box grown by the reach; its ends are then found
        // point by point, as they may lie in the box's corners, out of reach.
        const SheetPoint start = pointAt(0);
        const Span across = spanInside(start.x, lattice.axisU.x, -reachPixels, w + reachPixels);
        const Span down = spanInside(start.y, lattice.axisU.y, -reachPixels, h + reachPixels);
        const double low = std::max(across.first, down.first);
        const double high = std::min(across.last, down.last);
        if (low > high) {
            continue;
        }
        auto i0 = static_cast<std::int64_t>(low);
        auto i1 = static_cast<std::int64_t>(high);
        while (i0 <= i1 && !reaches(i0)) {
            ++i0;
        }
        while (i1 >= i0 && !reaches(i1)) {
            --i1;
        }
        if (i0 <= i1 && !row(i1 - i0 + 1, [&](std::int64_t k) { return pointAt(i0 + k); })) {
            break;
        }
    }
    return marks;
}

}  // namespace

ToneMarks toneMarks(const ToneScreen& screen, std::int64_t width, std::int64_t height) {
    std::vector<SheetPoint> places;
    ToneMarks marks =
        planMarks(screen, width, height, [&](std::int64_t count, const auto& pointOf) {
            for (std::int64_t k = 0; k < count; ++k) {
                places.push_back(pointOf(k));
            }
            return true;
        });
    marks.places = std::move(places);
    return marks;
}

std::int64_t toneMarkCount(const ToneScreen& screen, std::int64_t width, std::int64_t height,
                           std::int64_t limit) {
    std::int64_t count = 0;
    planMarks(screen, width, height, [&](std::int64_t inRow, const auto&) {
        count += inRow;
        return count <= limit;
    });
    return count;
}

}  // namespace halvo
