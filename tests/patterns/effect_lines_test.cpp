/*
 * Checks the generators of focus, speed and flash lines and the renderer that turns their shapes
 * into a one-bit picture. Settings in millimetres go through a generator with a seed and come out
 * as filled rings in sheet pixels, which the tests either measure directly or draw and then count
 * or fit. Geometry is compared with values worked out here from the same settings, so the fixed
 * settings below and the pixel scale must agree with the sheet. The last tests cover
 * repeatability, independence from the number of workers, defaults, and the exact wording of
 * refusals.
 */
#include <gtest/gtest.h>
#include <tbb/global_control.h>
#include <tbb/info.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "halvo/patterns/effect_lines.h"
#include "shape_measures.h"

namespace halvo {
namespace {

using testing::perimeterOf;
using testing::shapeArea;

// 10 pixels a millimetre.
constexpr EffectSheet kSheet{1500, 1100, 254};
// Follows from the sheet's 254 pixels an inch over 25.4 mm, so it must change together with
// kSheet. The sheet is thus 150 by 110 mm.
constexpr double kPxPerMm = 10;

double degreesOf(double radians) {
    return radians * 180 / std::numbers::pi;
}

// Counts whole bytes, so it relies on the bits past the picture's width being clear: a row of 1500
// pixels ends four bits into its last byte.
std::int64_t blackCount(const BitPicture& picture) {
    std::int64_t count = 0;
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        for (const std::uint8_t byte : picture.row(y)) {
            count += std::popcount(byte);
        }
    }
    return count;
}

BitPicture drawnAlone(const FilledShape& shape, const EffectSheet& sheet = kSheet) {
    return renderFilledShapes({&shape, 1}, sheet.width, sheet.height).value();
}

// The centre, at pixel (720, 570), is off the middle of the sheet, so a generator that ignored it
// would be noticed. Length jitter is 0 because the tips are expected on the inner ellipse itself;
// spacing jitter stays at 100 so that the seed still has something to change.
FocusSettings testFocus() {
    FocusSettings focus = focusDefaults(kSheet);
    focus.centreX = 72;
    focus.centreY = 57;
    focus.innerWidth = 40;
    focus.innerHeight = 26;
    focus.count = 36;
    focus.width = 4;
    focus.lengthJitter = 0;
    focus.spacingJitter = 100;
    return focus;
}

SpeedSettings testSpeed(Taper taper) {
    SpeedSettings speed = speedDefaults(kSheet);
    speed.angle = 23;
    speed.spacing = 6;
    speed.length = 70;
    speed.width = 3;
    speed.taper = taper;
    return speed;
}

// The ellipses have half-axes of 250 by 200 and 500 by 450 pixels, which leaves a wide band
// between them for the spikes.
FlashSettings testFlash() {
    FlashSettings flash = flashDefaults(kSheet);
    flash.innerWidth = 50;
    flash.innerHeight = 40;
    flash.outerWidth = 100;
    flash.outerHeight = 90;
    flash.count = 24;
    flash.width = 8;
    flash.fillOutside = true;
    return flash;
}

// Hides each generator's own settings type behind a call that takes only a seed, so one loop can
// run them all.
struct EffectCase {
    const char* name;
    std::function<Outcome<std::vector<FilledShape>>(std::int64_t seed)> shapes;
};

const std::vector<EffectCase>& effectCases() {
    static const std::vector<EffectCase> cases{
        {"focus", [](std::int64_t seed) { return focusShapes(testFocus(), kSheet, seed); }},
        {"speed tapered at both ends",
         [](std::int64_t seed) { return speedShapes(testSpeed(Taper::Both), kSheet, seed); }},
        {"speed tapered at the start",
         [](std::int64_t seed) { return speedShapes(testSpeed(Taper::Start), kSheet, seed); }},
        {"speed tapered at the end",
         [](std::int64_t seed) { return speedShapes(testSpeed(Taper::End), kSheet, seed); }},
        {"flash filled outside",
         [](std::int64_t seed) { return flashShapes(testFlash(), kSheet, seed); }},
    };
    return cases;
}

// A shape's black pixels differ from its area by less than its perimeter: each row's count
// is within one pixel of the shape's width at the row's centre (a row per half a perimeter at
// most), and the widths at row centres sum to the area but for how much the width varies
// within the rows where edges meet, which the other half bounds.
TEST(EffectLines, EachShapesBlackPixelsMatchItsArea) {
    for (const EffectCase& c : effectCases()) {
        SCOPED_TRACE(c.name);
        const auto shapes = c.shapes(7);
        ASSERT_TRUE(shapes.ok()) << shapes.error();
        ASSERT_GE(shapes.value().size(), 10U);
        std::size_t broad = 0;  // shapes whose area a wrong width would move past the bound
        for (std::size_t i = 0; i < shapes.value().size(); ++i) {
            const FilledShape& shape = shapes.value()[i];
            const double area = shapeArea(shape);
            // For a long shape, area over perimeter is about half its mean width, so this asks for
            // a mean width of some 6 pixels. A thinner shape could be drawn far too narrow and
            // still stay within the tolerance of one perimeter.
            broad += area > 3 * perimeterOf(shape) ? 1U : 0U;
            EXPECT_NEAR(static_cast<double>(blackCount(drawnAlone(shape))), area,
                        perimeterOf(shape))
                << "shape " << i;
        }
        // At least some shapes may be thin, such as those cut off at a corner of the sheet, but
        // more than three quarters must be broad. For 36 shapes the bound is 27, so 28 are needed.
        EXPECT_GT(broad, shapes.value().size() * 3 / 4);
    }
}

TEST(EffectLines, AllShapesTogetherCoverTheirUnion) {
    // The union is at most the sum of the areas and, the lines being apart, close to it.
    const auto shapes = flashShapes(testFlash(), kSheet, 3).value();
    double areas = 0;
    double perimeters = 0;
    for (const FilledShape& shape : shapes) {
        areas += shapeArea(shape);
        perimeters += perimeterOf(shape);
    }
    const BitPicture drawn = renderFilledShapes(shapes, kSheet.width, kSheet.height).value();
    // A pixel covered by two shapes is counted once here but twice in the sum of areas, so heavy
    // overlap would fail as well as missing shapes. The tolerance is the single-shape bound added
    // up.
    EXPECT_NEAR(static_cast<double>(blackCount(drawn)), areas, perimeters);
}

// The tip of a focus line: the point of its ring nearest the centre, and the two beside it.
struct Tip {
    SheetPoint at;
    SheetPoint before;
    SheetPoint after;
};

// The ring must not be empty. Neighbours wrap round its ends; the size is added before 1 is
// subtracted because the index is unsigned and would underflow at 0. In a ring of 4 with the tip
// at 0, the neighbours are 3 and 1.
Tip tipOf(const Ring& ring, SheetPoint centre) {
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < ring.size(); ++i) {
        if (std::hypot(ring[i].x - centre.x, ring[i].y - centre.y) <
            std::hypot(ring[nearest].x - centre.x, ring[nearest].y - centre.y)) {
            nearest = i;
        }
    }
    return {ring[nearest], ring[(nearest + ring.size() - 1) % ring.size()],
            ring[(nearest + 1) % ring.size()]};
}

