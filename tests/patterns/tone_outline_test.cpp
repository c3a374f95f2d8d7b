/*
 * Checks the outlines of single dots, holes and lines, and where they are placed on a sheet,
 * against geometry worked out independently here. The two traced() helpers turn an outline of arcs
 * or of cubic curves into a fine closed polygon. Its area, through polygonArea and blackShare,
 * must give back the tone value, and its farthest point tells how far a mark reaches. The mark
 * tests then walk a patch of the lattice wider than the sheet and compare the places that reach
 * into it with what toneMarks returns and toneMarkCount counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "every_shape.h"
#include "halvo/patterns/screen.h"
#include "halvo/patterns/tone_outline.h"

namespace halvo {
namespace {

constexpr auto kShapes = halvo::testing::kEveryShape;
// A quarter turn in 4000 steps moves about 0.0004 radians a step. The chords then lose about 3e-8
// of a disc's area, far below the 1e-6 the area checks allow, so a failure there points at the
// outline and not at the tracing.
constexpr int kStepsPerPiece = 4000;

// The outline traced as a fine polygon, each arc and curve followed point by point.
std::vector<CellPoint> traced(const Outline& outline) {
    // The start is in the list before any piece, so an outline without pieces gives one point and
    // an area of 0.
    std::vector<CellPoint> points{outline.start};
    for (const OutlinePiece& piece : outline.pieces) {
        const CellPoint from = points.back();
        if (!piece.arc) {
            points.push_back(piece.to);
            continue;
        }
        const double r = std::hypot(from.u - piece.centre.u, from.v - piece.centre.v);
        // The radius is taken from where the piece begins. The end has to lie on the same circle,
        // or the traced arc would stop beside piece.to and the next piece would start from the
        // wrong point.
        EXPECT_NEAR(std::hypot(piece.to.u - piece.centre.u, piece.to.v - piece.centre.v), r, 1e-12);
        const double start = std::atan2(from.v - piece.centre.v, from.u - piece.centre.u);
        const double end = std::atan2(piece.to.v - piece.centre.v, piece.to.u - piece.centre.u);
        // The remainder is the short way round, from -pi to pi; the flag then decides the
        // direction. From 170 to -170 degrees the difference of -340 becomes +20, which stands for
        // a positive arc and turns into -340 for a negative one.
        double turn = std::remainder(end - start, 2 * std::numbers::pi);
        if (piece.positive != (turn > 0)) {
            turn += piece.positive ? 2 * std::numbers::pi : -2 * std::numbers::pi;
        }
        // No arc may pass a quarter turn. This also catches a wrong direction flag, because going
        // the other way round makes the turn at least pi.
        EXPECT_LE(std::abs(turn), std::numbers::pi / 2 + 1e-12);
        for (int i = 1; i <= kStepsPerPiece; ++i) {
            const double angle = start + turn * i / kStepsPerPiece;
            points.push_back(
                {piece.centre.u + r * std::cos(angle), piece.centre.v + r * std::sin(angle)});
        }
    }
    return points;
}

// A curve piece holds its two control points and its end but not its beginning, so the start is
// passed separately and each piece continues from the last point traced.
std::vector<CellPoint> traced(CellPoint start, const std::vector<CurvePiece>& curves) {
    std::vector<CellPoint> points{start};
    for (const CurvePiece& piece : curves) {
        const CellPoint p0 = points.back();
        if (!piece.curve) {
            points.push_back(piece.to);
            continue;
        }
        for (int i = 1; i <= kStepsPerPiece; ++i) {
            const double t = static_cast<double>(i) / kStepsPerPiece;
            const double s = 1 - t;
            // The cubic Bezier weights. At t = 1 the first three vanish and the last is 1, so a
            // curve ends exactly on piece.to and no rounding is carried into the next piece.
            const auto mix = [&](double a, double b, double c, double d) {
                return s * s * s * a + 3 * s * s * t * b + 3 * s * t * t * c + t * t * t * d;
            };
            points.push_back({mix(p0.u, piece.c1.u, piece.c2.u, piece.to.u),
                              mix(p0.v, piece.c1.v, piece.c2.v, piece.to.v)});
        }
    }
    return points;
}

// The shoelace sum, with abs so that the direction of travel does not matter. No closing edge is
// added: the last point must repeat the first. The unit square listed as five points sums to 2 and
// gives 1; a single point gives 0.
double polygonArea(const std::vector<CellPoint>& points) {
    double twice = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        twice += points[i].u * points[i + 1].v - points[i + 1].u * points[i].v;
    }
    return std::abs(twice) / 2;
}

// Areas are in cells, so the whole cell is 1. A hole of area 0.1 leaves 0.9 black, while a dot of
// area 0.1 is 0.1 black.
double blackShare(bool holes, double outlineArea) {
    return holes ? 1 - outlineArea : outlineArea;
}

TEST(ToneOutline, BlackShareOfTheCellIsTheValueExactlyWithArcsAndWithTheirCurves) {
    // 78.5 and 78.6 lie on either side of pi / 4 = 78.54 %, where a disc of radius half a cell
    // touches its neighbours. At 0 and 100 the traced area is 0, so the holes flag alone has to
    // give the right share.
    const double values[] = {0, 0.5, 12, 39.27, 50, 60, 78.5, 78.6, 90, 99.5, 100};
    for (const SpotShape shape : kShapes) {
        for (const double value : values) {
            SCOPED_TRACE(std::string(spotShapeName(shape)) + " at " + std::to_string(value));
            const CellOutline cell = cellOutline(shape, value);
            const std::vector<CellPoint> outline = traced(cell.outline);
            EXPECT_NEAR(blackShare(cell.holes, polygonArea(outline)), value / 100, 1e-6);
            // A cubic cannot follow a circle exactly, so the curves are measured separately. They
            // get the same tolerance as the arcs: however they stray from the circle, the area
            // they enclose must still be right.
            const std::vector<CellPoint> curves =
                traced(cell.outline.start, curvePieces(cell.outline));
            EXPECT_NEAR(blackShare(cell.holes, polygonArea(curves)), value / 100, 1e-6);
            // Closed, and inside the cell about its centre or its corner.
            EXPECT_NEAR(outline.back().u, outline.front().u, 1e-12);
            EXPECT_NEAR(outline.back().v, outline.front().v, 1e-12);
            for (const CellPoint p : outline) {
                EXPECT_LE(std::abs(p.u), 0.5 + 1e-12);
                EXPECT_LE(std::abs(p.v), 0.5 + 1e-12);
            }
        }
    }
}

TEST(ToneOutline, RoundDotsAreDiscsUntilTheyJoinAndThenLeaveHolesBetweenFourArcs) {
    const CellOutline dot = cellOutline(SpotShape::Round, 30);
    ASSERT_FALSE(dot.holes);
    for (const CellPoint p : traced(dot.outline)) {
        // A disc of area 0.3 has radius sqrt(0.3 / pi), about 0.309 of a cell.
        EXPECT_NEAR(std::hypot(p.u, p.v), std::sqrt(0.3 / std::numbers::pi), 1e-12);
    }
    const CellOutline joined = cellOutline(SpotShape::Round, 90);
    ASSERT_TRUE(joined.holes);
    ASSERT_EQ(joined.outline.pieces.size(), 4U);
    for (const OutlinePiece& piece : joined.outline.pieces) {
        EXPECT_TRUE(piece.arc);
        // A hole's outline is drawn about the cell's corner, so the four dots that bound it have
        // their centres half a cell away along both axes.
        EXPECT_NEAR(std::abs(piece.centre.u), 0.5, 1e-15);
        EXPECT_NEAR(std::abs(piece.centre.v), 0.5, 1e-15);
    }
    // The Euclidean shape changes from dots to holes above 50 %; at exactly 50 it still counts as
    // dots.
    EXPECT_TRUE(cellOutline(SpotShape::Euclidean, 60).holes);
    EXPECT_FALSE(cellOutline(SpotShape::Euclidean, 50).holes);
    EXPECT_TRUE(cellOutline(SpotShape::Round, 100).outline.pieces.empty());
    EXPECT_TRUE(cellOutline(SpotShape::Diamond, 0).outline.pieces.empty());
}

ToneScreen screenFor(double angle, double value, SpotShape shape) {
    // 30 lpi at 600 dpi makes cells of 20 pixels. The literal 20s in the tests below depend on
    // these two numbers and must change with them.
    auto screen = ToneScreen::make({30, 600, angle, value, shape});
    EXPECT_TRUE(screen.ok()) << screen.error();
    return std::move(screen).value();
}

// Every mark reaches into the sheet, every dot of the raster that does has its mark, and each
// mark sits on a dot of the raster: at a dot's centre the raster is black, at a hole's white.
TEST(ToneMarks, MarksSitOnTheRastersDotsAndCoverTheSheet) {
    constexpr std::int32_t kWidth = 203;
    constexpr std::int32_t kHeight = 151;
    for (const double angle : {0.0, 15.0, 45.0, 71.0}) {
        for (const auto& [value, holes] : {std::pair{20.0, false}, std::pair{85.0, true}}) {
            SCOPED_TRACE("angle " + std::to_string(angle) + " value " + std::to_string(value));
            const ToneScreen screen = screenFor(angle, value, SpotShape::Round);
            const ToneMarks marks = toneMarks(screen, kWidth, kHeight);
            EXPECT_EQ(marks.blackGround, holes);
            EXPECT_EQ(static_cast<std::int64_t>(marks.places.size()),
                      toneMarkCount(screen, kWidth, kHeight));
            const double side = 20;  // 600 dpi / 30 lpi
            double reach = 0;
            for (const CellPoint c : traced(marks.outline)) {
                // Outline points are in cells from the mark's own centre, so the farthest one
                // times the cell side is the greatest distance in pixels at which a mark can still
                // touch the sheet. For a round dot at 20 % that is about 0.252 * 20 = 5.05 pixels.
                reach = std::max(reach, std::hypot(c.u, c.v) * side);
            }
            // Brute force over a wide patch of the lattice: each place that reaches into the
            // sheet is a mark, and only those.
            const auto distance = [&](double x, double y) {
                // The distance from a point to the sheet's rectangle, 0 inside it. The point (-3,
                // 155) is 3 left of the sheet and 4 below its 151 rows, so 5 away.
                return std::hypot(std::max({0.0, -x, x - kWidth}),
                                  std::max({0.0, -y, y - kHeight}));
            };
            std::size_t reaching = 0;
            // Holes sit at the corners of the cells, half a cell from the dot centres along both
            // axes.
            const double offset = holes ? 0.5 : 0;
            // Thirty cells of 20 pixels go 600 pixels out from the origin, well past the sheet's
            // diagonal of about 253, so no place in reach is missed at any angle.
            for (int j = -30; j <= 30; ++j) {
                for (int i = -30; i <= 30; ++i) {
                    const double x = (i + offset) * marks.axisU.x + (j + offset) * marks.axisV.x;
                    const double y = (i + offset) * marks.axisU.y + (j + offset) * marks.axisV.y;
                    reaching += distance(x, y) < reach - 1e-9;
                }
            }
            // Places within 1e-9 of the limit are not counted as reaching, since rounding may put
            // them on either side; hence at least and not equal. The loop below bounds the other
            // side by refusing marks that lie too far out.
            EXPECT_GE(marks.places.size(), reaching);
            for (const SheetPoint p : marks.places) {
                EXPECT_LE(distance(p.x, p.y), reach + 1e-6);
            }
            std::int32_t inside = 0;
            for (const SheetPoint p : marks.places) {
                // Marks may be centred left of or above the sheet. A plain cast would round their
                // negative coordinates towards zero and pick the wrong pixel, so they are floored
                // first.
                const auto x = static_cast<std::int64_t>(std::floor(p.x));
                const auto y = static_cast<std::int64_t>(std::floor(p.y));
                EXPECT_EQ(screen.black(x, y), !holes) << "at " << p.x << ", " << p.y;
                inside += p.x >= 0 && p.x < kWidth && p.y >= 0 && p.y < kHeight;
            }
            EXPECT_GT(inside, 40);
        }
    }
}

// The marks of wide, tall and square sheets at several angles are the lattice points in reach
// of the sheet, found here by trying every point of the lattice around it; a count that stops
// at a limit passes it and stops soon after.
TEST(ToneMarks, MarksOfAnySheetAreTheLatticePointsInReach) {
    struct Sheet {
        std::int32_t width;
        std::int32_t height;
    };
    for (const Sheet sheet :
         {Sheet{203, 151}, Sheet{1500, 3}, Sheet{2, 1300}, Sheet{1, 1}, Sheet{900, 1}}) {
        std::int64_t placed = 0;
        for (const double angle : {0.0, 15.0, 45.0, 71.0, 90.0}) {
            for (const auto& [value, shape] :
                 {std::pair{20.0, SpotShape::Round}, std::pair{85.0, SpotShape::Round},
                  std::pair{50.0, SpotShape::Square}}) {
                SCOPED_TRACE(std::to_string(sheet.width) + " x " + std::to_string(sheet.height) +
                             " angle " + std::to_string(angle) + " value " + std::to_string(value));
                const ToneScreen screen = screenFor(angle, value, shape);
                const ToneMarks marks = toneMarks(screen, sheet.width, sheet.height);
                double reach = 0;
                for (const CellPoint c : traced(marks.outline)) {
                    reach = std::max(reach, std::hypot(c.u, c.v) * 20);
                }
                const double w = sheet.width;
                const double h = sheet.height;
                const auto distance = [&](double x, double y) {
                    return std::hypot(std::max({0.0, -x, x - w}), std::max({0.0, -y, y - h}));
                };
                const auto side = std::hypot(marks.axisU.x, marks.axisU.y);
                // The width plus the height is never less than the diagonal, and three more cells
                // cover the half-cell offset and the reach. A 1500 x 3 sheet with cells of 20
                // pixels is searched 78 cells each way.
                const auto around = static_cast<int>((w + h) / side) + 3;
                const double offset = marks.blackGround ? 0.5 : 0;
                // Two counts bracket the answer: places clearly in reach, and those in reach if
                // rounding is allowed for. The marks must number between the two, which bounds
                // them from above as well as below.
                std::int64_t surely = 0;
                std::int64_t maybe = 0;
                for (int j = -around; j <= around; ++j) {
                    for (int i = -around; i <= around; ++i) {
                        const double x =
                            (i + offset) * marks.axisU.x + (j + offset) * marks.axisV.x;
                        const double y =
                            (i + offset) * marks.axisU.y + (j + offset) * marks.axisV.y;
                        surely += distance(x, y) < reach - 1e-9;
                        maybe += distance(x, y) < reach + 1e-5;
                    }
                }
                const auto count = static_cast<std::int64_t>(marks.places.size());
                EXPECT_GE(count, surely);
                EXPECT_LE(count, maybe);
                placed += count;
                for (const SheetPoint p : marks.places) {
                    EXPECT_LE(distance(p.x, p.y), reach + 1e-5);
                }
                EXPECT_EQ(toneMarkCount(screen, sheet.width, sheet.height), count);
                // Half the count is a limit that is passed whenever there is a mark: one mark
                // gives limit 0 and must report 1. With no marks the limit is 0 and so is the
                // result, and neither side of the comparison is true.
                const std::int64_t limit = count / 2;
                const std::int64_t stopped =
                    toneMarkCount(screen, sheet.width, sheet.height, limit);
                EXPECT_EQ(stopped > limit, count > limit);
                EXPECT_LE(stopped, count);
            }
        }
        // Small holes may miss a sheet one pixel thin, but the dots reach every sheet.
        EXPECT_GT(placed, 0);
    }
}

TEST(ToneMarks, LinesCrossTheSheetAndEmptyTonesHaveNoMarks) {
    const ToneScreen lines = screenFor(30, 40, SpotShape::Line);
    const ToneMarks marks = toneMarks(lines, 400, 300);
    ASSERT_FALSE(marks.places.empty());
    // Each line's strip is longer than the sheet's diagonal in cells and lies on a dot centre
    // row: v is whole.
    EXPECT_GT(std::abs(marks.outline.start.u) * 2 * 20, std::hypot(400.0, 300.0));
    for (const SheetPoint p : marks.places) {
        const double perCell = 1 / (marks.axisU.x * marks.axisU.x + marks.axisU.y * marks.axisU.y);
        // The cross product of the first axis with the place, over the axis length squared, is the
        // lattice row. With an axis of (20, 0) a place at y = 60 gives 1200 / 400 = 3.
        const double v = (marks.axisU.x * p.y - marks.axisU.y * p.x) * perCell;
        EXPECT_NEAR(v, std::round(v), 1e-9);
    }
    // Lines whose strip misses the sheet are left out: the count is the lines that cross it.
    EXPECT_LE(marks.places.size(), static_cast<std::size_t>((400 + 300) / 20 + 2));
    // Without marks the sheet is one flat colour, and blackGround alone tells white from black.
    const ToneMarks white = toneMarks(screenFor(45, 0, SpotShape::Round), 100, 100);
    const ToneMarks black = toneMarks(screenFor(45, 100, SpotShape::Square), 100, 100);
    EXPECT_TRUE(white.places.empty());
    EXPECT_FALSE(white.blackGround);
    EXPECT_TRUE(black.places.empty());
    EXPECT_TRUE(black.blackGround);
}

}  // namespace
}  // namespace halvo
