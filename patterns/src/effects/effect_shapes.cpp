// The shapes of the effect lines: focus lines, speed lines and the flash burst, each line a
// convex polygon cut to the sheet's rectangle.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "halvo/patterns/effect_lines.h"
#include "halvo/patterns/random.h"
#include "steady_trig.h"

namespace halvo {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kChordError = 0.01;  // pixels an arc's chords may stray from it
constexpr double kNarrowing = 0.9;    // a spike's base narrowed by a tenth at a time
constexpr int kMaxNarrowings = 400;   // 0.9^400 is below 1e-18

struct Vec {
    double x;
    double y;
};

SheetPoint along(SheetPoint from, Vec direction, double distance) {
    return {from.x + direction.x * distance, from.y + direction.y * distance};
}

// The unit vector at `radians` from the direction to the right, turning toward +y.
Vec unitAt(double radians) {
    const effects::SineCosine turn = effects::steadySineCosine(radians);
    return {turn.cos, turn.sin};
}

// The length of (x, y), by the square root that every machine rounds alike.
double lengthOf(double x, double y) {
    return std::sqrt(x * x + y * y);
}

// The random source the draws of one effect come from.
RandomSource seeded(std::int64_t seed) {
    RandomSource random([seed] { return seed; });
    random.Reseed();
    return random;
}

// A uniform draw in [0, 1) from one 32-bit output.
double unitDraw(RandomSource& random) {
    return random.next() * 0x1p-32;
}

// The part of a convex ring on the inner side of the line where keep(p) >= 0 (keep linear).
template <class Keep>
Ring clipAgainst(const Ring& ring, Keep keep) {
    Ring out;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const SheetPoint a = ring[i];
        const SheetPoint b = ring[(i + 1) % ring.size()];
        const double ka = keep(a);
        const double kb = keep(b);
        if (ka >= 0) {
            out.push_back(a);
        }
        if ((ka >= 0) != (kb >= 0)) {
            const double t = ka / (ka - kb);
            out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
    }
    return out;
}

// The part of a convex ring inside the width x height sheet.
Ring clipToSheet(Ring ring, const EffectSheet& sheet) {
    const double w = sheet.width;
    const double h = sheet.height;
    ring = clipAgainst(ring, [](SheetPoint p) { return p.x; });
    ring = clipAgainst(ring, [w](SheetPoint p) { return w - p.x; });
    ring = clipAgainst(ring, [](SheetPoint p) { return p.y; });
    ring = clipAgainst(ring, [h](SheetPoint p) { return h - p.y; });
    return ring;
}

// Adds the convex ring, cut to the sheet, as one shape, unless nothing of it is left.
void addClipped(std::vector<FilledShape>& shapes, Ring ring, const EffectSheet& sheet) {
    Ring clipped = clipToSheet(std::move(ring), sheet);
    if (clipped.size() >= 3) {
        shapes.push_back({{std::move(clipped)}});
    }
}

// The distance from an ellipse's centre to the ellipse (semi-axes a and b along x and y) in
// the unit direction d.
double ellipseReach(double a, double b, Vec d) {
    return 1 / lengthOf(d.x / a, d.y / b);
}

// The distance from p, on the sheet, to the sheet's edge in the unit direction d.
double edgeReach(SheetPoint p, Vec d, const EffectSheet& sheet) {
    double reach = std::numeric_limits<double>::infinity();
    if (d.x > 0) {
        reach = std::min(reach, (sheet.width - p.x) / d.x);
    } else if (d.x < 0) {
        reach = std::min(reach, -p.x / d.x);
    }
    if (d.y > 0) {
        reach = std::min(reach, (sheet.height - p.y) / d.y);
    } else if (d.y < 0) {
        reach = std::min(reach, -p.y / d.y);
    }
    return reach;
}

// The distance from p to the sheet's farthest corner.
double farthestCorner(SheetPoint p, const EffectSheet& sheet) {
    const double dx = std::max(p.x, sheet.width - p.x);
    const double dy = std::max(p.y, sheet.height - p.y);
    return lengthOf(dx, dy);
}

double pixelsPerMm(const EffectSheet& sheet) {
    return sheet.dpi / kMmPerInch;
}

// An ellipse about a centre, its axes along the sheet's, in pixels.
struct Ellipse {
    SheetPoint centre;
    double a;
    double b;