// The angle in degrees between two lines of the given directions, 0 to 90.
double angleBetweenLines(double ax, double ay, double bx, double by) {
    // A line has no sense of direction, so the difference is reduced by the nearest multiple of
    // half a turn. Directions of 100 and -70 degrees differ by 170, which leaves -10 and so gives
    // 10.
    const double turn =
        std::abs(std::remainder(std::atan2(ay, ax) - std::atan2(by, bx), std::numbers::pi));
    return degreesOf(turn);
}

// The principal axis of a picture's black pixels (their centres) within `radius` of `about`,
// through their centroid.
struct Axis {
    double x;
    double y;
    // A unit vector along the axis; its sign carries no meaning, so compare it as a line.
    double dx;
    double dy;
};

// The first pass finds the centroid, the second sums the squared and mixed offsets from it, and
// half the angle of (xx - yy, 2xy) is the direction of greatest spread. Three pixels on a falling
// diagonal give xx = yy = xy = 2, so atan2(4, 0) / 2, or 45 degrees. With no black pixel in the
// circle the results are NaN, which fails the less-than checks made on them.
Axis principalAxis(const BitPicture& picture, SheetPoint about, double radius) {
    const auto counted = [&](std::int32_t x, std::int32_t y) {
        return picture.black(x, y) && std::hypot(x + 0.5 - about.x, y + 0.5 - about.y) < radius;
    };
    double n = 0;
    double sx = 0;
    double sy = 0;
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        for (std::int32_t x = 0; x < picture.width(); ++x) {
            if (counted(x, y)) {
                n += 1;
                sx += x + 0.5;
                sy += y + 0.5;
            }
        }
    }
    const double mx = sx / n;
    const double my = sy / n;
    double xx = 0;
    double yy = 0;
    double xy = 0;
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        for (std::int32_t x = 0; x < picture.width(); ++x) {
            if (counted(x, y)) {
                const double dx = x + 0.5 - mx;
                const double dy = y + 0.5 - my;
                xx += dx * dx;
                yy += dy * dy;
                xy += dx * dy;
            }
        }
    }
    const double angle = std::atan2(2 * xy, xx - yy) / 2;
    return {mx, my, std::cos(angle), std::sin(angle)};
}

