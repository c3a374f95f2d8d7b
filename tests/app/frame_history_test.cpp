// The undo history on bare frames: every kind of change to a frame is undone and redone to the
// exact picture, whether the history still holds a colour picture whole or has packed it; a
// change that leaves the pictures as they were is no step, whatever the frames' revisions did;
// a frame a step left alone is not restored; packed pictures compare and unpack exactly.

#include <QTest>
#include <QUndoStack>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "halvo/patterns/bilevel_conversion.h"
#include "halvo/patterns/transfers.h"
#include "history/frame_history.h"
#include "history/packed_picture.h"
#include "test_main.h"

using halvo::Colour;
using halvo::Frame;
using halvo::FrameSnapshot;
using halvo::Picture;
using halvo::app::FrameHistory;

namespace {

constexpr Colour kRed = halvo::opaque(0xFF0000);
constexpr Colour kGreen = halvo::opaque(0x00FF00);

// A copy of the frame's picture at 32 bits, sharing nothing with it; nullopt for none. Reading
// through a snapshot leaves the frame as it is.
std::optional<Picture> shown(const Frame& frame) {
    const FrameSnapshot snapshot = frame.snapshot();
    if (const halvo::BitPicture* bits = snapshot.bits()) {
        return halvo::pictureOf(*bits);
    }
    if (const Picture* picture = snapshot.picture()) {
        return *picture;
    }
    return std::nullopt;
}

// A picture of many colours, which zlib packs small.
Picture colourful(std::int32_t width, std::int32_t height, std::uint32_t seed) {
    Picture picture(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const auto u = static_cast<std::uint32_t>(x);
            const auto v = static_cast<std::uint32_t>(y);
            picture.setPixel(
                x, y,
                halvo::opaque((u + seed) % 256 << 16 | (v * 3) % 256 << 8 | (u * v + seed) % 256));
        }
    }
    return picture;
}

// Frame1 and Frame2, small, and their history.
struct Frames {
    Frames() {
        history = new FrameHistory({frame1, frame2, story, [this] { return dots; },
                                    [this](const QString& d) { dots = d; }, [] {}},
                                   window);
    }
    int steps() const { return history->stack().count(); }
    void undo() const { history->EditUndo->trigger(); }
    void redo() const { history->EditRedo->trigger(); }

    QWidget window;
    Frame frame1{12, 10};
    Frame frame2{24, 20};
    halvo::app::PatternReplay story;
    QString dots = QStringLiteral("0");
    FrameHistory* history = nullptr;
};

struct Seen {
    std::optional<Picture> frame1;
    std::optional<Picture> frame2;
    friend bool operator==(const Seen&, const Seen&) = default;
};

Seen seen(const Frames& frames) {
    return {shown(frames.frame1), shown(frames.frame2)};
}

struct Change {
    const char* name;
    std::function<void(Frames&)> run;
};

// One change of each kind, each giving the frames other pictures than the change before.
std::vector<Change> everyKindOfChange() {
    return {
        {"a pattern on Frame2",
         [](Frames& f) {
             f.frame2.setBrushColour(halvo::kWhite);
             f.frame2.FillRect({0, 0, 24, 20});
             f.frame2.setBrushColour(halvo::kBlack);
             f.frame2.Ellipse(halvo::Rect{2, 2, 9, 9});
         }},
        {"a colour picture loaded into Frame1",
         [](Frames& f) { f.frame1.replacePicture(colourful(30, 20, 1)); }},
        {"a red fill on Frame1's colour picture",
         [](Frames& f) {
             f.frame1.setBrushColour(kRed);
             f.frame1.FillRect({25, 15, 30, 20});
         }},
        {"a green pixel through Frame1's picture()",
         [](Frames& f) { f.frame1.picture().setPixel(0, 0, kGreen); }},
        {"F1->F2, a colour Frame2", [](Frames& f) { halvo::tileAcross(f.frame1, f.frame2, 2); }},
        {"a row of dots on Frame2's colour picture",
         [](Frames& f) {
             f.frame2.ellipseRow({0, 10, 3, 3, 5}, 4);
         }},
        {"a black fill of all of Frame2, back to one bit",
         [](Frames& f) {
             f.frame2.FillRect({0, 0, 24, 20});
         }},
        {"a white pixel through Frame2's bits",
         [](Frames& f) { f.frame2.bitsForWriting()->setBlack(5, 5, false); }},
        {"F2->F1, Frame1 black and white at 32 bits",
         [](Frames& f) { halvo::copyCorner(f.frame2, f.frame1, 1); }},
        {"a pixel of Frame1 turned, still black and white at 32 bits",
         [](Frames& f) {
             Picture& picture = f.frame1.picture();
             picture.setPixel(
                 29, 19, picture.pixel(29, 19) == halvo::kWhite ? halvo::kBlack : halvo::kWhite);
         }},
        {"bits put into Frame2",
         [](Frames& f) {
             halvo::BitPicture bits = halvo::BitPicture::blank(24, 20).value();
             bits.setBlack(23, 19, true);
             f.frame2.replacePicture(std::move(bits));
         }},
        {"a black fill of all of Frame1, back to one bit",
         [](Frames& f) {
             f.frame1.setBrushColour(halvo::kBlack);
             f.frame1.FillRect({0, 0, 30, 20});
         }},
        {"F2->F1 onto a one-bit Frame1",
         [](Frames& f) { halvo::copyCorner(f.frame2, f.frame1, 1); }},
        {"both frames at once",
         [](Frames& f) {
             f.frame1.replacePicture(colourful(12, 10, 2));
             f.frame2.replacePicture(colourful(24, 20, 3));
         }},
        {"Frame2 put back from a snapshot of a fresh frame, which has no picture",
         [](Frames& f) { f.frame2.restore(Frame(24, 20).snapshot()); }},
    };
}

