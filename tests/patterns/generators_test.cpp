/*
 * Runs the pattern generators with known parameters and checks the boxes, brush calls and dot
 * counts that come out. A clock stopped at a chosen second fixes the random source, so jittered
 * runs repeat and can be compared with offsets worked out by hand. Recorded runs go through
 * record, and the tests then index the flat list of ellipses or fills by row and column. drawsMade
 * measures how many random values a run consumed, while paint renders into a real 1600 x 1600
 * Frame so that whole pictures can be compared.
 */
#include "halvo/patterns/generators.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "halvo/patterns/frame.h"
#include "recording_canvas.h"

namespace halvo {
namespace {

using testing::brushCall;
using testing::CanvasCall;
using testing::DotCountRecorder;
using testing::fillCall;
using testing::penCall;
using testing::RecordingCanvas;
using testing::stoppedAt;

// Seconds whose first draws from the random source give the worked examples' offsets.
constexpr std::int64_t kSimpleExampleSecond = 2279620;  // Jitter(10): 2, -3, -5, 4, 0, 0
constexpr std::int64_t kSlitExampleSecond = 23450;      // Jitter(10): -5, 4, -2, 0, -3
constexpr std::int64_t kCircleExampleSecond = 7208;     // Jitter(10): -5, 4, -2, 0
constexpr std::int64_t kSquareExampleSecond = 2975;     // RandomBelow(40): 7, 9

using Generator =
    std::function<void(const PatternParameters&, Canvas&, RandomSource&, DotCountDisplay&)>;

// What one generator run did: its canvas calls and the dot counts it showed.
struct Recording {
    std::vector<CanvasCall> calls;
    // The tests expect one entry per run, 1600 / spacing + 1 in whole numbers: 41 at spacing 40,
    // 54 at spacing 30. Circle shows 41 too, although it draws 20 rings.
    std::vector<std::int32_t> shown;