TEST(EffectLines, FocusLinesPointAtTheCentreAndStartOnTheInnerEllipse) {
    const FocusSettings focus = testFocus();
    const SheetPoint centre{focus.centreX * kPxPerMm, focus.centreY * kPxPerMm};
    const double a = focus.innerWidth * kPxPerMm / 2;
    const double b = focus.innerHeight * kPxPerMm / 2;
    const auto shapes = focusShapes(focus, kSheet, 11).value();
    ASSERT_EQ(shapes.size(), 36U);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        const Tip tip = tipOf(shapes[i].rings.front(), centre);
        const double tx = tip.at.x - centre.x;
        const double ty = tip.at.y - centre.y;
        // Its inner end on the ellipse, measured along the line.
        const double reach = 1 / std::hypot(tx / a, ty / b) * std::hypot(tx, ty);
        // Dividing the tip's offset by hypot(tx / a, ty / b) moves it along its own line onto the
        // ellipse. With a = 200, an offset of (100, 0) gives 0.5 and so a reach of 200, and the
        // tip would be 100 pixels short.
        EXPECT_NEAR(std::hypot(tx, ty), reach, 1);
        // The bisector of the two sides at the tip runs through the centre.
        const double bx = tip.before.x - tip.at.x;
        const double by = tip.before.y - tip.at.y;
        const double ax = tip.after.x - tip.at.x;
        const double ay = tip.after.y - tip.at.y;
        // Each side is scaled to unit length first; otherwise the longer side would pull the sum
        // towards itself and it would no longer bisect the angle.
        const double bisectX = bx / std::hypot(bx, by) + ax / std::hypot(ax, ay);
        const double bisectY = by / std::hypot(bx, by) + ay / std::hypot(ax, ay);
        EXPECT_LT(angleBetweenLines(bisectX, bisectY, tx, ty), 0.1);
        // Its sides are `width` apart where its axis leaves the sheet.
        const double dx = tx / std::hypot(tx, ty);
        const double dy = ty / std::hypot(tx, ty);
        // The axis leaves through whichever edge it meets first, hence the smaller distance.
        // Heading left with dx = -0.8 from x = 400, it meets the left edge after 400 / 0.8 = 500
        // pixels.
        const double toEdge = std::min(dx > 0 ? (kSheet.width - tip.at.x) / dx : -tip.at.x / dx,
                                       dy > 0 ? (kSheet.height - tip.at.y) / dy : -tip.at.y / dy);
        const double halfAngle =
            std::acos((bx * ax + by * ay) / std::hypot(bx, by) / std::hypot(ax, ay)) / 2;
        // The width is inferred from the angle at the tip, not from the ring's far points, since
        // those have been moved by the cut at the sheet's edge. At 500 pixels, a width of 40 means
        // a half angle whose tangent is 20 / 500.
        EXPECT_NEAR(2 * toEdge * std::tan(halfAngle), focus.width * kPxPerMm, 1e-6);
        // The axis of its pixels runs through the centre: those in the largest circle about
        // the centre that the sheet holds, where the sheet's edges do not cut the line aslant.
        const double held =
            std::min({centre.x, centre.y, kSheet.width - centre.x, kSheet.height - centre.y});
        // For this centre the distances to the edges are 720, 570, 780 and 530, so the circle has
        // a radius of 530 pixels.
        const Axis axis = principalAxis(drawnAlone(shapes[i]), centre, held);
        // Comparing the axis with the line from centre to centroid tests position as well as
        // direction: a line at the right angle but shifted sideways would fail.
        EXPECT_LT(angleBetweenLines(axis.dx, axis.dy, axis.x - centre.x, axis.y - centre.y), 0.1);
    }
}

