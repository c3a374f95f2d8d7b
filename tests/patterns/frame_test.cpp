/*
 * Checks that a Frame gives the right pixels however it stores them and however its shapes are
 * gathered before being written. Most tests send the same calls to two canvases, a Frame beside a
 * PlainCanvas or a one-bit Frame beside one held at 32 bits, and compare the pictures. Paired
 * draws use separate random sources started alike, so both sides get the same numbers. Reading
 * through picture() writes out gathered shapes and also widens the frame to 32 bits, so checks of
 * bitsIfBilevel() have to come before it.
 */
#include "halvo/patterns/frame.h"

#include <gtest/gtest.h>

#include <random>

#include "halvo/patterns/bilevel_conversion.h"
#include "halvo/patterns/generators.h"
#include "halvo/patterns/pattern_registry.h"
#include "halvo/patterns/raster.h"
#include "halvo/patterns/reference.h"
#include "picture_checks.h"
#include "recording_canvas.h"

namespace halvo {
namespace {

// pictureIfAny() answers null here instead of creating a picture, unlike picture() and the drawing
// calls.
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
            // Left equals right, so the rectangle has no width and paints nothing, yet the call
            // must still create the picture. The ellipse below is empty in the same way.
            f.FillRect({3, 0, 3, 10});
        },
        [](Frame& f) { f.Ellipse(5, 5, 5, 5); },
        [](Frame& f) { f.ClipRect(); },
        [](Frame& f) { f.picture(); },
        [](Frame& f) {
            // Here f is only the source of the copy; being read from is enough to give it a
            // picture.
            Frame other(4, 4);
            other.CopyRect({0, 0, 4, 4}, f, {0, 0, 4, 4});
        },
    };
    for (const auto& operate : operations) {
        Frame frame(20, 10);
        operate(frame);
        ASSERT_TRUE(frame.hasPicture());
        // None of the operations paints a pixel of f, so whichever ran, the picture must be wholly
        // white and of the frame's own size.
        EXPECT_EQ(*frame.pictureIfAny(), Picture(20, 10, kWhite));
    }
}

TEST(Frame, LoadedPictureKeepsTheControlSize) {
    Frame frame(200, 200);
    frame.replacePicture(Picture(640, 480, kBlack));
    // ClipRect follows the loaded picture, while width() and height() stay at the size given to
    // the constructor.
    EXPECT_EQ(frame.ClipRect(), (Rect{0, 0, 640, 480}));
    EXPECT_EQ(frame.width(), 200);
    EXPECT_EQ(frame.height(), 200);
}

TEST(Frame, CopyRectCanReadItsOwnPicture) {
    Frame frame(4, 1);
    frame.FillRect({0, 0, 1, 1});
    // Source columns 0 to 2 go to columns 1 to 3, so the two overlap. The row should turn from
    // black, white, white, white into black, black, white, white. A copy that read pixels it had
    // just written would smear the black along the row, which the check of column 2 catches.
    frame.CopyRect({1, 0, 4, 1}, frame, {0, 0, 3, 1});
    EXPECT_EQ(frame.picture().pixel(1, 0), kBlack);
    EXPECT_EQ(frame.picture().pixel(2, 0), kWhite);
}

// A fill after a written batch starts a new one; a dot of the size the last batch ended with
// must land in the new batch, not in what is left of the old one.
TEST(Frame, ADotAfterAFillInANewBatchIsDrawn) {
    Frame frame(64, 16);
    // All 300 dots lie in rows 0 to 3, so the pixels checked at the end, in rows 10 and 11, can
    // only come from the two later shapes.
    for (int x = 0; x < 300; ++x) {
        frame.Ellipse(x % 60, 0, x % 60 + 4, 4);
    }
    // Reading the picture writes out the dots gathered so far; the fill then opens the new batch.
    frame.picture();
    frame.FillRect({0, 10, 2, 12});
    // The box is 4 x 4 like those of the loop, so anything remembered about the last dot size
    // would match here.
    frame.Ellipse(40, 8, 44, 12);
    EXPECT_EQ(frame.picture().pixel(42, 10), kBlack);
    EXPECT_EQ(frame.picture().pixel(1, 11), kBlack);
}

