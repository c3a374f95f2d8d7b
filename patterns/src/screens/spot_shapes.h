#pragma once

#include <cstdint>

#include "halvo/patterns/screen.h"
#include "halvo/patterns/tone_outline.h"

namespace halvo::screens {

// How the engine draws one dot shape of kSpotShapes.
struct SpotShapeDrawing {
    SpotShape shape;
    // The spot function in whole numbers: smaller turns black first. u and v are a pixel's
    // distances from its dot centre along the two cell axes, 0 to n (half a cell).
    std::int64_t (*spotKey)(std::int64_t u, std::int64_t v, std::int64_t n);
    // Where the front of a growing dot stands when it reaches the pixel, as a distance in the
    // same units as u and v: it moves about one unit for each unit the dot grows outward.
    // Increasing with the spot key within each part of the cell where the key is one formula.
    double (*frontDistance)(std::int64_t u, std::int64_t v, std::int64_t n);
    // The cell's outline with `share` (0 to 1) of it black, as cellOutline gives it.
    CellOutline (*outline)(double share);
    // Whether the dots are lines along the screen's angle, each row of cells one strip.
    bool lines;
};

// The drawing of a shape, found in the table whose rows follow kSpotShapes (the build checks
// it); for a value that is no SpotShape, one that ranks every pixel alike and outlines nothing.
const SpotShapeDrawing& drawingOf(SpotShape shape);

// How far a wave's line stands across its straight course, in doubled cell units (a cell spans
// twoN), at doubled cell coordinate u along it, the super-cell's side of cellsPerSide cells
// holding `cycles` sines of `amplitude` cells (half the height): twoN amplitude
// sin(2 pi u cycles / (twoN cellsPerSide)), rounded, the same on every machine. 0 for cycles 0.
std::int64_t waveShift(std::int64_t u, std::int64_t twoN, std::int64_t cellsPerSide,
                       std::int64_t cycles, double amplitude);

// The outlines of the shapes, from tone_outline.cpp, `share` 0 to 1.
CellOutline roundOutline(double share);
CellOutline euclideanOutline(double share);
CellOutline squareOutline(double share);
CellOutline diamondOutline(double share);
CellOutline lineOutline(double share);
CellOutline crossOutline(double share);

}  // namespace halvo::screens