TEST(EffectLines, FocusLinesReachTheSheetsEdges) {
    const auto shapes = focusShapes(testFocus(), kSheet, 5).value();
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const Ring& ring = shapes[i].rings.front();
        // The comparison is exact on purpose: a line cut by the sheet must have points with
        // precisely the edge's coordinate, not merely close to it.
        const bool onEdge = std::any_of(ring.begin(), ring.end(), [](SheetPoint p) {
            return p.x == 0 || p.y == 0 || p.x == kSheet.width || p.y == kSheet.height;
        });
        EXPECT_TRUE(onEdge) << "line " << i;
    }
}

TEST(EffectLines, SpeedLinesRunAtTheirAngle) {
    SpeedSettings speed = testSpeed(Taper::Both);
    // Shorter than the usual 70 mm, so that enough lines lie wholly on the sheet to be measured.
    speed.length = 20;
    const auto shapes = speedShapes(speed, kSheet, 9).value();
    int whole = 0;
    for (const FilledShape& shape : shapes) {
        const Ring& ring = shape.rings.front();
        if (ring.size() == 4) {  // not cut by the sheet: start, side, end, side
            ++whole;
            // The sine is negated because y grows downwards on the sheet while the angle is
            // counted anticlockwise. At 23 degrees the direction is about (0.92, -0.39).
            EXPECT_LT(angleBetweenLines(ring[2].x - ring[0].x, ring[2].y - ring[0].y,
                                        std::cos(speed.angle * std::numbers::pi / 180),
                                        -std::sin(speed.angle * std::numbers::pi / 180)),
                      1e-9);
            // Tapered at both ends, a line is widest between its two side points, which must be 30
            // pixels apart.
            EXPECT_NEAR(std::hypot(ring[3].x - ring[1].x, ring[3].y - ring[1].y),
                        speed.width * kPxPerMm, 1e-9);
        }
    }
    // Keeps the test from passing with hardly any line measured, since cut lines are skipped
    // above.
    EXPECT_GT(whole, 10);
}

TEST(EffectLines, AFlashLeavesItsInnerEllipseWhite) {
    // Few wide spikes about a long inner ellipse close to the outer one: bases as wide as
    // asked would swing the spikes' sides into the centre.
    FlashSettings flash = flashDefaults(kSheet);
    // The gap between the ellipses is only 5 mm at the left and right and 15 mm above and below,
    // while the bases are asked to be 45 mm wide.
    flash.innerWidth = 90;
    flash.innerHeight = 30;
    flash.outerWidth = 100;
    flash.outerHeight = 60;
    flash.count = 5;
    flash.width = 45;
    flash.lengthJitter = 0;
    const BitPicture drawn =
        renderFilledShapes(flashShapes(flash, kSheet, 2).value(), kSheet.width, kSheet.height)
            .value();
    // A blank picture would also leave the ellipse white, so some ink is required first.
    ASSERT_GT(blackPercent(drawn), 1);
    const double a = flash.innerWidth * kPxPerMm / 2;
    const double b = flash.innerHeight * kPxPerMm / 2;
    std::int64_t blackInside = 0;
    for (std::int32_t y = 0; y < drawn.height(); ++y) {
        for (std::int32_t x = 0; x < drawn.width(); ++x) {
            const double u = (x + 0.5 - flash.centreX * kPxPerMm) / a;
            const double v = (y + 0.5 - flash.centreY * kPxPerMm) / b;
            // The pixel's centre is scaled so that the ellipse becomes a unit circle; an offset of
            // 225 by 75 pixels gives 0.25 + 0.25, which is inside. The conditional applies to the
            // whole condition before it.
            blackInside += drawn.black(x, y) && u * u + v * v < 1 ? 1 : 0;
        }
    }
    EXPECT_EQ(blackInside, 0);
}

