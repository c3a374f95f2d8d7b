// The frame's faster drawing paths against the plain path at the settings the benchmarks time:
// the densest corners of every generator, and reads and overwrites of gathered dots.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "halvo/patterns/frame.h"
#include "halvo/patterns/pattern_registry.h"
#include "halvo/patterns/raster.h"
#include "halvo/patterns/reference.h"
#include "halvo/patterns/transfers.h"
#include "picture_checks.h"
#include "recording_canvas.h"

namespace halvo {
namespace {

using testing::sameTwoColourPicture;

void run(const PatternEntry& pattern, const PatternParameters& p, Canvas& canvas) {
    testing::DotCountRecorder dots;
    RandomSource random(testing::stoppedAt(42));
    pattern.draw(p, canvas, random, dots);
}

struct Case {
    const char* action;
    PatternParameters p;
};

// Small dots at small spacings and the densest settings that still leave both colours: sizes
// 1 to 3 at spacings 1 to 7, equal and mixed, with and without Random.
const Case kDenseCorners[] = {
    {"simple", {1, 0, 1, 40}}, {"simple", {1, 0, 2, 9}},  {"simple", {1, 0, 3, 0}},
    {"simple", {2, 0, 3, 3}},  {"simple", {2, 0, 2, 40}}, {"simple", {3, 0, 7, 9}},
    {"hex", {1, 1, 1, 0}},     {"hex", {1, 20, 1, 0}},    {"hex", {2, 3, 1, 0}},
    {"hex", {1, 2, 3, 0}},     {"hex", {3, 1, 5, 0}},     {"hex", {2, 2, 7, 0}},
    {"square", {0, 1, 1, 2}},  {"square", {0, 2, 2, 2}},  {"square", {1, 1, 3, 0}},
    {"square", {1, 2, 4, 3}},  {"square", {1, 0, 3, 40}}, {"square", {2, 2, 6, 0}},
    {"square", {3, 1, 7, 9}},  {"slit", {1, 1, 1, 40}},   {"slit", {3, 1, 1, 9}},
    {"slit", {1, 2, 2, 3}},    {"slit", {2, 3, 7, 0}},    {"circle", {0, 0, 1, 0}},
    {"circle", {0, 0, 2, 3}},  {"circle", {0, 0, 7, 0}},
};

std::string nameOf(const Case& c) {
    return std::string(c.action) + " " + std::to_string(c.p.size1) + "-" +
           std::to_string(c.p.size2) + " spacing " + std::to_string(c.p.spacing) + " random " +
           std::to_string(c.p.random);
}

// Odd frame sizes keep these quick to draw the plain way and put the right and bottom edges
// where no word or run boundary falls.
TEST(FastPaths, DenseCornersDrawTheSamePixelsAsThePlainPath) {
    for (const auto& [w, h] : {std::pair{203, 161}, std::pair{64, 300}}) {
        for (const Case& c : kDenseCorners) {
            SCOPED_TRACE(nameOf(c) + " on " + std::to_string(w) + "x" + std::to_string(h));
            Frame frame(w, h);
            PlainCanvas plain(w, h);
            run(patternNamed(c.action), c.p, frame);
            run(patternNamed(c.action), c.p, plain);
            ASSERT_TRUE(sameTwoColourPicture(frame.picture(), plain.picture()));
        }
    }
}

// Frames under 64 pixels wide keep rows of under a word, down to a byte: the same pixels as the
// plain path wherever the plain path leaves both colours (on so few columns some corners are
// solid).
TEST(FastPaths, NarrowFramesDrawTheSamePixelsAsThePlainPath) {
    for (const auto& [w, h] : {std::pair{50, 90}, std::pair{5, 400}, std::pair{1, 300}}) {
        std::int32_t compared = 0;
        for (const Case& c : kDenseCorners) {
            SCOPED_TRACE(nameOf(c) + " on " + std::to_string(w) + "x" + std::to_string(h));
            Frame frame(w, h);
            PlainCanvas plain(w, h);
            run(patternNamed(c.action), c.p, frame);
            run(patternNamed(c.action), c.p, plain);
            const auto& pixels = plain.picture().pixels();
            const auto black = std::count(pixels.begin(), pixels.end(), kBlack);
            if (black == 0 || black == static_cast<std::ptrdiff_t>(pixels.size())) {
                EXPECT_EQ(frame.picture(), plain.picture());
                continue;
            }
            ++compared;
            ASSERT_TRUE(sameTwoColourPicture(frame.picture(), plain.picture()));
        }
        EXPECT_GT(compared, 10);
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
        run(patternNamed("hex"), p, frame);
        run(patternNamed("hex"), p, plain);
        ASSERT_TRUE(sameTwoColourPicture(frame.picture(), plain.picture()));
    }
}

// A second click without any read between: nothing gathered by the first may show through.
TEST(FastPaths, AClickPaintsOverEverythingThePreviousOneGathered) {
    for (const Case& second : kDenseCorners) {
        SCOPED_TRACE(nameOf(second));
        Frame frame(203, 161);
        run(patternNamed("square"), {20, 1, 1, 10}, frame);
        run(patternNamed(second.action), second.p, frame);
        PlainCanvas fresh(203, 161);
        run(patternNamed(second.action), second.p, fresh);
        ASSERT_TRUE(sameTwoColourPicture(frame.picture(), fresh.picture()));
    }
}

TEST(FastPaths, TransfersReadAndOverwriteGatheredDots) {
    const PatternEntry& square = patternNamed("square");
    const PatternParameters dense{3, 6, 40, 3};
    PlainCanvas plain(kFrame2Side, kFrame2Side);
    run(square, dense, plain);
    for (const std::int32_t q : {1, 5, 20}) {
        SCOPED_TRACE(q);
        Frame frame1(kFrame1Side, kFrame1Side);
        Frame frame2(kFrame2Side, kFrame2Side);
        run(square, dense, frame2);
        copyCorner(frame2, frame1, q);
        Picture expected(kFrame1Side, kFrame1Side);
        scaleCopy(expected, {0, 0, kFrame1Side, kFrame1Side}, plain.picture(),
                  {0, 0, q * 80, q * 80});
        ASSERT_TRUE(sameTwoColourPicture(frame1.picture(), expected));
    }
    Frame frame1(kFrame1Side, kFrame1Side);
    run(patternNamed("simple"), {4, 0, 9, 0}, frame1);
    Frame frame2(kFrame2Side, kFrame2Side);
    run(square, dense, frame2);
    tileAcross(frame1, frame2, 3);
    Frame untouched(kFrame2Side, kFrame2Side);
    tileAcross(frame1, untouched, 3);
    EXPECT_TRUE(sameTwoColourPicture(frame2.picture(), untouched.picture()));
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
        ASSERT_TRUE(sameTwoColourPicture(frame.picture(), plain.picture()));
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
        {{-30, -3, 6, 6, 1}, 300, 8},  {{-31, 40, 5, 7, 3}, 90, 4},   {{200, 150, 9, 9, 1}, 40, 4},
        {{-400, 10, 4, 4, 1}, 350, 4}, {{0, 158, 41, 41, 2}, 120, 4}, {{3, 20, 0, 6, 1}, 250, 4},
        {{3, 20, 6, 0, 1}, 250, 4},    {{-5, -9, 8, 8, 1}, 600, 10},  {{10, 30, 3, 3, 0}, 5, 4},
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
            // A row that shows, for the cases whose boxes lie outside or draw nothing.
            canvas.ellipseRow({0, kH - 7, 5, 5, 6}, kW / 6 + 1);
        });
    }
}

