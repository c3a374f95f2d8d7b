// Undo and redo of what the handlers do to the frames: patterns, transfers and loads, step by
// step back to the empty frames and forward again, with the history's memory bounded.

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <memory>
#include <optional>
#include <vector>

#include "halvo/io/image_io.h"
#include "history/frame_history.h"
#include "scripted_services.h"
#include "test_main.h"

using halvo::app::FrameHistory;
using halvo::app::testing::WindowFixture;

namespace {

// A frame's picture, or nothing while it has none.
std::optional<halvo::Picture> pictureOf(const halvo::Frame& frame) {
    // Returns a copy, so a recorded state stays as it was when later steps change the frame.
    if (const halvo::Picture* picture = frame.pictureIfAny()) {
        return *picture;
    }
    return std::nullopt;
}

// What a step must put back.
struct Seen {
    std::optional<halvo::Picture> frame1;
    std::optional<halvo::Picture> frame2;
    QString dots;
    // Compares both pictures and the label text, so a state matches only if all three came back.
    // Two empty frames count as equal.
    friend bool operator==(const Seen&, const Seen&) = default;
};

// A picture of many colours, as a photograph loaded into Frame1 would be.
QImage colourful(int w, int h) {
    // Blue follows x * y, so rows and columns differ beyond the ramps: pixel (20, 30) is (20, 30,
    // 88), as 600 % 256 = 88.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        }
    }
    return image;
}

}  // namespace

// Drives a real window by clicks and key chords, records what the frames hold after each step, and
// checks that the history brings those states back. Each test gets its own window, so its history
// starts empty.
class WindowUndoTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<WindowFixture> fixture_;
    std::unique_ptr<QTemporaryDir> dir_;
    TSDIAppForm& window() { return *fixture_->window; }
    const FrameHistory& history() { return *window().findChild<FrameHistory*>(); }

    Seen seen() {
        return {pictureOf(window().frame1()), pictureOf(window().frame2()),
                window().Label13->text()};
    }
    // Sends the keys to the window itself, so undo and redo run through its shortcuts. These need
    // an active window, which init() waits for.
    void chord(Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(&window(), Qt::Key_Z, modifiers);
    }
    void undo() { chord(Qt::ControlModifier); }
    void redo() { chord(Qt::ControlModifier | Qt::ShiftModifier); }

  private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        fixture_ = std::make_unique<WindowFixture>();
        window().show();
        window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window()));
    }
    void cleanup() {
        // The window goes first, while the directory its files were loaded from still exists.
        fixture_.reset();
        dir_.reset();
    }

    void everyChangeIsUndoneAndRedoneInTurn() {
        const QString file = dir_->filePath(QStringLiteral("photo.bmp"));
        QVERIFY(colourful(300, 240).save(file));
        fixture_->dialogs->openAnswers = {file};
        // states[0] is the untouched window and states[n] is what n steps leave.
        std::vector<Seen> states{seen()};
        const auto step = [&](const std::function<void()>& change) {
            change();
            states.push_back(seen());
            // A step that changed nothing visible would make its undo impossible to check.
            QVERIFY(states.back() != states[states.size() - 2]);
        };
        step([&] { window().Button3->click(); });
        // Moving the scroll bar and clicking make one step together: the six calls must leave six
        // entries.
        step([&] {
            window().ScrollBar3->setValue(13);
            window().Button2->click();
        });
        step([&] { window().Button5->click(); });
        step([&] { window().FileOpen1->trigger(); });
        step([&] { window().Button1->click(); });
        step([&] { window().Button7->click(); });
        QCOMPARE(history().stack().count(), 6);

        // Starts one before the newest state, which is already showing, so six undos end at
        // states[0].
        for (auto state = states.rbegin() + 1; state != states.rend(); ++state) {
            undo();
            QVERIFY(seen() == *state);
            QCOMPARE(window().Image2->shownImage().isNull(), !state->frame2.has_value());
        }
        QVERIFY(!window().frame1().hasPicture());
        QVERIFY(!window().frame2().hasPicture());
        // One undo more than there are steps must leave the empty frames alone.
        undo();
        QVERIFY(seen() == states.front());
        for (auto state = states.begin() + 1; state != states.end(); ++state) {
            redo();
            QVERIFY(seen() == *state);
        }
        // The view must have followed the redo too, not just the frame. Both images are brought to
        // RGB32 so that they compare pixel by pixel.
        QVERIFY(window().Image2->shownImage().convertToFormat(QImage::Format_RGB32) ==
                halvo::io::toQImage(*window().frame2().pictureIfAny()));
    }

    void whatChangesNoFrameIsNoStep() {
        window().Button9->click();
        window().Button4->click();
        window().Button8->click();
        window().ScrollBar1->setValue(3);
        fixture_->dialogs->saveAnswers = {QString()};
        window().FileSave1->trigger();
        window().FileNew1->trigger();
        QCOMPARE(history().stack().count(), 1);
    }

    void twentyFiveStepsGoBackToTheStart() {
        std::vector<Seen> states{seen()};
        // Spacings 4 to 28 give 25 steps, with even ones from Button3 and odd ones from Button6.
        for (int spacing = 4; spacing < 29; ++spacing) {
            window().ScrollBar3->setValue(spacing);
            (spacing % 2 == 0 ? window().Button3 : window().Button6)->click();
            states.push_back(seen());
        }
        QCOMPARE(history().stack().count(), 25);
        for (auto state = states.rbegin() + 1; state != states.rend(); ++state) {
            undo();
            const Seen now = seen();
            QCOMPARE(now.dots, state->dots);
            QVERIFY(now.frame1 == state->frame1);
            // The message is the number of undos made so far, 1 for the first.
            QVERIFY2(now.frame2 == state->frame2,
                     qPrintable(QString::number(state - states.rbegin())));
        }
    }

    void theHistoryKeepsItsLastStepsPacked() {
        for (int i = 0; i < FrameHistory::kSteps + 20; ++i) {
            // Neighbouring steps always differ in spacing, which runs from 4 to 43 and then starts
            // again.
            window().ScrollBar3->setValue(4 + i % 40);
            window().Button3->click();
        }
        // The 20 steps beyond the limit have pushed out the oldest ones.
        QCOMPARE(history().stack().count(), FrameHistory::kSteps);
        // One bit a pixel for each state of Frame2, shared by the steps on either side of it.
        const std::size_t packed = 1600 * 1600 / 8;
        // A state takes 320,000 bytes. Steps in a row share the state between them, so kSteps
        // steps need kSteps + 1 states; separate before and after copies would need nearly twice
        // that.
        QVERIFY(history().storedBytes() <= (FrameHistory::kSteps + 1) * packed);
        QVERIFY(history().storedBytes() >= FrameHistory::kSteps * packed);

        const QString file = dir_->filePath(QStringLiteral("photo.bmp"));
        QVERIFY(colourful(640, 480).save(file));
        fixture_->dialogs->openAnswers = {file};
        const std::size_t before = history().storedBytes();
        window().FileOpen1->trigger();
        // The limit is 307,200 bytes, a quarter of the photograph at four bytes a pixel. The
        // subtraction is unsigned, so a total that fell would wrap round and fail as well.
        QVERIFY(history().storedBytes() - before < 640 * 480 * 4 / 4);
        // Going back and forward makes the photograph come out of the history, so the comparison
        // shows that packing lost no pixel.
        undo();
        redo();
        QVERIFY(*window().frame1().pictureIfAny() == halvo::io::fromQImage(colourful(640, 480)));
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so the moc output has to be included after
// it.
HALVO_APP_TEST_MAIN(WindowUndoTest)
#include "window_undo_test.moc"
