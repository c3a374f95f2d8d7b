#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "halvo/patterns/screen.h"

namespace halvo {

// A point in a cell's own units: u along the screen's first axis, v along its second, a cell
// 1 x 1.
struct CellPoint {
    double u = 0;
    double v = 0;
};

// One piece of a closed outline, from the end of the piece before it to `to`: a straight line,
// or an arc of the circle about `centre` turning by at most a quarter turn, in the positive
// sense (from the u axis toward the v axis) or against it.
struct OutlinePiece {
    CellPoint to;
    bool arc = false;
    CellPoint centre;       // arcs only
    bool positive = false;  // arcs only
};

// A closed outline, from start through every piece back to start; no pieces: nothing.
struct Outline {
    CellPoint start;
    std::vector<OutlinePiece> pieces;
};

// What every cell of a tone holds, in the continuous geometry of the shape's spot function:
// the black dot about the cell's centre (0, 0), or, once the dots have joined into a black
// ground (holes), the white hole about the cell's corner (1/2, 1/2). Its black share is the
// tone value exactly, to rounding.
struct CellOutline {
    bool holes = false;
    Outline outline;
};

// The cell of shape at valuePercent (clamped to 0 to 100). Round: the disc of the needed area,
// clipped to its cell once dots join (holes past pi / 4); euclidean: the disc clipped to the
// diamond |u| + |v| <= 1/2, holes of the same form past 50 %; diamond: the diamond, holes past
// 50 %; square: the square; line: the cell's piece of a line |v| <= value / 2. 0 % is an empty
// dot; 100 % an empty hole, or a dot filling the cell for square and line.
CellOutline cellOutline(SpotShape shape, double valuePercent);

// A piece of an outline as PDF draws it: a straight line to `to`, or a cubic Bezier curve
// through c1 and c2 to `to`.
struct CurvePiece {
    CellPoint c1;
    CellPoint c2;
    CellPoint to;
    bool curve = false;
};

// The outline with each arc replaced by the cubic with the same ends and end tangents that
// encloses the same area; lines stay lines.
std::vector<CurvePiece> curvePieces(const Outline& outline);

// A tone over a sheet as marks: one outline, placed at each place so that a cell point (u, v)
// lies at place + u axisU + v axisV. The page is white with black marks, or with blackGround
// black with white ones.
struct ToneMarks {
    bool blackGround = false;
    Outline outline;
    SheetPoint axisU;
    SheetPoint axisV;
    std::vector<SheetPoint> places;
};

// The marks of the screen over a width x height sheet (sides of at least 0): each dot or hole
// that reaches into the sheet, on the snapped lattice whose dot centres the raster's are, and
// for line one mark a line, long enough to cross the sheet. None at 0 and 100 %, which are a
// white and a black page.
ToneMarks toneMarks(const ToneScreen& screen, std::int64_t width, std::int64_t height);

// The number of places toneMarks gives, without making them, at a cost of one step a row of the
// lattice; the count stops once it passes limit (at least 0), at some number above it.
std::int64_t toneMarkCount(const ToneScreen& screen, std::int64_t width, std::int64_t height,
                           std::int64_t limit = std::numeric_limits<std::int64_t>::max());

}  // namespace halvo
