// A frame's revision and snapshots: every change of the picture moves the revision and no read
// does; a snapshot keeps the picture it was taken of whatever the frame (or another frame that
// shares it) does next; restore brings the picture and the revision back.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "halvo/patterns/bilevel_conversion.h"
#include "halvo/patterns/frame.h"
#include "halvo/patterns/transfers.h"

namespace halvo {
namespace {

constexpr std::int32_t kWidth = 8;
constexpr std::int32_t kHeight = 6;
constexpr Colour kBlue = opaque(0x336699);
constexpr Colour kRed = opaque(0xFF0000);

// How a frame holds its picture before an operation.
enum class Held { None, Bits, Colour };

// An 8 x 6 frame with no picture, with a black square kept at one bit a pixel, or with a blue
// pixel kept at 32 bits.
std::unique_ptr<Frame> frameHolding(Held held) {
    auto frame = std::make_unique<Frame>(kWidth, kHeight);
    if (held == Held::Bits) {
        // The brush starts black, so this fill keeps the picture at one bit a pixel. It covers
        // pixels 1 and 2 each way and leaves (0, 0) and (7, 5) white, for the changes below to
        // blacken.
        frame->FillRect({1, 1, 3, 3});
    } else if (held == Held::Colour) {
        // The blue pixel is what holds this picture at 32 bits: one of black and white alone is
        // narrowed to one bit when it is put in.
        Picture picture(kWidth, kHeight);
        picture.setPixel(2, 2, kBlue);
        frame->replacePicture(std::move(picture));
    }
    return frame;
}

// The picture a snapshot shows, at 32 bits; nullopt for none.
std::optional<Picture> shown(const FrameSnapshot& snapshot) {
    // Bits are widened into a copy, so pictures kept either way compare equal when their pixels
    // match. The result is a value of its own and stays as it is when the frame changes later.
    if (const BitPicture* bits = snapshot.bits()) {
        return pictureOf(*bits);
    }
    if (const Picture* picture = snapshot.picture()) {
        return *picture;
    }
    return std::nullopt;
}

// Goes through a snapshot because picture() would create a missing picture or widen one kept as
// bits, and so disturb the state under test.
std::optional<Picture> shown(const Frame& frame) {
    return shown(frame.snapshot());
}

// run is a std::function rather than a function pointer because some operations capture a BoxRow.
struct Operation {
    const char* name;
    std::function<void(Frame&)> run;
};

// Changes, each of which gives every frame of frameHolding another picture.
std::vector<Operation> changes() {
    // The lambdas capture this by value, since they outlive the function in the vector it returns.
    const BoxRow row{0, 4, 2, 2, 3};
    return {
        {"a black fill of a part",
         [](Frame& f) {
             f.FillRect({0, 0, 2, 2});
         }},
        {"a black fill of the whole",
         [](Frame& f) {
             f.FillRect({0, 0, kWidth, kHeight});
         }},
        {"a red fill of a part",
         [](Frame& f) {
             f.setBrushColour(kRed);
             f.FillRect({5, 0, 8, 2});
         }},
        {"an ellipse",
         [](Frame& f) {
             f.Ellipse(Rect{3, 1, 8, 6});
         }},
        {"a row of ellipses", [row](Frame& f) { f.ellipseRow(row, 3); }},
        {"rows of pairs",
         [row](Frame& f) {
             f.ellipseRowPairs(row, row, row, 1, 2, 3,
                               [](std::int32_t, std::span<std::uint8_t> picks) {
                                   std::fill(picks.begin(), picks.end(), std::uint8_t{1});
                               });
         }},
        {"a copy from a black frame",
         [](Frame& f) {
             Frame black(kWidth, kHeight);
             black.FillRect({0, 0, kWidth, kHeight});
             // The whole black source is reduced from 8 x 6 to 4 x 3. It is gone when the lambda
             // returns, so f must hold the result by itself.
             f.CopyRect({0, 0, 4, 3}, black, {0, 0, kWidth, kHeight});
         }},
        {"a copy from itself, after a black corner",
         [](Frame& f) {
             // The black corner at (0, 0) lands on (4, 0), so the copy has something to move even
             // in a frame that began without a picture.
             f.FillRect({0, 0, 1, 1});
             f.CopyRect({4, 0, 8, 6}, f, {0, 0, 4, 6});
         }},
        {"a red pixel through picture()", [](Frame& f) { f.picture().setPixel(7, 5, kRed); }},
        {"a black pixel through bitsForWriting()",
         [](Frame& f) {
             // A null result means there are no bits to write, as for a frame held in colour; the
             // same pixel is then set at 32 bits. Pixel (7, 5) is white in all three held states,
             // so either branch changes the picture.
             if (BitPicture* bits = f.bitsForWriting()) {
                 bits->setBlack(7, 5, true);
             } else {
                 f.picture().setPixel(7, 5, kBlack);
             }
         }},
        {"a red picture put in",
         [](Frame& f) { f.replacePicture(Picture(kWidth, kHeight, kRed)); }},
        {"black bits put in",
         [](Frame& f) {
             BitPicture bits = BitPicture::blank(kWidth, kHeight).value();
             bits.setBlack(0, 5, true);
             f.replacePicture(std::move(bits));
         }},
        {"a snapshot of another frame restored",
         [](Frame& f) {
             Frame other(kWidth, kHeight);
             other.FillRect({6, 4, 8, 6});
             // restore takes over the revision of the other frame's snapshot, so the check that
             // the revision moved holds only if revisions differ between frames, not just within
             // one.
             f.restore(other.snapshot());
         }},
        {"Frame1 tiled over it",
         [](Frame& f) {
             Frame frame1(kWidth, kHeight);
             frame1.FillRect({0, 0, 4, 6});
             tileAcross(frame1, f, 2);
         }},
    };
}

TEST(FrameSnapshot, EveryChangeMovesTheRevisionAndLeavesEarlierSnapshotsAsTheyWere) {
    for (const Held held : {Held::None, Held::Bits, Held::Colour}) {
        for (const Operation& change : changes()) {
            SCOPED_TRACE(change.name);
            SCOPED_TRACE(static_cast<int>(held));
            // Each pair of held state and change gets a fresh frame, so no change builds on the
            // result of another.
            const std::unique_ptr<Frame> frame = frameHolding(held);
            const std::optional<Picture> before = shown(*frame);
            const FrameSnapshot snapshot = frame->snapshot();
            const std::uint64_t revision = frame->revision();
            EXPECT_EQ(snapshot.revision(), revision);
            change.run(*frame);
            EXPECT_NE(frame->revision(), revision);
            // A frame that had no picture gives nullopt before the change, so gaining a picture
            // counts as a difference too.
            EXPECT_NE(shown(*frame), before);
            EXPECT_EQ(shown(snapshot), before);
        }
    }
}

TEST(FrameSnapshot, ReadingMovesNoRevisionAndChangesNoPicture) {
    const std::vector<Operation> reads{
        {"hasPicture", [](Frame& f) { static_cast<void>(f.hasPicture()); }},
        {"bitsIfBilevel", [](Frame& f) { static_cast<void>(f.bitsIfBilevel()); }},
        {"pictureIfAny, which widens", [](Frame& f) { static_cast<void>(f.pictureIfAny()); }},
        {"a snapshot", [](Frame& f) { static_cast<void>(f.snapshot()); }},
        {"a copy out of it",
         [](Frame& f) {
             // Copying from a frame without a picture creates a white one in it, which is a change
             // and not a read, so the empty state is left out here and in the two operations
             // below.
             if (f.hasPicture()) {
                 Frame other(kWidth, kHeight);
                 other.CopyRect({0, 0, 4, 4}, f, {0, 0, kWidth, kHeight});
             }
         }},
        {"ClipRect of a picture it has",
         [](Frame& f) {
             if (f.hasPicture()) {
                 f.ClipRect();
             }
         }},
        {"tiled over another frame",
         [](Frame& f) {
             if (f.hasPicture()) {
                 Frame frame2(16, 12);
                 tileAcross(f, frame2, 2);
             }
         }},
    };
    for (const Held held : {Held::None, Held::Bits, Held::Colour}) {
        for (const Operation& read : reads) {
            SCOPED_TRACE(read.name);
            const std::unique_ptr<Frame> frame = frameHolding(held);
            const std::optional<Picture> before = shown(*frame);
            const std::uint64_t revision = frame->revision();
            read.run(*frame);
            EXPECT_EQ(frame->revision(), revision);
            EXPECT_EQ(shown(*frame), before);
        }
    }
}

TEST(FrameSnapshot, TwoFramesSharingAPictureChangeApart) {
    Frame first(kWidth, kHeight);
    first.FillRect({0, 0, 2, 2});
    const FrameSnapshot taken = first.snapshot();
    Frame second(kWidth, kHeight);
    second.restore(taken);
    // This compares addresses, not pixels: both frames must point at the same bits after the
    // restore, or the writes below would not test sharing.
    EXPECT_EQ(second.bitsIfBilevel(), first.bitsIfBilevel());

    // Each frame now blackens a pixel the other leaves alone: (7, 5) in the second, (6, 0) and (7,
    // 0) in the first. A write reaching the shared bits would show in the other frame or in the
    // snapshot.
    second.bitsForWriting()->setBlack(7, 5, true);
    first.FillRect({6, 0, 8, 1});
    const Picture original = *shown(taken);
    EXPECT_EQ(original.pixel(0, 0), kBlack);
    EXPECT_EQ(original.pixel(7, 5), kWhite);
    EXPECT_EQ(original.pixel(7, 0), kWhite);
    EXPECT_EQ(shown(second)->pixel(7, 5), kBlack);
    EXPECT_EQ(shown(second)->pixel(7, 0), kWhite);
    EXPECT_EQ(shown(first)->pixel(7, 0), kBlack);
    EXPECT_EQ(shown(first)->pixel(7, 5), kWhite);
}

TEST(FrameSnapshot, RestoreBringsBackThePictureAndTheRevisionAndDropsGatheredShapes) {
    for (const Held held : {Held::None, Held::Bits, Held::Colour}) {
        const std::unique_ptr<Frame> frame = frameHolding(held);
        const std::optional<Picture> before = shown(*frame);
        const FrameSnapshot snapshot = frame->snapshot();
        frame->picture().setPixel(0, 0, kRed);
        // Nothing reads the picture between this ellipse and the restore, so the shape may still
        // be waiting to be written. If restore kept it, it would be drawn into the restored
        // picture later.
        frame->Ellipse(Rect{2, 2, 6, 6});
        frame->restore(snapshot);
        EXPECT_EQ(frame->revision(), snapshot.revision());
        EXPECT_EQ(shown(*frame), before);
        // Restoring a snapshot without a picture must take the frame back to having none, not to a
        // blank white one.
        EXPECT_EQ(frame->hasPicture(), held != Held::None);
    }
}

TEST(FrameSnapshot, OfBitsShowsThemUnderARevisionNoFrameHasHad) {
    BitPicture bits = BitPicture::blank(3, 2).value();
    bits.setBlack(1, 1, true);
    // One frame is made before the snapshot and one after it, so a revision shared with either
    // neighbour would be caught.
    const Frame earlier(4, 4);
    const FrameSnapshot snapshot = FrameSnapshot::of(bits);
    const Frame later(4, 4);
    ASSERT_NE(snapshot.bits(), nullptr);
    EXPECT_EQ(*snapshot.bits(), bits);
    EXPECT_EQ(snapshot.picture(), nullptr);
    EXPECT_NE(snapshot.revision(), earlier.revision());
    EXPECT_NE(snapshot.revision(), later.revision());
    // Two snapshots of equal bits get different revisions, so a differing revision does not prove
    // that the pixels differ.
    EXPECT_NE(snapshot.revision(), FrameSnapshot::of(bits).revision());
    EXPECT_FALSE(FrameSnapshot().hasPicture());
}

}  // namespace
}  // namespace halvo