// Boxes of sides 1 to 3 at steps 1 to 7, each row starting at every column modulo 64, so that
// runs of marks begin, end and cross word boundaries at every bit; more boxes than the frame
// paints one by one come first, so the rows go into the batch's bitmaps.
TEST_F(BlockCalls, RowsStartingAtEveryColumnModulo64DrawWhatTheirEllipseCallsDraw) {
    for (std::int32_t side = 1; side <= 3; ++side) {
        for (std::int32_t step = 1; step <= 7; ++step) {
            for (const std::int32_t firstStart : {0, 32}) {
                SCOPED_TRACE("side " + std::to_string(side) + " step " + std::to_string(step) +
                             " starts from " + std::to_string(firstStart));
                expectSamePicture([&](Canvas& canvas) {
                    canvas.ellipseRow({-1, 0, side, side, 1}, 300);
                    for (std::int32_t k = 0; k < 32; ++k) {
                        const std::int32_t start = firstStart + k;
                        const std::int32_t top = 4 + 5 * k;
                        canvas.ellipseRow({start - 64, top, side, side, step}, (kW + 64) / step);
                        canvas.ellipseRow({start, top + 1, side, side, step},
                                          (64 - start) / step + 1);
                    }
                });
            }
        }
    }
}

// After a warm-up longer than the batch paints one by one, rows of two sizes go into the
// bitmaps eight picks at a time; they start at every column modulo 64 and end short of the
// frame's right edge as well as beyond it.
TEST_F(BlockCalls, RowsOfTwoSizesAfterTheWarmUpDrawWhatTheirEllipseCallsDraw) {
    const auto chosen = picks(300, 0.5);
    for (std::int32_t side = 1; side <= 3; ++side) {
        for (std::int32_t step = 1; step <= 7; ++step) {
            for (const std::int32_t firstStart : {0, 32}) {
                SCOPED_TRACE("side " + std::to_string(side) + " step " + std::to_string(step) +
                             " starts from " + std::to_string(firstStart));
                const BoxRow small{0, 0, side, side, step};
                const BoxRow large{0, 0, side + 1, side + 2, step};
                expectSamePicture([&](Canvas& canvas) {
                    canvas.ellipseRow({-2, 0, small.w, small.h, 1}, 300);
                    canvas.ellipseRow({-2, 0, large.w, large.h, 1}, 300);
                    for (std::int32_t k = 0; k < 32; ++k) {
                        const std::int32_t start = firstStart + k;
                        BoxRow a = small;
                        BoxRow b = large;
                        a.left = b.left = start - 64 * (start % 2);
                        a.top = b.top = 6 + 4 * k;
                        const auto count = static_cast<std::size_t>(start % 3 == 0 ? 300 : 9 + k);
                        canvas.ellipseRowOfTwo(a, b, std::span(chosen).first(count));
                    }
                });
            }
        }
    }
}

// A row of step 0 after the warm-up piles every box on the first one, one call at a time.
TEST_F(BlockCalls, AZeroStepRowAfterTheWarmUpDrawsOneBoxOverAndOver) {
    expectSamePicture([&](Canvas& canvas) {
        canvas.ellipseRow({-1, 0, 3, 3, 2}, 300);
        canvas.ellipseRow({70, 40, 3, 3, 0}, 50);
        canvas.ellipseRow({130, 80, 5, 5, 0}, 50);
        canvas.ellipseRowMoved({10, 100, 3, 3, 0}, std::vector<std::int32_t>{0, 0, 1, 0, 0, 2});
    });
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
            for (std::int32_t r = 0; r < 16; ++r) {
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