// The rows of a test run with the colour pictures packed before it goes on, and without.
void packedOrNotRows() {
    QTest::addColumn<bool>("settle");
    QTest::newRow("packed before going on") << true;
    QTest::newRow("going on at once") << false;
}

}  // namespace

class FrameHistoryTest : public QObject {
    Q_OBJECT

  private slots:
    // With settle, each step's pictures are packed before the next step (the history then
    // compares and restores from the packed chunks); without it, mostly while still held whole.
    void everyKindOfChangeIsUndoneAndRedoneExactly_data() { packedOrNotRows(); }
    void everyKindOfChangeIsUndoneAndRedoneExactly() {
        QFETCH(bool, settle);
        Frames frames;
        const std::vector<Change> changes = everyKindOfChange();
        std::vector<Seen> states{seen(frames)};
        for (const Change& change : changes) {
            frames.history->record([&] { change.run(frames); });
            states.push_back(seen(frames));
            QVERIFY2(states.back() != states[states.size() - 2], change.name);
            if (settle) {
                static_cast<void>(frames.history->storedBytes());
            }
        }
        QCOMPARE(frames.steps(), static_cast<int>(changes.size()));
        for (std::size_t k = changes.size(); k-- > 0;) {
            frames.undo();
            QVERIFY2(seen(frames) == states[k], changes[k].name);
        }
        for (std::size_t k = 0; k < changes.size(); ++k) {
            frames.redo();
            QVERIFY2(seen(frames) == states[k + 1], changes[k].name);
        }
    }

    // Each of these moves a revision but leaves every picture as it was.
    void aChangeThatLeavesThePicturesAsTheyWereIsNoStep_data() { packedOrNotRows(); }
    void aChangeThatLeavesThePicturesAsTheyWereIsNoStep() {
        QFETCH(bool, settle);
        Frames frames;
        const auto pattern = [&] {
            frames.frame2.setBrushColour(halvo::kWhite);
            frames.frame2.FillRect({0, 0, 24, 20});
            frames.frame2.setBrushColour(halvo::kBlack);
            frames.frame2.FillRect({3, 3, 8, 8});
        };
        frames.history->record(pattern);
        frames.history->record([&] { frames.frame1.replacePicture(colourful(40, 30, 4)); });
        if (settle) {
            static_cast<void>(frames.history->storedBytes());
        }
        QCOMPARE(frames.steps(), 2);
        const std::vector<Change> sameAgain{
            {"the same pattern drawn again", [&](Frames&) { pattern(); }},
            {"Frame1's picture() handed out, not written",
             [](Frames& f) { static_cast<void>(f.frame1.picture()); }},
            {"the same colour picture loaded again",
             [](Frames& f) { f.frame1.replacePicture(colourful(40, 30, 4)); }},
            {"a pixel changed and changed back",
             [](Frames& f) {
                 const Colour was = f.frame1.picture().pixel(5, 5);
                 f.frame1.picture().setPixel(5, 5, kRed);
                 f.frame1.picture().setPixel(5, 5, was);
             }},
            {"Frame2 restored from a snapshot of itself",
             [](Frames& f) { f.frame2.restore(f.frame2.snapshot()); }},
        };
        const Seen before = seen(frames);
        for (const Change& change : sameAgain) {
            frames.history->record([&] { change.run(frames); });
            QVERIFY2(frames.steps() == 2, change.name);
        }
        QVERIFY(seen(frames) == before);
        frames.history->record([&] { frames.frame1.picture().setPixel(39, 29, kRed); });
        QCOMPARE(frames.steps(), 3);
    }

