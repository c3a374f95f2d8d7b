// The frame's faster drawing paths against the plain path at the settings the benchmarks time:
// the densest corners of every generator, and reads and overwrites of gathered dots.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "halvo/patterns/frame.h"
#include "halvo/patterns/generators.h"
#include "halvo/patterns/raster.h"
#include "halvo/patterns/reference.h"
#include "halvo/patterns/transfers.h"
#include "recording_canvas.h"

namespace halvo {
namespace {

using Generate = void (*)(const PatternParameters&, Canvas&, RandomSource&, DotCountDisplay&);

void hex(const PatternParameters& p, Canvas& c, RandomSource& r, DotCountDisplay& d) {
    drawHex(p, c, r, d);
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
            PlainCanvas plain(w, h);
            run(c.generate, c.p, frame);
            run(c.generate, c.p, plain);
            const Picture& drawn = frame.picture();
            ASSERT_TRUE(drawn == plain.picture()) << firstDifference(drawn, plain.picture());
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
        PlainCanvas plain(kFrame2Side, kFrame2Side);
        run(hex, p, frame);
        run(hex, p, plain);
        const Picture& drawn = frame.picture();
        ASSERT_TRUE(drawn == plain.picture()) << firstDifference(drawn, plain.picture());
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
    PlainCanvas plain(kFrame2Side, kFrame2Side);
    run(drawSquare, dense, plain);
    for (const std::int32_t q : {1, 5, 20}) {
        SCOPED_TRACE(q);
        Frame frame1(kFrame1Side, kFrame1Side);
        Frame frame2(kFrame2Side, kFrame2Side);
        run(drawSquare, dense, frame2);
        copyCorner(frame2, frame1, q);
        Picture expected(kFrame1Side, kFrame1Side);
        scaleCopy(expected, {0, 0, kFrame1Side, kFrame1Side}, plain.picture(),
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

// The frame's block calls (rows of boxes, rows of two sizes, lists of boxes) against the same
// calls on the plain canvas, which makes them one Ellipse at a time, in order.
class BlockCalls : public ::testing::Test {
  protected:
    static constexpr std::int32_t kW = 203;
    static constexpr std::int32_t kH = 161;

    // Runs draw on a frame and on the plain canvas and compares the two pictures.
    static void expectSamePicture(const std::function<void(Canvas&)>& draw) {
        Frame frame(kW, kH);
        PlainCanvas plain(kW, kH);
        draw(frame);
        draw(plain);
        ASSERT_TRUE(frame.picture() == plain.picture())
            << firstDifference(frame.picture(), plain.picture());
    }

    // count picks of 0 or 1, each 1 with probability `share`, the same on every run.
    static std::vector<std::uint8_t> picks(std::size_t count, double share) {
        std::mt19937 bits(7);
        std::bernoulli_distribution second(share);
        std::vector<std::uint8_t> out(count);
        for (auto& pick : out) {
            pick = second(bits) ? 1 : 0;
        }
        return out;
    }
};

// Rows that run off every side, at steps that do and do not divide the frame, with box sizes
// from empty to wider than the step, including the first few hundred boxes of a click, which
// the frame paints one by one before it gathers them.
TEST_F(BlockCalls, RowsOfBoxesDrawWhatTheirEllipseCallsDraw) {
    struct RowCase {
        BoxRow row;
        std::int32_t count;
        std::int32_t rowStride;
    };
    const RowCase cases[] = {
        {{-30, -3, 6, 6, 1}, 300, 4},  {{-31, 40, 5, 7, 3}, 90, 4},   {{200, 150, 9, 9, 1}, 40, 4},
        {{-400, 10, 4, 4, 1}, 350, 4}, {{0, 158, 41, 41, 2}, 120, 4}, {{3, 20, 0, 6, 1}, 250, 4},
        {{3, 20, 6, 0, 1}, 250, 4},    {{-5, -9, 8, 8, 1}, 600, 4},   {{10, 30, 3, 3, 0}, 5, 4},
        {{50, 60, 2, 2, -4}, 12, 4},   {{-33, 40, 3, 3, 7}, 40, 1},   {{-33, 40, 3, 3, 7}, 40, 9},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.row.left) + "," + std::to_string(c.row.top) + " step " +
                     std::to_string(c.row.step));
        expectSamePicture([&](Canvas& canvas) {
            for (std::int32_t r = 0; r < 40; ++r) {
                BoxRow row = c.row;
                row.top += c.rowStride * r;
                canvas.ellipseRow(row, c.count);
            }
        });
    }
}

TEST_F(BlockCalls, RowsOfTwoSizesDrawWhatTheirEllipseCallsDraw) {
    struct TwoCase {
        BoxRow first;
        BoxRow second;
        double share;
    };
    const TwoCase cases[] = {
        {{-20, 5, 40, 40, 1}, {-10, 10, 20, 20, 1}, 0.9},
        {{-2, 0, 4, 4, 1}, {-9, -2, 18, 18, 1}, 0.5},
        {{0, 100, 7, 7, 3}, {-3, 98, 13, 13, 3}, 0.3},
        {{5, 5, 0, 0, 1}, {-10, 0, 20, 20, 1}, 0.5},
        {{-6, 3, 12, 12, 1}, {-6, 3, 12, 12, 1}, 0.5},
        {{-6, 3, 12, 12, 1}, {-6, 3, 12, 12, 2}, 0.5},
        {{-10, 0, 20, 20, 1}, {-5, 0, 10, 10, 1}, 0.0},
        {{-10, 0, 20, 20, 1}, {-5, 0, 10, 10, 1}, 1.0},
    };
    for (const TwoCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.first.w) + " and " + std::to_string(c.second.w));
        const auto chosen = picks(230, c.share);
        expectSamePicture([&](Canvas& canvas) {
            for (std::int32_t r = 0; r < 30; ++r) {
                BoxRow a = c.first;
                BoxRow b = c.second;
                a.top += 5 * r;
                b.top += 5 * r;
                canvas.ellipseRowOfTwo(a, b, chosen);
            }
        });
    }
}

// Moved rows of more sizes than the frame gathers at once, moves pushing boxes off every side,
// outlined boxes (whose order matters) and colour changes between rows all give the plain
// picture.
TEST_F(BlockCalls, MovedRowsKeepPaintersOrderAcrossSizesAndColours) {
    std::mt19937 draws(11);
    std::uniform_int_distribution<std::int32_t> move(-9, 9);
    std::vector<std::int32_t> moves(2 * 80);
    for (std::int32_t& m : moves) {
        m = move(draws);
    }
    expectSamePicture([&](Canvas& canvas) {
        for (std::int32_t r = 0; r < 36; ++r) {
            const std::int32_t d = r % 7;
            if (r == 20) {
                canvas.setPenColour(kWhite);
            }
            if (r == 28) {
                canvas.setBrushColour(kWhite);
                canvas.setPenColour(kBlack);
            }
            canvas.ellipseRowMoved({-10 - d, 5 * r - 10, 2 * d, 2 * d, 2 + r % 3}, moves);
        }
        canvas.ellipseRowMoved({0, 50, 6, 6, 4}, std::vector<std::int32_t>(60, 0));
    });
}

}  // namespace
}  // namespace halvo
