// The frame's faster drawing paths against the plain path at the settings the benchmarks time:
// the densest corners of every generator, and reads and overwrites of gathered dots.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "halvo/patterns/frame.h"
#include "halvo/patterns/generators.h"
#include "halvo/patterns/raster.h"
#include "halvo/patterns/transfers.h"
#include "plain_canvas.h"
#include "recording_canvas.h"

namespace halvo {
namespace {

using Generate = void (*)(const PatternParameters&, Canvas&, RandomSource&, DotCountDisplay&);

void hex(const PatternParameters& p, Canvas& c, RandomSource&, DotCountDisplay& d) {
    drawHex(p, c, d);
}

void run(Generate generate, const PatternParameters& p, Canvas& canvas) {
    testing::DotCountRecorder dots;
    RandomSource random(testing::stoppedAt(42));
    generate(p, canvas, random, dots);
}

// The first pixel where the two pictures differ and how many do, for failure messages.
std::string firstDifference(const Picture& a, const Picture& b) {
    std::size_t count = 0;
    std::string first;
    for (std::int32_t y = 0; y < a.height(); ++y) {
        for (std::int32_t x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                if (count++ == 0) {
                    first = std::to_string(x) + "," + std::to_string(y);
                }
            }
        }
    }
    return std::to_string(count) + " pixels differ, first at " + first;
}

struct Case {
    const char* name;
    Generate generate;
    PatternParameters p;
};

// Spacing 1 with sizes 0, 1 and 20, equal and mixed, and Random 0, 10 and 40.
const Case kDenseCorners[] = {
    {"simple size 0", drawSimple, {0, 0, 1, 40}},
    {"simple size 1", drawSimple, {1, 0, 1, 0}},
    {"simple size 1 jittered", drawSimple, {1, 0, 1, 40}},
    {"simple size 20", drawSimple, {20, 0, 1, 0}},
    {"simple size 20 jittered", drawSimple, {20, 0, 1, 40}},
    {"hex sizes 0", hex, {0, 0, 1, 0}},
    {"hex sizes 1", hex, {1, 1, 1, 0}},
    {"hex sizes 1 and 20", hex, {1, 20, 1, 0}},
    {"hex sizes 20", hex, {20, 20, 1, 0}},
    {"square sizes 0", drawSquare, {0, 0, 1, 40}},
    {"square sizes 1", drawSquare, {1, 1, 1, 0}},
    {"square sizes 20", drawSquare, {20, 20, 1, 0}},
    {"square sizes 20, random 40", drawSquare, {20, 20, 1, 40}},
    {"square sizes 20 and 0, random 10", drawSquare, {20, 0, 1, 10}},
    {"square sizes 1 and 10, random 10", drawSquare, {1, 10, 1, 10}},
    {"square sizes 0 and 20, random 40", drawSquare, {0, 20, 1, 40}},
    {"slit sizes 20", drawSlit, {20, 20, 1, 0}},
    {"slit sizes 1, random 40", drawSlit, {1, 1, 1, 40}},
    {"circle", drawCircle, {0, 0, 1, 0}},
    {"circle random 40", drawCircle, {0, 0, 1, 40}},
};

// Odd frame sizes keep these quick to draw the plain way and put the right and bottom edges
// where no word or run boundary falls.
TEST(FastPaths, DenseCornersDrawTheSamePixelsAsThePlainPath) {
    for (const auto& [w, h] : {std::pair{203, 161}, std::pair{64, 300}}) {
        for (const Case& c : kDenseCorners) {
            SCOPED_TRACE(std::string(c.name) + " on " + std::to_string(w) + "x" +
                         std::to_string(h));
            Frame frame(w, h);
            testing::PlainCanvas plain(w, h);
            run(c.generate, c.p, frame);
            run(c.generate, c.p, plain);
            const Picture& drawn = frame.picture();
            ASSERT_TRUE(drawn == plain.picture) << firstDifference(drawn, plain.picture);
        }
    }
}

TEST(FastPaths, HexAtFullSizeDrawsTheSamePixelsAsThePlainPath) {
    for (const PatternParameters p :
         {PatternParameters{1, 20, 1, 0}, PatternParameters{20, 20, 2, 0},
          PatternParameters{20, 3, 3, 0}, PatternParameters{5, 10, 40, 0}}) {
        SCOPED_TRACE(std::to_string(p.size1) + "-" + std::to_string(p.size2) + " spacing " +
                     std::to_string(p.spacing));
        Frame frame(kFrame2Side, kFrame2Side);
        testing::PlainCanvas plain(kFrame2Side, kFrame2Side);
        run(hex, p, frame);
        run(hex, p, plain);
        const Picture& drawn = frame.picture();
        ASSERT_TRUE(drawn == plain.picture) << firstDifference(drawn, plain.picture);
    }
}

// A second click without any read between: nothing gathered by the first may show through.
TEST(FastPaths, AClickPaintsOverEverythingThePreviousOneGathered) {
    for (const Case& second : kDenseCorners) {
        SCOPED_TRACE(second.name);
        Frame frame(203, 161);
        run(drawSquare, {20, 1, 1, 10}, frame);
        run(second.generate, second.p, frame);
        Frame fresh(203, 161);
        run(second.generate, second.p, fresh);
        ASSERT_TRUE(frame.picture() == fresh.picture())
            << firstDifference(frame.picture(), fresh.picture());
    }
}

TEST(FastPaths, TransfersReadAndOverwriteGatheredDots) {
    const PatternParameters dense{3, 8, 2, 10};
    testing::PlainCanvas plain(kFrame2Side, kFrame2Side);
    run(drawSquare, dense, plain);
    for (const std::int32_t q : {1, 5, 20}) {
        SCOPED_TRACE(q);
        Frame frame1(kFrame1Side, kFrame1Side);
        Frame frame2(kFrame2Side, kFrame2Side);
        run(drawSquare, dense, frame2);
        copyCorner(frame2, frame1, q);
        Picture expected(kFrame1Side, kFrame1Side);
        scaleCopy(expected, {0, 0, kFrame1Side, kFrame1Side}, plain.picture,
                  {0, 0, q * 80, q * 80});
        ASSERT_TRUE(frame1.picture() == expected);
    }
    Frame frame1(kFrame1Side, kFrame1Side);
    run(drawSimple, {4, 0, 9, 0}, frame1);
    Frame frame2(kFrame2Side, kFrame2Side);
    run(drawSquare, dense, frame2);
    tileAcross(frame1, frame2, 3);
    Frame untouched(kFrame2Side, kFrame2Side);
    tileAcross(frame1, untouched, 3);
    EXPECT_TRUE(frame2.picture() == untouched.picture())
        << firstDifference(frame2.picture(), untouched.picture());
}

}  // namespace
}  // namespace halvo