TEST(Frame, GatheredDotsMatchShapesDrawnOneByOne) {
    // The fixed seed repeats the same draws on each run with one standard library, so a trial
    // number in a failure message can be run again.
    std::mt19937 rng(7);
    const auto pick = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    // Black and white bands underneath, so that white and black shapes both show.
    Picture banded(64, 48, kWhite);
    for (std::int32_t y = 0; y < banded.height(); ++y) {
        for (std::int32_t x = 0; x < banded.width(); x += 8) {
            // Columns 0 to 3 of every 8 are black and 4 to 7 white.
            fillRun(banded.row(y), x, x + 4, kBlack);
        }
    }
    for (int trial = 0; trial < 200; ++trial) {
        Frame frame(64, 48);
        PlainCanvas plain(64, 48);
        // Both canvases start from the same bands, and from here every call must go to both, with
        // the same arguments.
        frame.replacePicture(banded);
        plain.picture() = banded;
        const int size = pick(1, 12);
        int x = pick(-15, 10);
        int y = pick(-5, 40);
        for (int call = 0; call < 40; ++call) {
            // Five of the twenty outcomes interrupt the run of dots with a colour change, a fill,
            // a new row or a read; the other fifteen just draw, which leaves runs long enough to
            // be gathered. A colour change must not recolour dots gathered before it.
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
                // The corners are picked independently, so the rectangle may be empty, reversed or
                // partly off the picture, and both canvases must treat it alike.
                const Rect r{pick(-5, 60), pick(-5, 45), pick(-5, 70), pick(-5, 50)};
                frame.FillRect(r);
                plain.FillRect(r);
            } else if (choice == 3) {
                y = pick(-5, 40);
            } else if (choice == 4) {
                // This read also widens the frame, so the rest of the trial draws at 32 bits until
                // a fill of the whole narrows it.
                ASSERT_TRUE(testing::sameTwoColourPicture(frame.picture(), plain.picture()))
                    << "mid-run read, trial " << trial;
            }
            // The step averages 3.5 pixels, so neighbouring dots often overlap, sometimes run
            // backwards, and in 40 calls usually pass the right edge at 64.
            x += pick(-2, 9);
            // The width varies by one pixel while the height stays, so the dot size changes within
            // a run.
            const Rect box{x, y, x + size + pick(0, 1), y + size};
            frame.Ellipse(box);
            plain.Ellipse(box);
        }
        ASSERT_TRUE(testing::sameTwoColourPicture(frame.picture(), plain.picture()))
            << "trial " << trial;
    }
}

// A generator drawn with settings p, under a name for the trace.
struct GeneratorCase {
    const char* name;
    void (*generate)(const PatternParameters&, Canvas&, RandomSource&, DotCountDisplay&);
    PatternParameters p;
};

TEST(Frame, GeneratorsDrawTheSamePixelsAsThePlainPath) {
    using testing::DotCountRecorder;
    const GeneratorCase cases[] = {
        {"simple spacing 1 jittered", drawSimple, {1, 10, 1, 40}},
        {"simple jittered", drawSimple, {3, 10, 7, 9}},
        {"square spacing 1", drawSquare, {0, 1, 1, 2}},
        {"square jittered", drawSquare, {1, 0, 3, 40}},
        {"circle", drawCircle, {5, 10, 40, 0}},
        {"circle jittered", drawCircle, {5, 10, 9, 40}},
        {"slit", drawSlit, {3, 4, 7, 12}},
    };
    for (const GeneratorCase& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame(1600, 1600);
        PlainCanvas plain(1600, 1600);
        DotCountRecorder dots;
        // Two sources stopped at the same point give both canvases the same random numbers; one
        // shared source would go on to new numbers for the second draw. The dot counts are not
        // compared.
        RandomSource a(testing::stoppedAt(42));
        RandomSource b(testing::stoppedAt(42));
        c.generate(c.p, frame, a, dots);
        c.generate(c.p, plain, b, dots);
        ASSERT_TRUE(testing::sameTwoColourPicture(frame.picture(), plain.picture()));
    }
}