    // The point of the ellipse in the direction at `radians` from the centre.
    SheetPoint pointToward(double radians) const {
        const Vec d = unitAt(radians);
        return along(centre, d, ellipseReach(a, b, d));
    }
};

// The wedge of a focus line from its inner end `tip` along d, halfWidth wide to either side
// where its axis leaves the sheet, reaching past the sheet's farthest corner.
Ring focusWedge(SheetPoint tip, Vec d, double halfWidth, const EffectSheet& sheet) {
    const double toEdge = edgeReach(tip, d, sheet);
    const double far = farthestCorner(tip, sheet) + 1;
    const double spread = halfWidth / toEdge * far;
    const SheetPoint end = along(tip, d, far);
    const Vec across{-d.y, d.x};
    return {tip, along(end, across, spread), along(end, across, -spread)};
}

// The ring of a speed line from start to end, halfWidth wide where it is widest.
Ring speedRing(SheetPoint start, SheetPoint end, double halfWidth, Taper taper) {
    const double length = lengthOf(end.x - start.x, end.y - start.y);
    const Vec across{-(end.y - start.y) / length, (end.x - start.x) / length};
    switch (taper) {
        case Taper::Start:
            return {start, along(end, across, halfWidth), along(end, across, -halfWidth)};
        case Taper::End:
            return {along(start, across, halfWidth), end, along(start, across, -halfWidth)};
        case Taper::Both:
            break;
    }
    const SheetPoint middle{(start.x + end.x) / 2, (start.y + end.y) / 2};
    return {start, along(middle, across, halfWidth), end, along(middle, across, -halfWidth)};
}

// The half angle of a spike's base at `angle`, rooted at `root` on the inner ellipse: `wanted`,
// narrowed by tenths until neither side of the triangle from the root to the base points into
// the inner ellipse (each has no part along the ellipse's inward normal at the root), so the
// triangle, and every shorter spike on the same base, keeps out of the inner ellipse, which
// lies wholly on its inner side of the tangent there. Narrowing ends: a base at the spike's
// own angle lies straight out from the root.
double spikeHalfAngle(const Ellipse& inner, const Ellipse& outer, SheetPoint root, double angle,
                      double wanted) {
    const Vec normal{(root.x - inner.centre.x) / (inner.a * inner.a),
                     (root.y - inner.centre.y) / (inner.b * inner.b)};
    const auto outward = [&](double turn) {
        const SheetPoint corner = outer.pointToward(angle + turn);
        return (corner.x - root.x) * normal.x + (corner.y - root.y) * normal.y >= 0;
    };
    double half = wanted;
    for (int i = 0; i < kMaxNarrowings && !(outward(half) && outward(-half)); ++i) {
        half *= kNarrowing;
    }
    return half;
}

// The ring of the outer ellipse through every spike's base, the bases (bases[2 i] and
// bases[2 i + 1]) at the angles `step` i -+ half[i] about the centre, the stretch from each
// base to the next as chords within kChordError, turning against the sheet's rectangle
// (0,0) (w,0) (w,h) (0,h).
Ring baseRing(const Ellipse& outer, const std::vector<SheetPoint>& bases,
              const std::vector<double>& half, double step) {
    // The ellipse is a circle of radius `longer` squeezed along one axis, which brings no
    // point farther from a chord: chords of the circle over a step s of its angle stray
    // longer (1 - cos(s / 2)) <= longer s^2 / 8 from it, kChordError for this s. A step of the
    // angle about the centre moves that angle by at most the ratio of the axes times as much.
    const double longer = std::max(outer.a, outer.b);
    const double parameterStep = std::sqrt(8 * kChordError / longer);
    const double angleStep = parameterStep * std::min(outer.a, outer.b) / longer;
    Ring ring;
    for (std::size_t i = 0; i < half.size(); ++i) {
        ring.push_back(bases[2 * i]);
        ring.push_back(bases[2 * i + 1]);
        const double from = step * static_cast<double>(i) + half[i];
        const double span = step - half[i] - half[(i + 1) % half.size()];
        const auto chords = static_cast<std::int64_t>(std::ceil(span / angleStep));
        for (std::int64_t k = 1; k < chords; ++k) {
            ring.push_back(outer.pointToward(from + span * static_cast<double>(k) /
                                                        static_cast<double>(chords)));
        }
    }
    std::reverse(ring.begin(), ring.end());
    return ring;
}

// The sheet's extent along the unit direction d and across it (along (-d.y, d.x)), as the
// projections of its corners on each.
struct SheetExtent {
    double alongMin = std::numeric_limits<double>::infinity();
    double alongMax = -std::numeric_limits<double>::infinity();
    double acrossMin = std::numeric_limits<double>::infinity();
    double acrossMax = -std::numeric_limits<double>::infinity();
};

SheetExtent extentOf(const EffectSheet& sheet, Vec d) {
    const double w = sheet.width;
    const double h = sheet.height;
    SheetExtent extent;
    for (const SheetPoint corner :
         {SheetPoint{0, 0}, SheetPoint{w, 0}, SheetPoint{0, h}, SheetPoint{w, h}}) {
        const double u = corner.x * d.x + corner.y * d.y;
        const double v = corner.y * d.x - corner.x * d.y;
        extent.alongMin = std::min(extent.alongMin, u);
        extent.alongMax = std::max(extent.alongMax, u);
        extent.acrossMin = std::min(extent.acrossMin, v);
        extent.acrossMax = std::max(extent.acrossMax, v);
    }
    return extent;
}

// The sheet's rectangle less the ring `hole` inside it (turning the other way).
FilledShape sheetWithout(Ring hole, const EffectSheet& sheet) {
    const double w = sheet.width;
    const double h = sheet.height;
    FilledShape outside{{Ring{{0, 0}, {w, 0}, {w, h}, {0, h}}}};
    if (hole.size() >= 3) {
        outside.rings.push_back(std::move(hole));
    }
    return outside;
}

std::vector<FilledShape> focusLines(const FocusSettings& settings, const EffectSheet& sheet,
                                    std::int64_t seed) {
    const double px = pixelsPerMm(sheet);
    const Ellipse inner{{settings.centreX * px, settings.centreY * px},
                        settings.innerWidth * px / 2,
                        settings.innerHeight * px / 2};
    const auto count = static_cast<std::int64_t>(settings.count);
    RandomSource random = seeded(seed);
    std::vector<FilledShape> shapes;
    for (std::int64_t i = 0; i < count; ++i) {
        const double shift = settings.spacingJitter / 100 * (unitDraw(random) - 0.5);
        const double stretch = 1 + settings.lengthJitter / 100 * unitDraw(random);
        const Vec d =
            unitAt(kTwoPi * (static_cast<double>(i) + shift) / static_cast<double>(count));
        const double reach = ellipseReach(inner.a, inner.b, d) * stretch;
        if (reach < edgeReach(inner.centre, d, sheet)) {
            addClipped(shapes,
                       focusWedge(along(inner.centre, d, reach), d, settings.width * px / 2, sheet),
                       sheet);
        }
    }
    return shapes;
}

std::vector<FilledShape> speedLines(const SpeedSettings& settings, const EffectSheet& sheet,
                                    std::int64_t seed) {
    const double px = pixelsPerMm(sheet);
    const Vec up = unitAt(settings.angle * std::numbers::pi / 180);
    const Vec d{up.x, -up.y};  // counter-clockwise on the sheet, y downward
    const Vec across{-d.y, d.x};
    const SheetExtent extent = extentOf(sheet, d);
    const double breadth = extent.acrossMax - extent.acrossMin;
    const auto count = settings.count > 0
                           ? static_cast<std::int64_t>(settings.count)
                           : static_cast<std::int64_t>(breadth / (settings.spacing * px)) + 1;
    const double spacing = settings.count > 0 ? breadth / settings.count : settings.spacing * px;
    RandomSource random = seeded(seed);
    std::vector<FilledShape> shapes;
    for (std::int64_t i = 0; i < count; ++i) {
        const double length =
            settings.length * px * (1 - settings.lengthJitter / 100 * unitDraw(random));
        const double middleAlong =
            extent.alongMin + unitDraw(random) * (extent.alongMax - extent.alongMin);
        const double middleAcross =
            (extent.acrossMin + extent.acrossMax) / 2 +
            (static_cast<double>(i) - static_cast<double>(count - 1) / 2) * spacing;
        const SheetPoint middle = along(along({0, 0}, d, middleAlong), across, middleAcross);
        if (length > 0) {
            addClipped(shapes,
                       speedRing(along(middle, d, -length / 2), along(middle, d, length / 2),
                                 settings.width * px / 2, settings.taper),
                       sheet);
        }
    }
    return shapes;
}

std::vector<FilledShape> flashSpikes(const FlashSettings& settings, const EffectSheet& sheet,
                                     std::int64_t seed) {
    const double px = pixelsPerMm(sheet);
    const SheetPoint centre{settings.centreX * px, settings.centreY * px};
    const Ellipse inner{centre, settings.innerWidth * px / 2, settings.innerHeight * px / 2};
    const Ellipse outer{centre, settings.outerWidth * px / 2, settings.outerHeight * px / 2};
    const auto count = static_cast<std::int64_t>(settings.count);
    const double step = kTwoPi / static_cast<double>(count);
    RandomSource random = seeded(seed);
    std::vector<FilledShape> shapes;
    std::vector<SheetPoint> bases;
    std::vector<double> halves;
    for (std::int64_t i = 0; i < count; ++i) {
        const double angle = step * static_cast<double>(i);
        const double reach = ellipseReach(outer.a, outer.b, unitAt(angle));
        const SheetPoint root = inner.pointToward(angle);
        const double half = spikeHalfAngle(inner, outer, root, angle,
                                           std::min(settings.width * px / 2 / reach, step / 2));
        const SheetPoint first = outer.pointToward(angle - half);
        const SheetPoint second = outer.pointToward(angle + half);
        const double rise = settings.lengthJitter / 100 * unitDraw(random);
        const SheetPoint tip{root.x + rise * ((first.x + second.x) / 2 - root.x),
                             root.y + rise * ((first.y + second.y) / 2 - root.y)};
        addClipped(shapes, {first, tip, second}, sheet);
        bases.insert(bases.end(), {first, second});
        halves.push_back(half);
    }
    if (settings.fillOutside) {
        shapes.push_back(
            sheetWithout(clipToSheet(baseRing(outer, bases, halves, step), sheet), sheet));
    }
    return shapes;
}

// The shapes `make` gives, unless `why` says why the settings are refused.
template <class Make>
Outcome<std::vector<FilledShape>> unlessRefused(const std::optional<std::string>& why, Make make) {
    if (why) {
        return Outcome<std::vector<FilledShape>>::failure(*why);
    }
    return make();
}

}  // namespace

Outcome<std::vector<FilledShape>> focusShapes(const FocusSettings& settings,
                                              const EffectSheet& sheet, std::int64_t seed) {
    return unlessRefused(focusProblem(settings, sheet),
                         [&] { return focusLines(settings, sheet, seed); });
}

Outcome<std::vector<FilledShape>> speedShapes(const SpeedSettings& settings,
                                              const EffectSheet& sheet, std::int64_t seed) {
    return unlessRefused(speedProblem(settings, sheet),
                         [&] { return speedLines(settings, sheet, seed); });
}

Outcome<std::vector<FilledShape>> flashShapes(const FlashSettings& settings,
                                              const EffectSheet& sheet, std::int64_t seed) {
    return unlessRefused(flashProblem(settings, sheet),
                         [&] { return flashSpikes(settings, sheet, seed); });
}

}  // namespace halvo