TEST(EffectLines, TheSameSeedGivesTheSameShapesAndAnotherSeedOthers) {
    // Compares shapes, rings and points in order and without tolerance, so a reordering counts as
    // a difference. std::equal is given both ends of each ring, so rings of unequal length compare
    // as different instead of being read past their end.
    const auto sameAs = [](const std::vector<FilledShape>& a, const std::vector<FilledShape>& b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i].rings.size() != b[i].rings.size()) {
                return false;
            }
            for (std::size_t r = 0; r < a[i].rings.size(); ++r) {
                const Ring& ra = a[i].rings[r];
                const Ring& rb = b[i].rings[r];
                if (!std::equal(
                        ra.begin(), ra.end(), rb.begin(), rb.end(),
                        [](SheetPoint p, SheetPoint q) { return p.x == q.x && p.y == q.y; })) {
                    return false;
                }
            }
        }
        return true;
    };
    for (const EffectCase& c : effectCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(sameAs(c.shapes(42).value(), c.shapes(42).value()));
        EXPECT_FALSE(sameAs(c.shapes(42).value(), c.shapes(43).value()));
    }
}

TEST(EffectLines, APictureIsTheSameForAnyNumberOfWorkers) {
    if (tbb::info::default_concurrency() < 2) {
        GTEST_SKIP() << "one core: nothing to compare";
    }
    const EffectSheet sheet{2400, 3100, 300};
    FocusSettings focus = focusDefaults(sheet);
    focus.count = 300;
    const auto shapes = focusShapes(focus, sheet, 1).value();
    const BitPicture everyCore = renderFilledShapes(shapes, sheet.width, sheet.height).value();
    // Makes sure there is a real amount of drawing to compare, as two blank pictures would be
    // equal too.
    ASSERT_GT(blackPercent(everyCore), 5);
    // The limit holds from here to the end of the test, so the picture drawn with all workers has
    // to be made before this object exists.
    const tbb::global_control oneWorker(tbb::global_control::max_allowed_parallelism, 1);
    EXPECT_TRUE(renderFilledShapes(shapes, sheet.width, sheet.height).value() == everyCore);
}

TEST(EffectLines, DefaultsComeFromTheTablesAndAreSound) {
    const FocusSettings focus = focusDefaults(kSheet);
    EXPECT_DOUBLE_EQ(focus.centreX, 75);
    EXPECT_DOUBLE_EQ(focus.centreY, 55);
    // Rows tied to the sheet are left out, since their default need not be the table's fallback.
    // The centre is checked above as half of 150 by 110 mm.
    for (const auto& row : focusSettingTable()) {
        if (row.bound == SheetBound::None) {
            EXPECT_EQ(focus.*row.field, row.fallback) << row.option;
        }
    }
    EXPECT_FALSE(focusProblem(focus, kSheet).has_value());
    EXPECT_FALSE(speedProblem(speedDefaults(kSheet), kSheet).has_value());
    EXPECT_FALSE(flashProblem(flashDefaults(kSheet), kSheet).has_value());
    EXPECT_EQ(speedDefaults(kSheet).taper, Taper::Both);
    EXPECT_FALSE(flashDefaults(kSheet).fillOutside);
    EXPECT_EQ(taperNamed("start"), Taper::Start);
    EXPECT_EQ(taperNamed("middle"), std::nullopt);
}