// The frame keeps its picture at one bit a pixel until a colour other than black and white is
// drawn or loaded, or the picture is read at 32 bits; a whole fill in black or white narrows
// it again.
TEST(Frame, StaysOneBitUntilAColourArrives) {
    constexpr Colour kRed = opaque(0xFF0000);
    Picture grey(4, 3, kWhite);
    // A single grey pixel among white ones is enough to make the loaded picture need 32 bits.
    grey.setPixel(1, 1, opaque(0x808080));
    struct Case {
        const char* name;
        // A plain function pointer takes only lambdas without captures, so the grey picture is
        // handed in as an argument.
        void (*run)(Frame& frame, const Picture& grey);
        bool bilevel;
    };
    const Case cases[] = {
        {"black dots", [](Frame& f, const Picture&) { f.Ellipse(2, 2, 9, 9); }, true},
        {"white brush, black pen",
         [](Frame& f, const Picture&) {
             f.setBrushColour(kWhite);
             f.Ellipse(1, 1, 30, 20);
         },
         true},
        {"black fills over a white one",
         [](Frame& f, const Picture&) {
             f.setBrushColour(kWhite);
             f.FillRect({0, 0, 40, 30});
             f.setBrushColour(kBlack);
             f.FillRect({3, 3, 9, 9});
         },
         true},
        {"a red brush chosen but not drawn with",
         [](Frame& f, const Picture&) {
             // Choosing a colour does not widen the frame; only drawing with it does.
             f.setBrushColour(kRed);
             f.setBrushColour(kBlack);
             f.Ellipse(2, 2, 9, 9);
         },
         true},
        {"a red fill",
         [](Frame& f, const Picture&) {
             f.setBrushColour(kRed);
             f.FillRect({3, 3, 9, 9});
         },
         false},
        {"a red pen",
         [](Frame& f, const Picture&) {
             // The brush is still black, so the outline alone brings the colour in.
             f.setPenColour(kRed);
             f.Ellipse(2, 2, 9, 9);
         },
         false},
        {"a red whole fill",
         [](Frame& f, const Picture&) {
             f.setBrushColour(kRed);
             // Covering everything is not enough to narrow the frame: the fill must also be black
             // or white.
             f.FillRect({0, 0, 40, 30});
         },
         false},
        {"a grey picture loaded", [](Frame& f, const Picture& g) { f.replacePicture(g); }, false},
        {"a black-and-white picture loaded",
         [](Frame& f, const Picture&) { f.replacePicture(Picture(5, 5, kBlack)); }, true},
        {"read at 32 bits", [](Frame& f, const Picture&) { f.picture(); }, false},
        {"read, then filled whole in white",
         [](Frame& f, const Picture&) {
             f.picture();
             f.setBrushColour(kWhite);
             // The rectangle reaches one pixel past each side of the 40 x 30 frame and must still
             // count as a fill of the whole.
             f.FillRect({-1, -1, 41, 31});
         },
         true},
        {"red, then filled whole in black",
         [](Frame& f, const Picture&) {
             f.setBrushColour(kRed);
             f.FillRect({3, 3, 9, 9});
             f.picture();
             f.setBrushColour(kBlack);
             f.FillRect({0, 0, 40, 30});
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame(40, 30);
        c.run(frame, grey);
        // A null from bitsIfBilevel() tells of 32-bit storage only once there is a picture.
        ASSERT_TRUE(frame.hasPicture());
        EXPECT_EQ(frame.bitsIfBilevel() != nullptr, c.bilevel);
    }
}

// A sheet handed over as bits replaces what was drawn and pending, of its own size, and stays
// at one bit a pixel through later black drawing.
TEST(Frame, TakesBitsAsItsPictureWithoutWidening) {
    BitPicture sheet = BitPicture::blank(37, 23).value();
    for (std::int32_t y = 0; y < sheet.height(); ++y) {
        for (std::int32_t x = 0; x < sheet.width(); ++x) {
            // The formula makes (0, 0) and (1, 1) black, with remainders 0 and 1, and leaves (1,
            // 0) and (0, 1) white, with 3 and 5. The 2 x 2 fill further down therefore has two
            // pixels to change.
            sheet.setBlack(x, y, (x * 3 + y * 5) % 7 < 3);
        }
    }
    Frame frame(40, 30);
    frame.setBrushColour(opaque(0xFF0000));
    // The red fill widens the frame and the ellipse may still be gathered when the sheet arrives;
    // neither may show in it afterwards.
    frame.FillRect({0, 0, 5, 5});
    frame.setBrushColour(kBlack);
    frame.Ellipse(10, 10, 20, 20);
    // A copy is handed over, because sheet itself goes on as the expected picture.
    frame.replacePicture(BitPicture(sheet));
    ASSERT_NE(frame.bitsIfBilevel(), nullptr);
    EXPECT_EQ(*frame.bitsIfBilevel(), sheet);
    EXPECT_EQ(frame.ClipRect(), (Rect{0, 0, 37, 23}));
    frame.FillRect({0, 0, 2, 2});
    sheet.setBlack(0, 0, true);
    sheet.setBlack(1, 0, true);
    sheet.setBlack(0, 1, true);
    sheet.setBlack(1, 1, true);
    // Checked before the picture() call below, which would widen the frame.
    ASSERT_NE(frame.bitsIfBilevel(), nullptr);
    EXPECT_EQ(*frame.bitsIfBilevel(), sheet);
    EXPECT_EQ(frame.picture(), pictureOf(sheet));
}

// CopyRect between frames kept at one bit a pixel gives the pixels of the 32-bit copy, off the
// pictures' edges and onto itself included, and widens neither frame.
TEST(Frame, CopiesBetweenOneBitFramesAsAt32Bits) {
    BitPicture speckle = BitPicture::blank(60, 50).value();
    for (std::int32_t y = 0; y < 50; ++y) {
        for (std::int32_t x = 0; x < 60; ++x) {
            // The squared term makes the columns uneven: in row 0, columns 0 and 1 are black, 2
            // and 3 white, 4 black. A copy off by one column would show.
            speckle.setBlack(x, y, (x * x + 3 * y) % 5 < 2);
        }
    }
    struct Case {
        const char* name;
        Rect to, from;
        bool self;
    };
    const Case cases[] = {
        {"same size", {5, 5, 25, 25}, {10, 10, 30, 30}, false},
        {"reduced", {0, 0, 20, 15}, {0, 0, 60, 50}, false},
        {"enlarged", {3, 4, 40, 45}, {7, 9, 17, 19}, false},
        {"from partly off the source", {0, 0, 30, 30}, {-10, 40, 20, 70}, false},
        {"from wholly off the source", {0, 0, 30, 30}, {100, 100, 130, 130}, false},
        {"to partly off the target", {-5, 30, 40, 80}, {0, 0, 45, 50}, false},
        {"onto itself, overlapping", {10, 10, 50, 40}, {0, 0, 40, 30}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame source(60, 50);
        Frame target(40, 30);
        source.replacePicture(BitPicture(speckle));
        // The target frame is 40 x 30 but now holds a 60 x 50 picture, and it is the picture's
        // edges that bound the copy. In the case partly off the target, rows 50 to 79 of the
        // destination lie below it.
        target.replacePicture(BitPicture(speckle));
        Frame wideSource(60, 50);
        Frame wideTarget(40, 30);
        wideSource.replacePicture(pictureOf(speckle));
        wideTarget.replacePicture(pictureOf(speckle));
        // A black-and-white picture is narrowed when it is loaded, so these reads are needed to
        // bring the wide pair to 32 bits. Without them both sides would take the one-bit path and
        // the comparison would prove little.
        wideSource.picture();
        wideTarget.picture();
        target.CopyRect(c.to, c.self ? target : source, c.from);
        wideTarget.CopyRect(c.to, c.self ? wideTarget : wideSource, c.from);
        // A null here would mean that being copied from had widened the source.
        ASSERT_NE(source.bitsIfBilevel(), nullptr);
        ASSERT_NE(target.bitsIfBilevel(), nullptr);
        EXPECT_EQ(pictureOf(*target.bitsIfBilevel()), wideTarget.picture());
    }
    // A colour copied in widens the target, as the copy needs.
    constexpr Colour kRed = opaque(0xFF0000);
    Frame target(40, 30);
    target.replacePicture(BitPicture(speckle));
    Frame coloured(10, 10);
    coloured.replacePicture(Picture(10, 10, kRed));
    target.CopyRect({0, 0, 10, 10}, coloured, {0, 0, 10, 10});
    // This has to come before picture(), which would widen the target by itself and hide a copy
    // that had not.
    EXPECT_EQ(target.bitsIfBilevel(), nullptr);
    EXPECT_EQ(target.picture().pixel(3, 3), kRed);
}

// Draws on a frame, reading its picture at 32 bits after every whole fill, so that every shape
// after it is written at 32 bits.
class WideningCanvas final : public Canvas {
  public:
    // The canvas keeps a reference and owns nothing, so the frame must outlive it. Colours and
    // shapes go straight to that frame.
    explicit WideningCanvas(Frame& frame) : frame_(frame) {}
    std::int32_t width() const override { return frame_.width(); }
    std::int32_t height() const override { return frame_.height(); }
    void setBrushColour(Colour c) override { frame_.setBrushColour(c); }
    void setPenColour(Colour c) override { frame_.setPenColour(c); }
    void FillRect(Rect r) override {
        frame_.FillRect(r);
        // A whole fill in black or white narrows the frame to one bit, so the read must follow the
        // fill; done before it, its effect would be lost.
        frame_.picture();
    }
    using Canvas::Ellipse;
    // The using line above keeps the other Ellipse overloads of Canvas visible, which this
    // override would otherwise hide.
    void Ellipse(Rect box) override { frame_.Ellipse(box); }
    // This and the other row calls are passed on whole, not split into single ellipses, so the
    // frame's own row drawing is what gets tested at 32 bits.
    void ellipseRow(const BoxRow& row, std::int32_t count) override {
        frame_.ellipseRow(row, count);
    }
    void ellipseRowMoved(const BoxRow& row, std::span<const std::int32_t> moves) override {
        frame_.ellipseRowMoved(row, moves);
    }
    void ellipseRowsMoved(const BoxRow& first, std::int32_t rowStep, std::int32_t rows,
                          std::int32_t count, const RowMoves& movesOf) override {
        frame_.ellipseRowsMoved(first, rowStep, rows, count, movesOf);
    }
    void ellipseRowOfTwo(const BoxRow& first, const BoxRow& second,
                         std::span<const std::uint8_t> pickSecond) override {
        frame_.ellipseRowOfTwo(first, second, pickSecond);
    }
    void ellipseRowPairs(const BoxRow& plain, const BoxRow& first, const BoxRow& second,
                         std::int32_t rowStep, std::int32_t pairs, std::int32_t count,
                         const RowPicks& picksOf) override {
        frame_.ellipseRowPairs(plain, first, second, rowStep, pairs, count, picksOf);
    }

  private:
    Frame& frame_;
};

// On sheets a few pixels wide or high, whose dots mostly lie off the picture and whose rows of
// dot corners are packed (under and around DotBatch::kPackedColumns bits: the width and a dot's
// box), the rows of dots draw each dot as the plain path draws it one by one, at one bit and
// at 32 bits, over an earlier click's dots of other draws, which leave nothing behind.
TEST(Frame, GeneratorsDrawNarrowSheetsAsThePlainPath) {
    const GeneratorCase cases[] = {
        {"simple defaults", drawSimple, {5, 10, 40, 0}},
        {"simple jittered", drawSimple, {3, 10, 7, 9}},
        {"simple spacing 1 jittered", drawSimple, {1, 10, 1, 40}},
        {"square spacing 1", drawSquare, {0, 1, 1, 2}},
        {"square jittered", drawSquare, {2, 5, 11, 7}},
    };
    struct Size {
        std::int32_t width;
        std::int32_t height;
    };
    const Size sizes[] = {{1, 4000}, {3, 2500}, {45, 900}, {107, 700}, {118, 700}, {2000, 14}};
    for (const Size& size : sizes) {
        for (const GeneratorCase& c : cases) {
            for (const bool widened : {false, true}) {
                SCOPED_TRACE(::testing::Message() << c.name << " on " << size.width << " x "
                                                  << size.height << (widened ? " widened" : ""));
                Frame frame(size.width, size.height);
                WideningCanvas widening(frame);
                // Both choices draw into the same frame; the wrapper only adds the widening.
                Canvas& drawn = widened ? static_cast<Canvas&>(widening) : frame;
                PlainCanvas plain(size.width, size.height);
                testing::DotCountRecorder dots;
                // A different starting point from the 42 below puts the jittered dots of this
                // first draw in other places.
                RandomSource earlier(testing::stoppedAt(7));
                RandomSource a(testing::stoppedAt(42));
                RandomSource b(testing::stoppedAt(42));
                c.generate(c.p, drawn, earlier, dots);
                // Writes out the dots of the first draw, so they are in the picture before the
                // second begins. The plain canvas never gets that first draw, so the comparison
                // passes only if the second covers it completely.
                frame.picture();
                c.generate(c.p, drawn, a, dots);
                c.generate(c.p, plain, b, dots);
                ASSERT_TRUE(testing::sameTwoColourPicture(frame.picture(), plain.picture()));
            }
        }
    }
}

// Every pattern draws the same pixels kept at one bit as written at 32 bits.
TEST(Frame, PatternsDrawTheSameAtOneBitAsAt32Bits) {
    const PatternParameters settings[] = {{1, 0, 3, 9}, {2, 3, 9, 4}, {4, 6, 17, 0}};
    // The loop runs over the registry itself, so a pattern added there is tested without a change
    // here.
    for (const PatternEntry& pattern : patternRegistry()) {
        for (const PatternParameters& p : settings) {
            SCOPED_TRACE(::testing::Message()
                         << pattern.action << " size1 " << p.size1 << " spacing " << p.spacing
                         << " random " << p.random);
            Frame bilevel(301, 203);
            Frame wide(301, 203);
            WideningCanvas widening(wide);
            testing::DotCountRecorder dots;
            RandomSource a(testing::stoppedAt(42));
            RandomSource b(testing::stoppedAt(42));
            pattern.draw(p, bilevel, a, dots);
            pattern.draw(p, widening, b, dots);
            const BitPicture* bits = bilevel.bitsIfBilevel();
            // These two checks make sure that the frames really ended in different storage; if
            // both were kept alike, equal pixels would say nothing about the two ways of writing.
            ASSERT_NE(bits, nullptr);
            ASSERT_EQ(wide.bitsIfBilevel(), nullptr);
            ASSERT_TRUE(testing::sameTwoColourPicture(pictureOf(*bits), wide.picture()));
        }
    }
}

}  // namespace
}  // namespace halvo
