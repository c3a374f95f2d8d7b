/*
 * Checks that a ShapeLog keeps enough to redraw a frame: an optional base picture and the shapes
 * drawn over it. The first tests put shapes and pictures straight into a log and look at its size,
 * base and overflow state. The LoggingCanvas tests run pattern generators through a canvas that
 * draws on a frame and records into a log, and one of them replays the log on a fresh frame to
 * compare pictures. That comparison runs each generator twice, so both runs need equal parameters
 * and equally built random sources.
 */
#include "halvo/patterns/shape_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "halvo/patterns/frame.h"
#include "halvo/patterns/pattern_registry.h"
#include "halvo/patterns/random.h"
#include "halvo/patterns/transfers.h"
#include "picture_comparison.h"

namespace halvo {
namespace {

using halvo::testing::samePicture;
using Kind = ShapeLog::Kind;

constexpr Colour kRed = 0xFF0000U;

// The generators demand a display for their dot count; these tests look only at what is drawn, so
// the number is dropped.
class NoDotCount final : public DotCountDisplay {
  public:
    void ShowDotCount(std::int32_t /*n*/) override {}
};

// The shapes of a log, for comparison with expected tables.
std::vector<Rect> boxesOf(const ShapeLog& log) {
    std::vector<Rect> boxes;
    for (std::size_t i = 0; i < log.size(); ++i) {
        boxes.push_back(log[i].box);
    }
    return boxes;
}

// Draws the log on a fresh frame of its size: the base, then every shape with its colours.
Picture replayed(const ShapeLog& log) {
    Frame frame(log.width(), log.height());
    if (log.base() != nullptr) {
        // The base has to go down before the shapes, which were logged on top of it. Without a
        // base the replay starts from a new frame's own content.
        frame.replacePicture(*log.base());
    }
    for (std::size_t i = 0; i < log.size(); ++i) {
        const ShapeLog::Shape s = log[i];
        // Brush and pen are state of the frame, so both are set again for every shape; otherwise a
        // shape would take the colours of the one before.
        frame.setBrushColour(s.fill);
        frame.setPenColour(s.outline);
        if (s.kind == Kind::Rect) {
            frame.FillRect(s.box);
        } else {
            frame.Ellipse(s.box);
        }
    }
    return frame.picture();
}

TEST(ShapeLog, KeepsOnlyShapesThatCanMarkTheFrameWithCornersInOrder) {
    ShapeLog log(1600, 1600);
    EXPECT_EQ(log.size(), 0U);
    EXPECT_EQ(log.base(), nullptr);
    EXPECT_FALSE(log.overflowed());

    // Right and bottom edges are exclusive, so the frame's pixels run from 0 to 1599. A box that
    // ends at 0 or starts at 1600 therefore touches none of them.
    log.addEllipse({0, 0, 0, 10}, kBlack, kBlack);        // no width
    log.addEllipse({5, 5, 5, 5}, kBlack, kBlack);         // a point
    log.addEllipse({1600, 0, 1610, 10}, kBlack, kBlack);  // right of the frame
    log.addEllipse({-10, 0, 0, 10}, kBlack, kBlack);      // left of it
    log.addEllipse({0, 1610, 10, 1600}, kBlack, kBlack);  // below, corners exchanged
    log.addRect({3, 0, 3, 1600}, kBlack);                 // empty
    log.addRect({10, 0, 5, 1600}, kBlack);                // inverted: fills nothing
    // Clipping this box to {0, 0, 5, 10} would describe a different, narrower ellipse, so the
    // coordinates outside the frame must survive.
    log.addEllipse({-5, 0, 5, 10}, kBlack, kBlack);       // half inside: kept whole
    // An ellipse may name its corners in either order and comes back as {0, 0, 10, 10}, whereas
    // the inverted rectangle above was dropped. Sorting both alike would make a replay show a
    // rectangle that the frame never had.
    log.addEllipse({10, 10, 0, 0}, kWhite, kBlack);       // corners exchanged
    log.addRect({1595, 1595, 1700, 1700}, kRed);
    EXPECT_EQ(boxesOf(log),
              (std::vector<Rect>{{-5, 0, 5, 10}, {0, 0, 10, 10}, {1595, 1595, 1700, 1700}}));
    EXPECT_EQ(log[1].kind, Kind::Ellipse);
    EXPECT_EQ(log[1].fill, kWhite);
    EXPECT_EQ(log[1].outline, kBlack);
    // addRect takes a single colour, and the log reports it as fill and outline alike, so a reader
    // can set brush and pen without looking at the kind first.
    EXPECT_EQ(log[2].kind, Kind::Rect);
    EXPECT_EQ(log[2].fill, kRed);
    EXPECT_EQ(log[2].outline, kRed);
}

// Only a rectangle covering every pixel hides what came before; one pixel short does not.
TEST(ShapeLog, ARectangleOverTheWholeFrameStartsAfresh) {
    struct Case {
        Rect rect;
        std::size_t shapesAfter;
    };
    // The second rectangle overhangs the frame on all sides and still counts as covering it. The
    // last two miss column 1599 and row 0, so the ellipse, the narrow rectangle and the new one
    // all remain, which makes 3.
    for (const Case& c : std::vector<Case>{{{0, 0, 1600, 1600}, 1},
                                           {{-3, -3, 2000, 1700}, 1},
                                           {{0, 0, 1599, 1600}, 3},
                                           {{0, 1, 1600, 1600}, 3}}) {
        ShapeLog log(1600, 1600);
        log.setPicture(Picture(1600, 1600, kRed));
        log.addEllipse({0, 0, 10, 10}, kBlack, kBlack);
        log.addRect({0, 0, 5, 1600}, kBlack);
        log.addRect(c.rect, kWhite);
        EXPECT_EQ(log.size(), c.shapesAfter) << c.rect.right << " " << c.rect.top;
        // The red base follows the same rule as the shapes: it goes once it is fully hidden, and
        // must stay while a strip of it can still show.
        EXPECT_EQ(log.base() == nullptr, c.shapesAfter == 1);
    }
}

TEST(ShapeLog, APictureReplacesEverythingBeforeIt) {
    ShapeLog log(4, 4);
    log.addEllipse({0, 0, 2, 2}, kBlack, kBlack);
    const Picture red(4, 4, kRed);
    log.setPicture(red);
    EXPECT_EQ(log.size(), 0U);
    ASSERT_NE(log.base(), nullptr);
    EXPECT_TRUE(samePicture(red, *log.base()));
    log.addRect({1, 1, 2, 2}, kBlack);
    EXPECT_EQ(log.size(), 1U);
    // Unlike setPicture, which drops the shapes but leaves a new base, clear() must remove both.
    log.clear();
    EXPECT_EQ(log.base(), nullptr);
    EXPECT_EQ(log.size(), 0U);
}

// Past its capacity, or past 256 colours, the log gives up its shapes until a whole-frame
// rectangle or a picture starts it afresh.
TEST(ShapeLog, OverflowDropsTheShapesUntilTheFrameIsCovered) {
    constexpr std::size_t kCapacity = 300;
    const std::vector<std::function<void(ShapeLog&)>> overfill = {
        [](ShapeLog& log) {
            // The inclusive bound adds 301 shapes to a log for 300. The remainder keeps every box
            // between 0 and 91, inside the 100 pixel frame, so none is discarded before it counts.
            for (int i = 0; i <= static_cast<int>(kCapacity); ++i) {
                log.addEllipse({i % 90, 0, i % 90 + 2, 2}, kBlack, kBlack);
            }
        },
        [](ShapeLog& log) {
            // 257 shapes stay below the capacity of 300, so only the number of distinct colours
            // can cause this overflow.
            for (Colour c = 0; c < 257; ++c) {
                log.addRect({0, 0, 1, 1}, c);
            }
        },
    };
    for (const auto& fill : overfill) {
        ShapeLog log(100, 100, kCapacity);
        fill(log);
        EXPECT_TRUE(log.overflowed());
        EXPECT_EQ(log.size(), 0U);
        // A partial rectangle cannot end the overflow, because the pixels around it still depend
        // on the lost shapes.
        log.addRect({0, 0, 10, 10}, kBlack);
        EXPECT_EQ(log.size(), 0U);
        log.addRect({0, 0, 100, 100}, kWhite);
        EXPECT_FALSE(log.overflowed());
        EXPECT_EQ(log.size(), 1U);
        // Overflows the log a second time, after its recovery, so that a picture is tried as the
        // way out as well as a rectangle.
        fill(log);
        log.setPicture(Picture(100, 100));
        EXPECT_FALSE(log.overflowed());
    }
    // Reaching the capacity is allowed; only the shape after it overflows the log.
    ShapeLog exact(100, 100, 3);
    for (int i = 0; i < 3; ++i) {
        exact.addEllipse({i, 0, i + 2, 2}, kBlack, kBlack);
    }
    EXPECT_FALSE(exact.overflowed());
    EXPECT_EQ(exact.size(), 3U);
}

// A generator with its parameters already bound, ready to run on any canvas with any random
// source.
struct Click {
    std::string name;
    std::function<void(Canvas&, RandomSource&)> draw;
};

std::vector<Click> clicks(const PatternParameters& p) {
    // The returned functions use this display after clicks() has ended, so it must be static. The
    // parameters and the draw function are captured by value for the same reason.
    static NoDotCount dots;
    std::vector<Click> all;
    for (const PatternEntry& pattern : patternRegistry()) {
        all.push_back(
            {std::string(pattern.action),
             [p, draw = pattern.draw](Canvas& c, RandomSource& r) { draw(p, c, r, dots); }});
    }
    return all;
}

// Drawing through the logging canvas changes nothing on the frame, and the log alone redraws
// the frame's picture: every shape that matters is kept, in order, with its colours.
TEST(LoggingCanvas, TheLogRedrawsWhatEveryGeneratorDrew) {
    for (const PatternParameters& p :
         {PatternParameters{},
          PatternParameters{.size1 = 7, .size2 = 2, .spacing = 13, .random = 9},
          PatternParameters{.size1 = 1, .size2 = 20, .spacing = 3, .random = 40}}) {
        for (const Click& click : clicks(p)) {
            SCOPED_TRACE(click.name + " spacing " + std::to_string(p.spacing));
            Frame direct(kFrame2Side, kFrame2Side);
            // Each run has its own source built on the same value, 42. With one shared source, the
            // first run could advance it and the second would draw other random dots.
            RandomSource random1([] { return std::int64_t{42}; });
            click.draw(direct, random1);

            Frame logged(kFrame2Side, kFrame2Side);
            ShapeLog log(kFrame2Side, kFrame2Side);
            LoggingCanvas canvas(logged, log);
            RandomSource random2([] { return std::int64_t{42}; });
            click.draw(canvas, random2);

            EXPECT_TRUE(samePicture(direct.picture(), logged.picture()));
            EXPECT_FALSE(log.overflowed());
            EXPECT_TRUE(samePicture(direct.picture(), replayed(log)));
        }
    }
}

// Circle at its defaults: the clear, then 20 rings alternately black and white, each outlined
// black, inset 40 per ring.
TEST(LoggingCanvas, CircleLogsItsClearAndItsRings) {
    Frame frame(kFrame2Side, kFrame2Side);
    ShapeLog log(kFrame2Side, kFrame2Side);
    LoggingCanvas canvas(frame, log);
    RandomSource random([] { return std::int64_t{0}; });
    NoDotCount dots;
    // Logged before the generator runs, to show that its clear discards earlier shapes; if this
    // one survived, the count below would be 22.
    log.addEllipse({0, 0, 5, 5}, kBlack, kBlack);
    drawCircle(PatternParameters{}, canvas, random, dots);
    ASSERT_EQ(log.size(), 21U);
    EXPECT_EQ(log[0].kind, Kind::Rect);
    EXPECT_EQ(log[0].box, (Rect{0, 0, 1600, 1600}));
    EXPECT_EQ(log[0].fill, kWhite);
    // Shape 0 is the clear, so ring i sits at index i + 1. Ring 0 spans 0 to 1600, and ring 19, a
    // white one, spans 760 to 840.
    for (std::int32_t i = 0; i < 20; ++i) {
        const ShapeLog::Shape ring = log[static_cast<std::size_t>(i) + 1];
        EXPECT_EQ(ring.kind, Kind::Ellipse);
        EXPECT_EQ(ring.box, (Rect{40 * i, 40 * i, 1600 - 40 * i, 1600 - 40 * i}));
        EXPECT_EQ(ring.fill, i % 2 == 0 ? kBlack : kWhite);
        EXPECT_EQ(ring.outline, kBlack);
    }
}

}  // namespace
}  // namespace halvo
