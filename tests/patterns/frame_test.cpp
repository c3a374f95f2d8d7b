#include "halvo/patterns/frame.h"

#include <gtest/gtest.h>

#include <random>

#include "halvo/patterns/generators.h"
#include "halvo/patterns/raster.h"
#include "halvo/patterns/reference.h"
#include "picture_checks.h"
#include "recording_canvas.h"

namespace halvo {
namespace {

TEST(Frame, HasNoPictureUntilFirstUse) {
    Frame frame(200, 200);
    EXPECT_FALSE(frame.hasPicture());
    EXPECT_EQ(frame.pictureIfAny(), nullptr);
    EXPECT_EQ(frame.brushColour(), kBlack);
    EXPECT_EQ(frame.penColour(), kBlack);
}

TEST(Frame, EveryDrawingOrReadingOperationCreatesAWhitePicture) {
    const std::function<void(Frame&)> operations[] = {
        [](Frame& f) {
            f.FillRect({3, 0, 3, 10});
        },
        [](Frame& f) { f.Ellipse(5, 5, 5, 5); },
        [](Frame& f) { f.ClipRect(); },
        [](Frame& f) { f.picture(); },
        [](Frame& f) {
            Frame other(4, 4);
            other.CopyRect({0, 0, 4, 4}, f, {0, 0, 4, 4});
        },
    };
    for (const auto& operate : operations) {
        Frame frame(20, 10);
        operate(frame);
        ASSERT_TRUE(frame.hasPicture());
        EXPECT_EQ(*frame.pictureIfAny(), Picture(20, 10, kWhite));
    }
}

TEST(Frame, LoadedPictureKeepsTheControlSize) {
    Frame frame(200, 200);
    frame.replacePicture(Picture(640, 480, kBlack));
    EXPECT_EQ(frame.ClipRect(), (Rect{0, 0, 640, 480}));
    EXPECT_EQ(frame.width(), 200);
    EXPECT_EQ(frame.height(), 200);
}

TEST(Frame, CopyRectCanReadItsOwnPicture) {
    Frame frame(4, 1);
    frame.FillRect({0, 0, 1, 1});
    frame.CopyRect({1, 0, 4, 1}, frame, {0, 0, 3, 1});
    EXPECT_EQ(frame.picture().pixel(1, 0), kBlack);
    EXPECT_EQ(frame.picture().pixel(2, 0), kWhite);
}

// A fill after a written batch starts a new one; a dot of the size the last batch ended with
// must land in the new batch, not in what is left of the old one.
TEST(Frame, ADotAfterAFillInANewBatchIsDrawn) {
    Frame frame(64, 16);
    for (int x = 0; x < 300; ++x) {
        frame.Ellipse(x % 60, 0, x % 60 + 4, 4);
    }
    frame.picture();
    frame.FillRect({0, 10, 2, 12});
    frame.Ellipse(40, 8, 44, 12);
    EXPECT_EQ(frame.picture().pixel(42, 10), kBlack);
    EXPECT_EQ(frame.picture().pixel(1, 11), kBlack);
}

TEST(Frame, GatheredDotsMatchShapesDrawnOneByOne) {
    std::mt19937 rng(7);
    const auto pick = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    // Black and white bands underneath, so that white and black shapes both show.
    Picture banded(64, 48, kWhite);
    for (std::int32_t y = 0; y < banded.height(); ++y) {
        for (std::int32_t x = 0; x < banded.width(); x += 8) {
            fillRun(banded.row(y), x, x + 4, kBlack);
        }
    }
    for (int trial = 0; trial < 200; ++trial) {
        Frame frame(64, 48);
        PlainCanvas plain(64, 48);
        frame.replacePicture(banded);
        plain.picture() = banded;
        const int size = pick(1, 12);
        int x = pick(-15, 10);
        int y = pick(-5, 40);
        for (int call = 0; call < 40; ++call) {
            const int choice = pick(0, 19);
            if (choice == 0) {
                const Colour c = pick(0, 1) == 0 ? kBlack : kWhite;
                frame.setBrushColour(c);
                plain.setBrushColour(c);
            } else if (choice == 1) {
                const Colour c = pick(0, 1) == 0 ? kBlack : kWhite;
                frame.setPenColour(c);
                plain.setPenColour(c);
            } else if (choice == 2) {
                const Rect r{pick(-5, 60), pick(-5, 45), pick(-5, 70), pick(-5, 50)};
                frame.FillRect(r);
                plain.FillRect(r);
            } else if (choice == 3) {
                y = pick(-5, 40);
            } else if (choice == 4) {
                ASSERT_TRUE(testing::sameTwoColourPicture(frame.picture(), plain.picture()))
                    << "mid-run read, trial " << trial;
            }
            x += pick(-2, 9);
            const Rect box{x, y, x + size + pick(0, 1), y + size};
            frame.Ellipse(box);
            plain.Ellipse(box);
        }
        ASSERT_TRUE(testing::sameTwoColourPicture(frame.picture(), plain.picture()))
            << "trial " << trial;
    }
}

TEST(Frame, GeneratorsDrawTheSamePixelsAsThePlainPath) {
    using testing::DotCountRecorder;
    struct Case {
        const char* name;
        void (*generate)(const PatternParameters&, Canvas&, RandomSource&, DotCountDisplay&);
        PatternParameters p;
    };
    const Case cases[] = {
        {"simple spacing 1 jittered", drawSimple, {1, 10, 1, 40}},
        {"simple jittered", drawSimple, {3, 10, 7, 9}},
        {"square spacing 1", drawSquare, {0, 1, 1, 2}},
        {"square jittered", drawSquare, {1, 0, 3, 40}},
        {"circle", drawCircle, {5, 10, 40, 0}},
        {"circle jittered", drawCircle, {5, 10, 9, 40}},
        {"slit", drawSlit, {3, 4, 7, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame(1600, 1600);
        PlainCanvas plain(1600, 1600);
        DotCountRecorder dots;
        RandomSource a(testing::stoppedAt(42));
        RandomSource b(testing::stoppedAt(42));
        c.generate(c.p, frame, a, dots);
        c.generate(c.p, plain, b, dots);
        ASSERT_TRUE(testing::sameTwoColourPicture(frame.picture(), plain.picture()));
    }
}

}  // namespace
}  // namespace halvo