// Pairs the exact message expected with a deferred call that yields it, or nothing if the settings
// are accepted.
struct Refusal {
    const char* why;
    std::function<std::optional<std::string>()> problem;
};

TEST(EffectLines, BadSettingsAreRefusedWithTheirReason) {
    // Each call starts from fresh defaults, which are known to be sound, so the one changed field
    // is the only possible cause of a refusal. The change is captured by value because the
    // returned function is called after this one has ended.
    const auto focusWith = [](auto change) {
        return [change] {
            FocusSettings focus = focusDefaults(kSheet);
            change(focus);
            return focusProblem(focus, kSheet);
        };
    };
    const auto speedWith = [](auto change) {
        return [change] {
            SpeedSettings speed = speedDefaults(kSheet);
            change(speed);
            return speedProblem(speed, kSheet);
        };
    };
    const auto flashWith = [](auto change) {
        return [change] {
            FlashSettings flash = flashDefaults(kSheet);
            change(flash);
            return flashProblem(flash, kSheet);
        };
    };
    // Several values sit just past a limit, such as 5001, 100.5 and 151 mm on a sheet 150 mm wide.
    // Others are wrong in kind: 2.5 is within the range for count but not whole, and NaN and
    // infinity are reported as not being numbers instead of as out of range.
    const std::vector<Refusal> refusals{
        {"count must be from 1 to 5000, not 0", focusWith([](auto& s) { s.count = 0; })},
        {"count must be a whole number, not 2.5", focusWith([](auto& s) { s.count = 2.5; })},
        {"width must be from 0.05 to 50 mm, not -1", focusWith([](auto& s) { s.width = -1; })},
        {"length-jitter must be from 0 to 100 %, not 100.5",
         focusWith([](auto& s) { s.lengthJitter = 100.5; })},
        {"spacing-jitter must be a number, not nan",
         focusWith([](auto& s) { s.spacingJitter = NAN; })},
        {"centre x must be from 0 to 150 mm (on the sheet), not 151",
         focusWith([](auto& s) { s.centreX = 151; })},
        {"centre y must be from 0 to 110 mm (on the sheet), not -0.5",
         focusWith([](auto& s) { s.centreY = -0.5; })},
        {"inner height must be from 1 to 2000 mm, not 0.5",
         focusWith([](auto& s) { s.innerHeight = 0.5; })},
        {"angle must be from -360 to 360 degrees, not 400",
         speedWith([](auto& s) { s.angle = 400; })},
        {"spacing must be from 0.1 to 100 mm, not 0", speedWith([](auto& s) { s.spacing = 0; })},
        {"length must be a number, not inf", speedWith([](auto& s) { s.length = INFINITY; })},
        {"the taper must be both, start or end",
         speedWith([](auto& s) { s.taper = static_cast<Taper>(3); })},
        {"the outer ellipse must be larger than the inner one both ways",
         flashWith([](auto& s) { s.outerHeight = s.innerHeight; })},
        {"count must be from 1 to 5000, not 5001", flashWith([](auto& s) { s.count = 5001; })},
    };
    for (const Refusal& r : refusals) {
        // Settings wrongly accepted turn into a text that matches no expected message, so the
        // failure still prints which refusal was missed.
        EXPECT_EQ(r.problem().value_or("accepted"), r.why);
    }
    // Goes through the generator itself, which must refuse bad settings with the same kind of
    // message and not draw from them.
    EXPECT_EQ(focusShapes(FocusSettings{}, kSheet, 1).error(),
              "inner width must be from 1 to 2000 mm, not 0");
    // The default centre at 75 by 55 mm would also be off so small a sheet, so this shows that the
    // sheet is reported ahead of the settings.
    EXPECT_EQ(focusProblem(focusDefaults(kSheet), EffectSheet{0, 10, 600}).value_or("accepted"),
              "the sheet must be at least 1 x 1 pixels");
}

}  // namespace
}  // namespace halvo