    // Undoing a step of Frame2 leaves Frame1 as it stands: neither its picture nor its revision
    // is touched.
    void aFrameAStepLeftAloneIsNotRestored() {
        Frames frames;
        frames.history->record([&] { frames.frame1.replacePicture(colourful(40, 30, 5)); });
        static_cast<void>(frames.history->storedBytes());
        frames.history->record([&] { frames.frame2.FillRect({0, 0, 5, 5}); });
        const std::uint64_t revision = frames.frame1.revision();
        const Picture* picture = frames.frame1.snapshot().picture();
        frames.undo();
        QVERIFY(!frames.frame2.hasPicture());
        QCOMPARE(frames.frame1.revision(), revision);
        QCOMPARE(frames.frame1.snapshot().picture(), picture);
        QVERIFY(*shown(frames.frame1) == colourful(40, 30, 5));
    }

    // Changes of one tone control in a row are one step; after an undo or a redo, or another
    // step, the same control starts a step of its own, and a change after an undo clears what
    // there was to redo.
    void toneStepsJoinOnlyWhenNothingCameBetween() {
        Frames frames;
        // Frame2 black at pixel (n, 0) alone.
        const auto markAt = [&](int n) {
            return [&frames, n] {
                halvo::BitPicture bits = halvo::BitPicture::blank(24, 20).value();
                bits.setBlack(n, 0, true);
                frames.frame2.replacePicture(std::move(bits));
            };
        };
        const auto markedAt = [&](int n) {
            const std::optional<Picture> picture = shown(frames.frame2);
            return picture && picture->pixel(n, 0) == halvo::kBlack;
        };
        frames.history->recordTone(0, markAt(1));
        frames.history->recordTone(0, markAt(2));
        QCOMPARE(frames.steps(), 1);
        frames.undo();
        QVERIFY(!frames.frame2.hasPicture());
        frames.history->recordTone(0, markAt(3));
        QCOMPARE(frames.steps(), 1);
        QVERIFY(!frames.history->stack().canRedo());
        frames.undo();
        QVERIFY(!frames.frame2.hasPicture());
        frames.redo();
        QVERIFY(markedAt(3));
        frames.history->recordTone(0, markAt(4));
        QCOMPARE(frames.steps(), 2);
        frames.history->record(markAt(5));
        frames.history->recordTone(0, markAt(6));
        QCOMPARE(frames.steps(), 4);
        frames.history->recordTone(1, markAt(7));
        QCOMPARE(frames.steps(), 5);
        frames.undo();
        frames.undo();
        frames.undo();
        QVERIFY(markedAt(4));
        frames.undo();
        QVERIFY(markedAt(3));
    }

    // A picture of three chunks (the last short) packs smaller than it is, unpacks exactly, and
    // compares unequal to one that differs in any chunk, the last pixel included.
    void packedPicturesCompareAndUnpackExactly() {
        const Picture picture = colourful(1100, 2100, 6);
        Frame frame(10, 10);
        frame.replacePicture(picture);
        halvo::app::PackingWorkers workers;
        const halvo::app::PackedPicture packed(frame.snapshot(), workers);
        frame.picture().setPixel(0, 0, kRed);
        QVERIFY(packed.bytes() < static_cast<std::size_t>(1100 * 2100 * 4));
        QVERIFY(packed.samePixels(picture));
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{550, 1000}, std::pair{1099, 2099}}) {
            Picture other = picture;
            other.setPixel(x, y, other.pixel(x, y) ^ 1U);
            QVERIFY(!packed.samePixels(other));
        }
        QVERIFY(!packed.samePixels(colourful(1100, 2099, 6)));
        Frame restored(10, 10);
        packed.restoreInto(restored);
        QVERIFY(*restored.snapshot().picture() == picture);
    }

    // An empty 32-bit picture has nothing to pack and takes no room from the workers: a picture
    // after several of them is packed (were room taken, it would wait for ever).
    void emptyPicturesTakeNoRoomFromTheWorkers() {
        halvo::app::PackingWorkers workers;
        Frame frame(10, 10);
        frame.replacePicture(Picture());
        std::vector<std::unique_ptr<halvo::app::PackedPicture>> empties;
        for (int i = 0; i <= halvo::app::PackingWorkers::kPictures; ++i) {
            empties.push_back(
                std::make_unique<halvo::app::PackedPicture>(frame.snapshot(), workers));
        }
        QCOMPARE(empties.front()->bytes(), std::size_t{0});
        QVERIFY(empties.front()->samePixels(Picture()));
        frame.replacePicture(colourful(20, 10, 7));
        const halvo::app::PackedPicture packed(frame.snapshot(), workers);
        QVERIFY(packed.bytes() > 0);
        Frame restored(10, 10);
        empties.front()->restoreInto(restored);
        QVERIFY(restored.snapshot().picture() != nullptr);
        QVERIFY(restored.snapshot().picture()->empty());
    }
};

HALVO_APP_TEST_MAIN(FrameHistoryTest)
#include "frame_history_test.moc"
