#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "halvo/patterns/tone_outline.h"
#include "spot_shapes.h"

namespace halvo {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kHalf = 0.5;
// The distance from a cell's centre to the sides of its diamond |u| + |v| <= 1/2.
constexpr double kDiamondSide = 0.25 * std::numbers::sqrt2;
// Arcs shorter than this (in radians) are left out: their ends are one point.
constexpr double kShortestArc = 1e-12;
constexpr int kBisections = 200;

CellPoint onCircle(double radius, double angle) {
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

// The area of the part of a disc of radius r beyond a line d from its centre (d < r).
double segmentArea(double r, double d) {
    return r * r * std::acos(d / r) - d * std::sqrt(r * r - d * d);
}

// The area of the disc of radius r with the four segments beyond lines d from its centre cut
// off, the lines at right angles to each other (their segments must not overlap).
double clippedDiscArea(double r, double d) {
    const double disc = kPi * r * r;
    return r <= d ? disc : disc - 4 * segmentArea(r, d);
}

// The r in [low, high] where the rising area(r) reaches target.
template <class Area>
double radiusFor(double target, double low, double high, Area area) {
    for (int i = 0; i < kBisections && high - low > 0; ++i) {
        const double middle = 0.5 * (low + high);
        (area(middle) < target ? low : high) = middle;
    }
    return 0.5 * (low + high);
}

OutlinePiece lineTo(CellPoint to) {
    return {to, false, {}, false};
}

Outline polygon(std::initializer_list<CellPoint> corners) {
    Outline outline;
    outline.start = *corners.begin();
    for (const auto* it = corners.begin() + 1; it != corners.end(); ++it) {
        outline.pieces.push_back(lineTo(*it));
    }
    outline.pieces.push_back(lineTo(outline.start));
    return outline;
}

void addArc(Outline& outline, CellPoint to, CellPoint centre, bool positive) {
    outline.pieces.push_back({to, true, centre, positive});
}

// The disc of radius r about the origin cut by the four lines d from it whose normals point at
// 45, 135, 225 and 315 degrees (the sides of the diamond when d is kDiamondSide).
Outline discInDiamond(double r, double d) {
    const double cut = r <= d ? 0 : std::acos(d / r);
    Outline outline;
    outline.start = onCircle(r, -kPi / 4 + cut);
    for (int side = 0; side < 4; ++side) {
        const double normal = kPi / 4 + side * kPi / 2;
        if (kPi / 2 - 2 * cut > kShortestArc) {
            addArc(outline, onCircle(r, normal - cut), {}, true);
        }
        if (cut > 0) {
            outline.pieces.push_back(lineTo(onCircle(r, normal + cut)));
        }
    }
    return outline;
}

// The disc of radius r about the origin, in four quarter arcs.
Outline disc(double r) {
    Outline outline;
    outline.start = {r, 0};
    for (int quarter = 1; quarter <= 4; ++quarter) {
        addArc(outline, onCircle(r, quarter * kPi / 2), {}, true);
    }
    outline.pieces.back().to = outline.start;
    return outline;
}

// The white hole about a cell corner where the discs of radius r (1/2 < r < sqrt 2 / 2) about
// the four dot centres around it leave the page white: four arcs bending inward, meeting on
// the cell sides s from the corner.
Outline holeBetweenDiscs(double r) {
    const double s = kHalf - std::sqrt(r * r - kHalf * kHalf);
    const std::array<CellPoint, 4> corners{{{s, 0}, {0, s}, {-s, 0}, {0, -s}}};
    const std::array<CellPoint, 4> centres{
        {{kHalf, kHalf}, {-kHalf, kHalf}, {-kHalf, -kHalf}, {kHalf, -kHalf}}};
    Outline outline;
    outline.start = corners[0];
    for (std::size_t i = 0; i < corners.size(); ++i) {
        addArc(outline, corners[(i + 1) % corners.size()], centres[i], false);
    }
    return outline;
}

CellOutline roundCell(double share) {
    if (share <= kPi / 4) {
        return {false, disc(std::sqrt(share / kPi))};
    }
    if (share >= 1) {
        return {true, {}};
    }
    const double r = radiusFor(share, kHalf, kHalf * std::numbers::sqrt2,
                               [](double radius) { return clippedDiscArea(radius, kHalf); });
    return {true, holeBetweenDiscs(r)};
}

// Up to half the cell, the disc of area `share` clipped to the diamond.
Outline euclideanDot(double share) {
    const double r = radiusFor(share, 0, kHalf,
                               [](double radius) { return clippedDiscArea(radius, kDiamondSide); });
    return discInDiamond(r, kDiamondSide);
}

Outline diamond(double share) {
    const double t = std::sqrt(share / 2);
    return polygon({{t, 0}, {0, t}, {-t, 0}, {0, -t}});
}

// A dot up to half the cell, a hole of the same form past it; nothing at 0 and 100 %.
template <class Form>
CellOutline dotOrHole(double share, Form form) {
    if (share <= kHalf) {
        return {false, share > 0 ? form(share) : Outline{}};
    }
    return {true, share < 1 ? form(1 - share) : Outline{}};
}

// The signed area a cubic from p0 to p3 through p1 and p2 adds to its outline's.
double cubicArea(CellPoint p0, CellPoint p1, CellPoint p2, CellPoint p3) {
    const auto cross = [](CellPoint p, CellPoint q) { return p.u * q.v - p.v * q.u; };
    return (6 * cross(p0, p1) + 3 * cross(p0, p2) + cross(p0, p3) + 3 * cross(p1, p2) +
            3 * cross(p1, p3) + 6 * cross(p2, p3)) /
           20;
}

// The handle length, in radii, of the cubic that encloses the same area as an arc of the unit
// circle turning by `turn` (0 to a quarter turn), the arc from -turn / 2 to turn / 2. The
// cubic's area is quadratic in the handle; of its two roots the one near the usual
// 4/3 tan(turn / 4) is taken.
double areaTrueHandle(double turn) {
    const double half = turn / 2;
    const double c = std::cos(half);
    const double s = std::sin(half);
    const auto excess = [&](double h) {
        return cubicArea({c, -s}, {c + h * s, -s + h * c}, {c + h * s, s - h * c}, {c, s}) - half;
    };
    // excess(h) = e0 + e1 h + e2 h^2, from three of its values.
    const double e0 = excess(0);
    const double atOne = excess(1);
    const double atMinusOne = excess(-1);
    const double e2 = (atOne + atMinusOne) / 2 - e0;
    const double e1 = (atOne - atMinusOne) / 2;
    const double usual = 4.0 / 3.0 * std::tan(turn / 4);
    if (std::abs(e2) < 1e-300) {
        return e1 != 0 ? -e0 / e1 : usual;
    }
    const double root = std::sqrt(std::max(0.0, e1 * e1 - 4 * e2 * e0));
    const double first = (-e1 + root) / (2 * e2);
    const double second = (-e1 - root) / (2 * e2);
    return std::abs(first - usual) < std::abs(second - usual) ? first : second;
}

CurvePiece arcAsCurve(CellPoint from, const OutlinePiece& arc) {
    const double fromAngle = std::atan2(from.v - arc.centre.v, from.u - arc.centre.u);
    const double toAngle = std::atan2(arc.to.v - arc.centre.v, arc.to.u - arc.centre.u);
    const double sense = arc.positive ? 1 : -1;
    const double turn = std::remainder(sense * (toAngle - fromAngle), 2 * kPi);
    const double radius = std::hypot(from.u - arc.centre.u, from.v - arc.centre.v);
    const double handle = areaTrueHandle(std::abs(turn)) * radius * sense;
    // Tangents in the direction of travel: the radius turned by a quarter in the arc's sense.
    return {{from.u - handle * std::sin(fromAngle), from.v + handle * std::cos(fromAngle)},
            {arc.to.u + handle * std::sin(toAngle), arc.to.v - handle * std::cos(toAngle)},
            arc.to,
            true};
}

}  // namespace

CellOutline cellOutline(SpotShape shape, double valuePercent) {
    return screens::drawingOf(shape).outline(std::clamp(valuePercent / 100, 0.0, 1.0));
}

std::vector<CurvePiece> curvePieces(const Outline& outline) {
    std::vector<CurvePiece> curves;
    curves.reserve(outline.pieces.size());
    CellPoint from = outline.start;
    for (const OutlinePiece& piece : outline.pieces) {
        curves.push_back(piece.arc ? arcAsCurve(from, piece)
                                   : CurvePiece{piece.to, piece.to, piece.to, false});
        from = piece.to;
    }
    return curves;
}

namespace screens {

CellOutline roundOutline(double share) {
    return share > 0 ? roundCell(share) : CellOutline{};
}

CellOutline euclideanOutline(double share) {
    return dotOrHole(share, euclideanDot);
}

CellOutline diamondOutline(double share) {
    return dotOrHole(share, diamond);
}

CellOutline squareOutline(double share) {
    if (share <= 0) {
        return {};
    }
    const double s = std::sqrt(share) / 2;
    return {false, polygon({{s, -s}, {s, s}, {-s, s}, {-s, -s}})};
}

// Two lines of width w at right angles black 2 w - w^2 of the cell: the white is the square of
// side 1 - w about the cell's corner, a hole of the black ground.
CellOutline crossOutline(double share) {
    if (share <= 0) {
        return {};
    }
    if (share >= 1) {
        return {true, {}};
    }
    const double s = std::sqrt(1 - share) / 2;
    return {true, polygon({{s, -s}, {s, s}, {-s, s}, {-s, -s}})};
}

CellOutline lineOutline(double share) {
    if (share <= 0) {
        return {};
    }
    const double w = share / 2;
    return {false, polygon({{kHalf, -w}, {kHalf, w}, {-kHalf, w}, {-kHalf, -w}})};
}

}  // namespace screens

}  // namespace halvo