    std::vector<Rect> ellipses() const {
        return testing::rectsOf(calls, CanvasCall::Kind::Ellipse);
    }
    // Includes the fill that clears the background, so in a Slit run the bars start at element 1.
    std::vector<Rect> fills() const { return testing::rectsOf(calls, CanvasCall::Kind::Fill); }
};

// Canvas, counter and random source are created afresh here, so nothing carries over from one run
// to the next.
Recording record(const Generator& generate, PatternParameters p, std::int64_t second = 0) {
    RecordingCanvas canvas;
    DotCountRecorder dots;
    RandomSource random(stoppedAt(second));
    generate(p, canvas, random, dots);
    return {canvas.calls, dots.shown};
}

// Wrapping the functions in one type lets them sit together in the case tables and loops below.
const Generator kSimple = drawSimple;
const Generator kSquare = drawSquare;
const Generator kSlit = drawSlit;
const Generator kCircle = drawCircle;
const Generator kHex = drawHex;

PatternParameters withSpacing(std::int32_t spacing, std::int32_t random = 0) {
    PatternParameters p;
    p.spacing = spacing;
    p.random = random;
    return p;
}

TEST(RandomSource, WorkedExampleSecondsGiveTheirDraws) {
    RandomSource simple(stoppedAt(kSimpleExampleSecond));
    // The example draws are counted from a reseed, and drawsMade starts its probe the same way. If
    // this sequence changes, the jittered boxes expected further down change with it.
    simple.Reseed();
    std::vector<std::int32_t> draws;
    for (int i = 0; i < 6; ++i) {
        draws.push_back(simple.Jitter(10));
    }
    EXPECT_EQ(draws, (std::vector<std::int32_t>{2, -3, -5, 4, 0, 0}));
}

TEST(ClearFrame2, FillsWhiteThenLeavesBrushBlack) {
    RecordingCanvas canvas;
    ClearFrame2(canvas);
    EXPECT_EQ(canvas.calls,
              (std::vector<CanvasCall>{brushCall(kWhite), fillCall({0, 0, 1600, 1600}),
                                       brushCall(kBlack)}));
}

TEST(Simple, DefaultsGiveTheBoxTable) {
    const Recording run = record(kSimple, PatternParameters{});
    const auto boxes = run.ellipses();
    // A fatal check, because the lookups below would read past the end of a shorter list.
    ASSERT_EQ(boxes.size(), 1681U);
    EXPECT_EQ(run.shown, std::vector<std::int32_t>{41});
    // Boxes come row by row, i down and j across. Box (i, j) spans 40j - 5 to 40j + 5 sideways but
    // 40i to 40i + 10 downwards: it is centred on its column and hangs from its row line.
    const auto at = [&](int i, int j) { return boxes[static_cast<std::size_t>(i * 41 + j)]; };
    EXPECT_EQ(at(0, 0), (Rect{-5, 0, 5, 10}));
    EXPECT_EQ(at(0, 1), (Rect{35, 0, 45, 10}));
    EXPECT_EQ(at(0, 2), (Rect{75, 0, 85, 10}));
    EXPECT_EQ(at(0, 40), (Rect{1595, 0, 1605, 10}));
    EXPECT_EQ(at(1, 0), (Rect{-5, 40, 5, 50}));
    EXPECT_EQ(at(39, 40), (Rect{1595, 1560, 1605, 1570}));
    // The last row and column lie on 1600, so this box reaches the canvas unclipped although it
    // lies below the picture.
    EXPECT_EQ(at(40, 40), (Rect{1595, 1600, 1605, 1610}));
}

TEST(Simple, JitterMovesEachBoxXThenY) {
    PatternParameters p;
    p.random = 10;
    const auto boxes = record(kSimple, p, kSimpleExampleSecond).ellipses();
    // Two draws per box, x first: 2 and -3 turn {-5, 0, 5, 10} into this. The next pair, -5 and 4,
    // moves box 1, and 0, 0 leaves box 2 in place.
    EXPECT_EQ(boxes[0], (Rect{-3, -3, 7, 7}));
    EXPECT_EQ(boxes[1], (Rect{30, 4, 40, 14}));
    EXPECT_EQ(boxes[2], (Rect{75, 0, 85, 10}));
}

TEST(Simple, SpacingThirtyEndsInsideThePicture) {
    const Recording run = record(kSimple, withSpacing(30));
    const auto boxes = run.ellipses();
    ASSERT_EQ(boxes.size(), 54U * 54U);
    EXPECT_EQ(boxes.back(), (Rect{1585, 1590, 1595, 1600}));
    EXPECT_EQ(run.shown, std::vector<std::int32_t>{54});
}

TEST(Simple, SpacingOneSizeOneOverlapsTwoByTwoBoxes) {
    PatternParameters p = withSpacing(1);
    p.size1 = 1;
    const Recording run = record(kSimple, p);
    const auto boxes = run.ellipses();
    ASSERT_EQ(boxes.size(), 1601U * 1601U);
    EXPECT_EQ(boxes[1601 * 7 + 3], (Rect{2, 7, 4, 9}));
    EXPECT_EQ(run.shown, std::vector<std::int32_t>{1601});
}

TEST(Hex, DefaultsGiveTheWorkedExample) {
    const Recording run = record(kHex, PatternParameters{});
    const auto boxes = run.ellipses();
    // 12 passes of 9 rows with 41 dots each: 12 x 9 x 41 = 4428.
    ASSERT_EQ(boxes.size(), 4428U);
    EXPECT_EQ(run.shown, std::vector<std::int32_t>{41});
    struct Row {
        int y1, y2;
        Rect first, second, last;
    };
    // One entry per row of a pass: y1 and y2 are its centre heights in the first and second pass,
    // followed by dots 0, 1 and 40 of the first. Rows with even k are shifted right by 20 and use
    // radius 5 in these columns; odd rows start at x = 0 and alternate radius 5 and 10 along the
    // row.
    const Row table[9] = {
        {0, 277, {15, -5, 25, 5}, {55, -5, 65, 5}, {1615, -5, 1625, 5}},
        {34, 311, {-10, 24, 10, 44}, {35, 29, 45, 39}, {1590, 24, 1610, 44}},
        {69, 346, {15, 64, 25, 74}, {55, 64, 65, 74}, {1615, 64, 1625, 74}},
        {103, 380, {-5, 98, 5, 108}, {30, 93, 50, 113}, {1595, 98, 1605, 108}},
        {138, 415, {15, 133, 25, 143}, {55, 133, 65, 143}, {1615, 133, 1625, 143}},
        {173, 450, {-5, 168, 5, 178}, {30, 163, 50, 183}, {1595, 168, 1605, 178}},
        {207, 484, {15, 202, 25, 212}, {55, 202, 65, 212}, {1615, 202, 1625, 212}},
        {242, 519, {-10, 232, 10, 252}, {35, 237, 45, 247}, {1590, 232, 1610, 252}},
        {277, 554, {15, 272, 25, 282}, {55, 272, 65, 282}, {1615, 272, 1625, 282}},
    };
    const auto dot = [&](int pass, int k, int j) {
        return boxes[static_cast<std::size_t>((pass * 9 + k) * 41 + j)];
    };
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(dot(0, k, 0), table[k].first);
        EXPECT_EQ(dot(0, k, 1), table[k].second);
        EXPECT_EQ(dot(0, k, 40), table[k].last);
        const Rect pass2 = dot(1, k, 0);
        // The second pass starts 277 lower, which is also the height of the first pass's ninth
        // row, so that height is drawn in both passes.
        EXPECT_EQ((pass2.top + pass2.bottom) / 2, table[k].y2);
    }
}

// The y of the centre of the last dot a Hex run draws.
std::int32_t lastHexRowY(std::int32_t spacing) {
    const auto boxes = record(kHex, withSpacing(spacing)).ellipses();
    return (boxes.back().top + boxes.back().bottom) / 2;
}

TEST(Hex, LastRowFollowsTheSpacing) {
    EXPECT_EQ(lastHexRowY(40), 3324);
    // A pass advances by eight row heights of spacing x sqrt(3) / 2, truncated, and the last row
    // lies 12 advances down. Spacing 1 gives 6.9, cut to 6, hence 72. Spacing 19 gives 131 and
    // ends at 1572, short of 1600, while 20 gives 138 and ends at 1656.
    EXPECT_EQ(lastHexRowY(1), 72);
    EXPECT_EQ(lastHexRowY(19), 1572);
    EXPECT_EQ(lastHexRowY(20), 1656);
    EXPECT_EQ(lastHexRowY(50), 4152);
}

TEST(Hex, SpacingOneMakesAllItsCalls) {
    const Recording run = record(kHex, withSpacing(1));
    EXPECT_EQ(run.ellipses().size(), 172908U);
    EXPECT_EQ(run.shown, std::vector<std::int32_t>{1601});
}

TEST(Hex, ZeroRadiusDotsArePassedAsPoints) {
    PatternParameters p;
    p.size1 = 0;
    const auto boxes = record(kHex, p).ellipses();
    // Radius 0 collapses the box to its centre, and the call is still made rather than skipped.
    EXPECT_EQ(boxes[0], (Rect{20, 0, 20, 0}));
}

TEST(Square, DefaultsGiveTheBoxTable) {
    const Recording run = record(kSquare, PatternParameters{});
    const auto boxes = run.ellipses();
    // 40 grid rows, each with a plain and a shifted sub-row of 41 dots: 40 x 2 x 41 = 3280. Even r
    // is the plain sub-row, odd r the shifted one.
    ASSERT_EQ(boxes.size(), 3280U);
    EXPECT_EQ(run.shown, std::vector<std::int32_t>{41});
    const auto at = [&](int r, int j) { return boxes[static_cast<std::size_t>(r * 41 + j)]; };
    EXPECT_EQ(at(0, 0), (Rect{-5, 0, 5, 10}));
    EXPECT_EQ(at(0, 2), (Rect{75, 0, 85, 10}));
    EXPECT_EQ(at(0, 40), (Rect{1595, 0, 1605, 10}));
    // The shifted dot moves half a spacing both ways. Its left is 20 - 5 = 15, but its top is
    // raised by half the size in whole numbers, 20 - 5 / 2 = 18.
    EXPECT_EQ(at(1, 0), (Rect{15, 18, 25, 28}));
    EXPECT_EQ(at(1, 1), (Rect{55, 18, 65, 28}));
    EXPECT_EQ(at(1, 40), (Rect{1615, 18, 1625, 28}));
    EXPECT_EQ(at(2, 1), (Rect{35, 40, 45, 50}));
    EXPECT_EQ(at(79, 0), (Rect{15, 1578, 25, 1588}));
    EXPECT_EQ(at(79, 40), (Rect{1615, 1578, 1625, 1588}));
}

TEST(Square, RandomChoosesTheShiftedDotSize) {
    PatternParameters p;
    p.random = 3;
    const auto boxes = record(kSquare, p, kSquareExampleSecond).ellipses();
    // Box 41 is the first shifted dot. The draw 7 gives it size 10, so its top is 20 - 10 / 2 =
    // 15; the next draw, 9, leaves box 42 at size 5.
    EXPECT_EQ(boxes[41], (Rect{10, 15, 30, 35}));
    EXPECT_EQ(boxes[42], (Rect{55, 18, 65, 28}));
}

TEST(Square, OddSpacingHalvesDown) {
    PatternParameters p = withSpacing(25);
    const Recording run = record(kSquare, p);
    const auto boxes = run.ellipses();
    ASSERT_EQ(boxes.size(), 65U * 128U);
    // 25 / 2 truncates to 12, so left is 12 - 5 = 7 and top is 12 - 2 = 10.
    EXPECT_EQ(boxes[65], (Rect{7, 10, 17, 20}));
    EXPECT_EQ(boxes[3 * 65], (Rect{7, 35, 17, 45}));
}

TEST(Square, NoSubRowReachesTheLastGridLine) {
    const auto boxes = record(kSquare, withSpacing(30)).ellipses();
    ASSERT_EQ(boxes.size(), 54U * 106U);
    // There are 53 row pairs for 54 columns. The last pair starts at 52 x 30 = 1560 and its
    // shifted half at 1575, so the grid line at 1590 gets no dots.
    EXPECT_EQ(boxes[104 * 54].top, 1560);
    EXPECT_EQ(boxes.back().top, 1575 - 2);
}

TEST(Slit, DefaultsGiveTheBarTable) {
    const Recording run = record(kSlit, PatternParameters{});
    const auto bars = run.fills();
    ASSERT_EQ(bars.size(), 1U + 82U);
    EXPECT_EQ(run.shown, std::vector<std::int32_t>{41});
    // Vertical bars come first and are 5 wide; the horizontal ones, from element 42, are 10 high.
    EXPECT_EQ(bars[1], (Rect{0, 0, 5, 1600}));
    EXPECT_EQ(bars[2], (Rect{40, 0, 45, 1600}));
    EXPECT_EQ(bars[41], (Rect{1600, 0, 1605, 1600}));
    EXPECT_EQ(bars[42], (Rect{0, 0, 1600, 10}));
    EXPECT_EQ(bars[43], (Rect{0, 40, 1600, 50}));
    EXPECT_EQ(bars[82], (Rect{0, 1600, 1600, 1610}));
}

TEST(Slit, OffsetGrowsWithTheBarIndex) {
    PatternParameters p;
    p.random = 10;
    const auto bars = record(kSlit, p, kSlitExampleSecond).fills();
    const std::vector<Rect> firstFive(bars.begin() + 1, bars.begin() + 6);
    // Each draw is multiplied by the bar's index, so bar 0 stays put whatever it draws. Then 40 +
    // 1 x 4 = 44, 80 + 2 x -2 = 76, 120 + 3 x 0 = 120 and 160 + 4 x -3 = 148.
    EXPECT_EQ(firstFive, (std::vector<Rect>{{0, 0, 5, 1600},
                                            {44, 0, 49, 1600},
                                            {76, 0, 81, 1600},
                                            {120, 0, 125, 1600},
                                            {148, 0, 153, 1600}}));
}

TEST(Circle, DefaultsGiveTheRingTable) {
    const Recording run = record(kCircle, PatternParameters{});
    EXPECT_EQ(run.shown, std::vector<std::int32_t>{41});
    const std::vector<CanvasCall> opening(run.calls.begin(), run.calls.begin() + 6);
    EXPECT_EQ(opening,
              (std::vector<CanvasCall>{brushCall(kWhite), fillCall({0, 0, 1600, 1600}),
                                       penCall(kBlack), brushCall(kBlack), brushCall(kBlack),
                                       testing::ellipseCall({0, 0, 1600, 1600})}));
    const auto rings = run.ellipses();
    // Ring k is inset by 40k on every side, and rings stop before the inset reaches the centre at
    // 800, so the last is 19 x 40 = 760.
    ASSERT_EQ(rings.size(), 20U);
    EXPECT_EQ(rings[1], (Rect{40, 40, 1560, 1560}));
    EXPECT_EQ(rings[3], (Rect{120, 120, 1480, 1480}));
    EXPECT_EQ(rings[19], (Rect{760, 760, 840, 840}));
    EXPECT_EQ(run.calls.back(), testing::ellipseCall({760, 760, 840, 840}));
    EXPECT_EQ(run.calls[run.calls.size() - 2], brushCall(kWhite));
}

TEST(Circle, RingCountAndLastRingFollowTheSpacing) {
    struct Case {
        std::int32_t spacing;
        std::size_t rings;
        Rect last;
        Colour lastBrush;
    };
    // The count is 800 / spacing rounded up, and the brush alternates starting from black. Spacing
    // 30 gives 27 rings, the last with index 26, inset 780 and black; an even count ends on white.
    for (const Case& c :
         {Case{1, 800, {799, 799, 801, 801}, kWhite}, Case{30, 27, {780, 780, 820, 820}, kBlack},
          Case{50, 16, {750, 750, 850, 850}, kWhite}}) {
        SCOPED_TRACE(c.spacing);
        const Recording run = record(kCircle, withSpacing(c.spacing));
        const auto rings = run.ellipses();
        ASSERT_EQ(rings.size(), c.rings);
        EXPECT_EQ(rings.back(), c.last);
        EXPECT_EQ(run.calls[run.calls.size() - 2], brushCall(c.lastBrush));
    }
}

TEST(Circle, OffsetGrowsWithTheRingIndex) {
    const auto rings = record(kCircle, withSpacing(40, 10), kCircleExampleSecond).ellipses();
    const std::vector<Rect> firstFour(rings.begin(), rings.begin() + 4);
    // The offset goes into the inset, so a ring shrinks or grows about the centre instead of
    // sliding: 40 + 1 x 4 = 44 and 80 + 2 x -2 = 76.
    EXPECT_EQ(firstFour, (std::vector<Rect>{{0, 0, 1600, 1600},
                                            {44, 44, 1556, 1556},
                                            {76, 76, 1524, 1524},
                                            {120, 120, 1480, 1480}}));
}

// How many values a generator drew: the position its random source was left at, found by
// advancing a fresh source of the same second until the next values agree.
std::int64_t drawsMade(const Generator& generate, PatternParameters p) {
    constexpr std::int64_t kSecond = 99;
    RecordingCanvas canvas;
    DotCountRecorder dots;
    RandomSource used(stoppedAt(kSecond));
    generate(p, canvas, used, dots);
    // Two successive values are compared, because a single one could turn up earlier in the
    // sequence by chance.
    const std::int32_t next = used.RandomBelow(1 << 30);
    const std::int32_t after = used.RandomBelow(1 << 30);
    RandomSource probe(stoppedAt(kSecond));
    probe.Reseed();
    for (std::int64_t n = 0; n < 20'000'000; ++n) {
        // Looking ahead on a copy keeps the probe at position n, so it advances by exactly one
        // value per round.
        RandomSource lookahead = probe;
        if (lookahead.RandomBelow(1 << 30) == next && lookahead.RandomBelow(1 << 30) == after) {
            return n;
        }
        probe.RandomBelow(1 << 30);
    }
    // No expected count is negative, so a failed search fails the test.
    return -1;
}

TEST(Generators, DrawExactlyTheirRandomValues) {
    struct Case {
        const char* name;
        Generator generate;
        PatternParameters p;
        std::int64_t draws;
    };
    // Simple draws two values per box, Slit one per bar and Circle one per ring. At random 0
    // Simple and Slit draw none, but Square still draws one for each of its 40 x 41 shifted dots.
    const Case cases[] = {
        {"simple R0", kSimple, withSpacing(40, 0), 0},
        {"simple R1", kSimple, withSpacing(40, 1), 2 * 41 * 41},
        {"square R0", kSquare, withSpacing(40, 0), 40 * 41},
        {"slit R1", kSlit, withSpacing(40, 1), 41 + 41},
        {"slit R0", kSlit, withSpacing(40, 0), 0},
        {"circle R7", kCircle, withSpacing(40, 7), 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(drawsMade(c.generate, c.p), c.draws);
    }
}

Picture paint(const Generator& generate, PatternParameters p, std::int64_t second) {
    Frame frame2(1600, 1600);
    DotCountRecorder dots;
    RandomSource random(stoppedAt(second));
    generate(p, frame2, random, dots);
    return frame2.picture();
}

TEST(Generators, RandomZeroAndOneGiveTheSamePicture) {
    for (const Generator& g : {kSimple, kSquare, kSlit, kCircle}) {
        // The seconds differ on purpose: if random 1 let a drawn value affect the picture, the two
        // would be likely to disagree.
        EXPECT_EQ(paint(g, withSpacing(40, 0), 5), paint(g, withSpacing(40, 1), 6));
    }
}

TEST(Generators, OneSecondGivesOnePicture) {
    for (const Generator& g : {kSimple, kSquare, kSlit, kCircle}) {
        const Picture first = paint(g, withSpacing(35, 40), 1234);
        EXPECT_EQ(first, paint(g, withSpacing(35, 40), 1234));
        EXPECT_NE(first, paint(g, withSpacing(35, 40), 1235));
    }
}

TEST(Generators, SizeZeroLeavesFrame2White) {
    PatternParameters p;
    p.size1 = 0;
    const Picture white(1600, 1600, kWhite);
    EXPECT_EQ(paint(kSimple, p, 0), white);
    // The second size keeps its default, so this also requires that Square picks no larger dot at
    // the default random setting.
    EXPECT_EQ(paint(kSquare, p, 0), white);
}

TEST(Generators, SlitAtSpacingOneIsAllBlack) {
    PatternParameters p = withSpacing(1);
    p.size1 = 1;
    // Bars one pixel wide at each x from 0 to 1599 leave no gap between them.
    EXPECT_EQ(paint(kSlit, p, 0), Picture(1600, 1600, kBlack));
}

}  // namespace
}  // namespace halvo
