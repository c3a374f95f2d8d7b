// The main window as the user meets it: its controls after start-up, the parameter scroll
// bars, key chords, hints, and the buttons that redraw or move the frames.

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include <array>
#include <functional>
#include <memory>

#include "halvo/io/image_io.h"
#include "halvo/patterns/generators.h"
#include "halvo/patterns/transfers.h"
#include "halvo/version.h"
#include "scripted_services.h"
#include "test_main.h"
#include "window/halvo_application.h"

using halvo::app::testing::kTestSecond;
using halvo::app::testing::WindowFixture;

namespace {

// The expected rectangles count y from the top of the strip, while the content area starts below
// it. Button1, expected at y = 40, therefore lies at y = 7 within the content area.
constexpr int kStripHeight = 33;

// Records what a generator shows as its dot count.
struct RecordedDots final : halvo::DotCountDisplay {
    void ShowDotCount(std::int32_t n) override { shown = n; }
    // Stays -1 until a generator reports a count, so a generator that reports nothing cannot be
    // taken for one that drew 0 dots.
    std::int32_t shown = -1;
};

using Generator = std::function<void(const halvo::PatternParameters&, halvo::Frame&,
                                     halvo::RandomSource&, halvo::DotCountDisplay&)>;

// Ties the object name of a button to the engine function whose picture a click on it must give.
struct PatternButton {
    const char* button;
    Generator generate;
};

// The data rows carry an index into this array, so a pattern added here gets its own row without a
// change to the test.
const std::array kPatternButtons{
    PatternButton{"Button3", &halvo::drawSimple}, PatternButton{"Button2", &halvo::drawHex},
    PatternButton{"Button9", &halvo::drawSquare}, PatternButton{"Button6", &halvo::drawSlit},
    PatternButton{"Button7", &halvo::drawCircle},
};

// A control's rectangle in the window's content area, whichever part of the window holds it.
QRect contentRect(const TSDIAppForm& window, const QWidget* control) {
    // The strip and the content area are separate widgets with origins of their own, so the branch
    // decides which origin a control is measured from.
    const auto* strip = window.findChild<QWidget*>(QStringLiteral("toolStrip"));
    if (strip->isAncestorOf(control)) {
        return {control->mapTo(strip, QPoint(0, 0)), control->size()};
    }
    const auto* content = window.findChild<QWidget*>(QStringLiteral("contentArea"));
    // Mapping to the content area and not to the window keeps the result independent of how far
    // the content is scrolled; the strip's height is then added back.
    return {control->mapTo(content, QPoint(0, 0)) + QPoint(0, kStripHeight), control->size()};
}

QString captionOf(const QWidget* control) {
    // Gives the text a user can see on the control. Controls that are neither labels nor buttons,
    // such as the scroll bars, give an empty string.
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    // Has to come before the test for QAbstractButton, which a QToolButton also is: an icon-only
    // button has a text that is not shown, and it must count as having no caption.
    if (const auto* tool = qobject_cast<const QToolButton*>(control)) {
        return tool->toolButtonStyle() == Qt::ToolButtonIconOnly ? QString() : tool->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text();
    }
    return {};
}

halvo::Picture copyOf(const halvo::Frame& frame) {
    // The copy stays as it was when the frame is drawn again. A frame without a picture gives an
    // empty one, so two empty frames compare equal and a test has to make sure that something was
    // drawn.
    return frame.pictureIfAny() != nullptr ? *frame.pictureIfAny() : halvo::Picture();
}

}  // namespace

// Each test function and data row gets a window of its own. Tests about keys, focus, visibility or
// scrolling call showActive() first; the others work on a window that was never shown, through
// setValue() and click().
class WindowTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<WindowFixture> fixture_;
    TSDIAppForm& window() { return *fixture_->window; }

    template <typename T = QWidget>
    T* control(const char* name) {
        auto* found = window().findChild<T*>(QLatin1String(name));
        // A caller gets a usable pointer or the run ends here, so the results are used without a
        // check. A control of the right name but another type counts as not found.
        if (found == nullptr) {
            qFatal("no control %s", name);
        }
        return found;
    }

    // Turns the mouse wheel over the middle of a control by `angle` eighths of a degree; true
    // when the control took the event. (An event the control ignores goes on to its parents when
    // it comes from the window system; the real-window test shows that part.)
    static bool wheel(QWidget* over, int angle) {
        const QPointF at = QRectF(over->rect()).center();
        QWheelEvent event(at, over->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // The event goes straight to the control, without the window system, and its accepted flag
        // is read once the handler is done.
        QApplication::sendEvent(over, &event);
        return event.isAccepted();
    }

    void showActive() {
        window().show();
        window().activateWindow();
        // A failed QVERIFY returns from this helper alone; the calling test is marked as failed
        // but still runs on.
        QVERIFY(QTest::qWaitForWindowActive(&window()));
    }

  private slots:
    void init() { fixture_ = std::make_unique<WindowFixture>(); }
    void cleanup() { fixture_.reset(); }

    void controlsStandWhereTheDescriptionPutsThem_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QString>("caption");
        // Captions are read as UTF-8 because some of them are Japanese; names are plain Latin-1.
        const auto row = [](const char* name, QRect rect, const char* caption) {
            QTest::newRow(name) << QString::fromLatin1(name) << rect << QString::fromUtf8(caption);
        };
        // The number labels beside the scroll bars are expected to show the bars' starting
        // positions: 5, 10, 40, 4, 0 and 5 for Label1, Label2, Label3, Label4, Label11 and
        // Label15.
        row("Label1", {112, 296, 8, 18}, "5");
        row("Label2", {112, 320, 16, 18}, "10");
        row("Label3", {112, 344, 16, 18}, "40");
        row("Label4", {112, 392, 8, 18}, "4");
        row("Image3", {0, 70, 200, 200}, "");
        row("Label5", {0, 48, 120, 18}, "Frame1(200*200)");
        row("Label6", {264, 48, 136, 18}, "Frame2(1600*1600)");
        row("Label7", {136, 392, 92, 18}, "F1->F2[Rasio]");
        row("Label8", {136, 296, 36, 18}, "Size1");
        row("Label9", {136, 320, 36, 18}, "Size2");
        row("Label10", {136, 344, 50, 18}, "spacing");
        row("Label11", {112, 368, 8, 18}, "0");
        row("Label12", {136, 368, 52, 18}, "Random");
        row("Label13", {560, 48, 8, 18}, "0");
        row("Label14", {504, 48, 48, 18}, "点の数");
        // The lower right picture sets the size of the whole content: 228 + 1600 = 1828 wide,
        // which is also the width of ToolBar1, and 70 + 1600 = 1670 high.
        row("Image2", {228, 70, 1600, 1600}, "");
        row("Label15", {112, 416, 8, 18}, "5");
        row("Label16", {136, 416, 92, 18}, "F2->F1[Rasio]");
        row("ToolBar1", {0, 0, 1828, 33}, "");
        row("ToolButton1", {5, 2, 23, 22}, "");
        row("ToolButton18", {28, 2, 23, 22}, "");
        row("Button1", {128, 40, 65, 25}, "F1->F2");
        row("Button2", {384, 8, 65, 25}, "Hex");
        row("ScrollBar1", {8, 296, 97, 17}, "");
        row("ScrollBar2", {8, 320, 97, 17}, "");
        row("ScrollBar3", {8, 344, 97, 17}, "");
        row("Button3", {104, 8, 65, 25}, "Simple");
        row("ScrollBar4", {8, 392, 97, 17}, "");
        row("Button4", {592, 40, 65, 25}, "Copy2");
        row("Button5", {424, 40, 65, 25}, "F2->F1");
        row("ScrollBar5", {8, 368, 97, 17}, "");
        row("Button6", {176, 8, 65, 25}, "Slit");
        row("Button7", {248, 8, 57, 25}, "Circle");
        row("Button8", {200, 40, 57, 25}, "Copy1");
        row("ScrollBar6", {8, 416, 97, 17}, "");
        row("Button9", {312, 8, 65, 25}, "Square");
    }
    void controlsStandWhereTheDescriptionPutsThem() {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        QFETCH(QString, caption);
        // Without being shown the window has no settled layout, and isVisible() below would be
        // false for each control.
        showActive();
        const QWidget* found = control(name.toLatin1().constData());
        QCOMPARE(contentRect(window(), found), rect);
        QCOMPARE(captionOf(found), caption);
        // For Qt a control scrolled out of sight still counts as visible, so this also holds for
        // controls beyond the window's edge.
        QVERIFY(found->isVisible());
    }

    void windowHasItsSettings() {
        showActive();
        QCOMPARE(window().windowTitle(), QStringLiteral("Halvo"));
        QCOMPARE(window().objectName(), QStringLiteral("SDIAppForm"));
        QCOMPARE(window().pos(), QPoint(159, 134));
        QCOMPARE(window().size(), QSize(743, 518));
        QVERIFY(window().windowIcon().availableSizes().contains(QSize(32, 32)));
        QCOMPARE(window().font().pixelSize(), 12);
        QVERIFY(!window().ToolButton1->icon().isNull());
        QVERIFY(!window().ToolButton18->icon().isNull());
        // The window's background and the button faces share one colour.
        QCOMPARE(window().palette().color(QPalette::Window),
                 window().palette().color(QPalette::Button));
        // Button1 has a green text of its own, while Button2 follows the window's palette.
        QCOMPARE(window().Button1->palette().color(QPalette::ButtonText), QColor(0, 128, 0));
        QCOMPARE(window().Button2->palette().color(QPalette::ButtonText),
                 window().palette().color(QPalette::ButtonText));
        const QFontMetrics metrics(window().Label14->font());
        // Checks that the font holds each character of the Japanese texts; one it lacks would be
        // drawn as a box or a blank, which no comparison of strings would notice.
        for (const QChar c : QStringLiteral("点の数クリップボードにコピー画像がありません！")) {
            QVERIFY2(metrics.inFont(c), qPrintable(QString(c)));
        }
    }

    void stripAndStatusBarStayWhileTheContentScrolls() {
        showActive();
        auto* scroller = control<QScrollArea>("contentScroller");
        // The scrolled widget begins under the strip, so its height is 1670 - 33 = 1637.
        QCOMPARE(scroller->widget()->size(), QSize(1828, 1670 - kStripHeight));
        // Both ranges have to be above zero, or the scrolling below would move nothing and the
        // test would show nothing.
        QVERIFY(scroller->verticalScrollBar()->maximum() > 0);
        QVERIFY(scroller->horizontalScrollBar()->maximum() > 0);
        scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
        scroller->horizontalScrollBar()->setValue(scroller->horizontalScrollBar()->maximum());
        // After scrolling to the far corner the strip's buttons are still where they started, and
        // the status bar still fills the last 21 rows of the window.
        QCOMPARE(window().Button3->mapTo(&window(), QPoint(0, 0)), QPoint(104, 8));
        QCOMPARE(window().ToolButton1->mapTo(&window(), QPoint(0, 0)), QPoint(5, 2));
        QCOMPARE(window().StatusBar->geometry(),
                 QRect(0, window().height() - 21, window().width(), 21));
        // The counterpart: the picture's top edge, at y = 70 before, has moved above the window,
        // so the content did scroll.
        QVERIFY(window().Image2->mapTo(&window(), QPoint(0, 0)).y() < 0);
    }

    void startsWithEmptyFramesAndTheFocusOnButton1() {
        showActive();
        QVERIFY(!window().frame1().hasPicture());
        QVERIFY(!window().frame2().hasPicture());
        QVERIFY(window().Image3->shownImage().isNull());
        QVERIFY(window().Image2->shownImage().isNull());
        QCOMPARE(window().StatusBar->currentMessage(), QString());
        QStringList order;
        // The name is noted before Tab is pressed, so the first entry is the focus at start-up.
        // Fifteen controls take part, and the sixteenth entry is Button1 again, which shows that
        // the order closes into a ring.
        for (int i = 0; i < 16; ++i) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order, QStringList({"Button1", "Button2", "ScrollBar1", "ScrollBar2", "ScrollBar3",
                                     "Button3", "ScrollBar4", "Button4", "Button5", "ScrollBar5",
                                     "Button6", "Button7", "Button8", "ScrollBar6", "Button9",
                                     "Button1"}));
    }

    void scrollBarsEchoTheirPositionAndRedrawNothing_data() {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("largeChange");
        QTest::newRow("Size1") << "ScrollBar1"
                               << "Label1" << 0 << 20 << 5 << 5;
        QTest::newRow("Size2") << "ScrollBar2"
                               << "Label2" << 0 << 20 << 10 << 5;
        QTest::newRow("spacing") << "ScrollBar3"
                                 << "Label3" << 1 << 50 << 40 << 5;
        QTest::newRow("Random") << "ScrollBar5"
                                << "Label11" << 0 << 40 << 0 << 5;
        QTest::newRow("F1->F2[Rasio]") << "ScrollBar4"
                                       << "Label4" << 1 << 5 << 4 << 2;
        QTest::newRow("F2->F1[Rasio]") << "ScrollBar6"
                                       << "Label15" << 1 << 20 << 5 << 5;
    }
    void scrollBarsEchoTheirPositionAndRedrawNothing() {
        QFETCH(QString, bar);
        QFETCH(QString, label);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, start);
        QFETCH(int, largeChange);
        auto* scrollBar = control<QScrollBar>(bar.toLatin1().constData());
        const auto* echo = control<QLabel>(label.toLatin1().constData());
        QCOMPARE(scrollBar->orientation(), Qt::Horizontal);
        QCOMPARE(scrollBar->minimum(), minimum);
        QCOMPARE(scrollBar->maximum(), maximum);
        QCOMPARE(scrollBar->value(), start);
        QCOMPARE(echo->text(), QString::number(start));

        // Something has to be drawn first; with an empty frame, "redraws nothing" would hold for
        // any behaviour.
        window().Button3->click();
        const halvo::Picture drawn = copyOf(window().frame2());
        // The cache key changes when the image is replaced or altered, so it also gives away a
        // redraw that ends in the same pixels.
        const qint64 shownKey = window().Image2->shownImage().cacheKey();
        const QString dots = window().Label13->text();

        // Each move starts where the one before it ended. For the spacing, with range 1 to 50 and
        // page step 5, the positions are 1, 2, 50, 49 and 44.
        const std::array<std::pair<QAbstractSlider::SliderAction, int>, 5> moves{{
            {QAbstractSlider::SliderToMinimum, minimum},
            {QAbstractSlider::SliderSingleStepAdd, minimum + 1},
            {QAbstractSlider::SliderToMaximum, maximum},
            {QAbstractSlider::SliderSingleStepSub, maximum - 1},
            {QAbstractSlider::SliderPageStepSub, maximum - 1 - largeChange},
        }};
        for (const auto& [move, expected] : moves) {
            scrollBar->triggerAction(move);
            QCOMPARE(scrollBar->value(), expected);
            QCOMPARE(echo->text(), QString::number(expected));
            // A label has to grow with its text: Label1 is laid out 8 pixels wide for "5" and must
            // then hold "20" without cutting it.
            QVERIFY(echo->width() >= echo->sizeHint().width());
        }
        // After the moves the frames, the shown image and the dot count are as they were: new
        // parameters take effect at the next click of a button.
        QVERIFY(copyOf(window().frame2()) == drawn);
        QVERIFY(!window().frame1().hasPicture());
        QCOMPARE(window().Image2->shownImage().cacheKey(), shownKey);
        QCOMPARE(window().Label13->text(), dots);
    }

    void parameterBarsStepByTheArrowKeysAndTheFocusedWheel_data() {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("label");
        for (const auto& [bar, label] :
             {std::pair{"ScrollBar1", "Label1"}, std::pair{"ScrollBar2", "Label2"},
              std::pair{"ScrollBar3", "Label3"}, std::pair{"ScrollBar4", "Label4"},
              std::pair{"ScrollBar5", "Label11"}, std::pair{"ScrollBar6", "Label15"}}) {
            QTest::newRow(bar) << QString::fromLatin1(bar) << QString::fromLatin1(label);
        }
    }
    void parameterBarsStepByTheArrowKeysAndTheFocusedWheel() {
        QFETCH(QString, bar);
        QFETCH(QString, label);
        showActive();
        auto* scrollBar = control<QScrollBar>(bar.toLatin1().constData());
        const auto* echo = control<QLabel>(label.toLatin1().constData());
        // Two above the minimum leaves room both ways. The keys and turns below reach from one
        // below the start to two above it; for ScrollBar4, with range 1 to 5, that is 2 to 5, so
        // no step is swallowed by a limit.
        scrollBar->setValue(scrollBar->minimum() + 2);
        const int start = scrollBar->value();
        scrollBar->setFocus();
        // The focus matters for the second half: a bar without it does not take the wheel.
        QVERIFY(scrollBar->hasFocus());
        // Right and Up raise the value, Left and Down lower it. The steps add up to zero, so the
        // turns of the wheel begin at the start again.
        const std::array<std::pair<Qt::Key, int>, 6> keys{{
            {Qt::Key_Right, 1},
            {Qt::Key_Up, 1},
            {Qt::Key_Left, -1},
            {Qt::Key_Down, -1},
            {Qt::Key_Down, -1},
            {Qt::Key_Up, 1},
        }};
        int expected = start;
        for (const auto& [key, step] : keys) {
            QTest::keyClick(scrollBar, key);
            expected += step;
            QCOMPARE(scrollBar->value(), expected);
            QCOMPARE(echo->text(), QString::number(expected));
        }
        // One notch is 120, for one step. The two halves of 60 show that part turns are kept: the
        // first moves nothing, the second completes the notch and moves one step.
        const std::array<std::pair<int, int>, 4> turns{{{120, 1}, {-240, -2}, {60, 0}, {60, 1}}};
        for (const auto& [angle, step] : turns) {
            QVERIFY(wheel(scrollBar, angle));
            expected += step;
            QCOMPARE(scrollBar->value(), expected);
        }
        QCOMPARE(echo->text(), QString::number(expected));
    }

    void theWheelOverAnUnfocusedBarScrollsTheContent() {
        showActive();
        auto* scroller = control<QScrollArea>("contentScroller");
        const int start = window().ScrollBar3->value();
        // The focus starts on Button1, so ScrollBar3 is unfocused without any preparation.
        QVERIFY(window().Button1->hasFocus());
        // The bar leaves the event unaccepted and its value and label stay, so that turning the
        // wheel over the page does not change a parameter by accident.
        QVERIFY(!wheel(window().ScrollBar3, -120));
        QCOMPARE(window().ScrollBar3->value(), start);
        QCOMPARE(window().Label3->text(), QString::number(start));
        // wheel() sends to one widget directly, so the scrolling is tried on the viewport itself.
        // A negative angle is a turn towards the user, which scrolls down from 0.
        QVERIFY(wheel(scroller->viewport(), -120));
        QVERIFY(scroller->verticalScrollBar()->value() > 0);
    }

    void aNarrowWindowKeepsThePatternButtonsInView() {
        // In the usual layout Button9 ends at 312 + 65 = 377 and Button2 at 384 + 65 = 449, both
        // past a width of 330, so the strip has to place them differently here.
        window().resize(330, 260);
        showActive();
        const QRect shown = window().rect();
        for (const char* name : {"Button3", "Button6", "Button7", "Button9", "Button2"}) {
            const QWidget* button = control(name);
            const QRect where(button->mapTo(&window(), QPoint(0, 0)), button->size());
            // The whole rectangle has to lie inside the window; a button that is partly cut off
            // fails, and its name is printed.
            QVERIFY2(shown.contains(where), name);
        }
    }

    void actionsCarryTheirTextsAndKeyChords_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortHint");
        QTest::addColumn<QString>("longHint");
        QTest::addColumn<QString>("chord");
        const auto row = [](const char* name, const char* category, const char* caption,
                            const char* shortHint, const char* longHint, const char* chord) {
            // An empty chord makes an empty key sequence, so those rows check that the action has
            // no shortcut.
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(category)
                                << QString::fromUtf8(caption) << QString::fromUtf8(shortHint)
                                << QString::fromUtf8(longHint) << QString::fromLatin1(chord);
        };
        row("FileNew1", "ファイル", "新規作成(&N)", "新規", "新規ファイルの作成", "Ctrl+N");
        row("FileOpen1", "ファイル", "開く(&O)...", "開く", "ファイルを開く", "Ctrl+O");
        row("FileSave1", "ファイル", "上書き保存(&S)", "保存", "現在のファイルを保存", "Ctrl+S");
        row("FileSaveAs1", "ファイル", "名前をつけて保存(&A)...", "別名保存",
            "現在のファイルに別の名前をつけて保存", "");
        row("FileExit1", "ファイル", "終了(&X)", "終了", "アプリケーション終了", "");
        row("EditCut1", "編集", "切り取り(&T)", "切り取り",
            "選択部分を切り取りクリップボードに送る", "Ctrl+X");
        row("EditCopy1", "編集", "コピー(&C)", "子ぴ^ー", "選択部分をコピーしクリップボードに送る",
            "Ctrl+C");
        row("EditPaste1", "編集", "貼り付け(&P)", "貼り付け", "クリップボードの内容を貼り付け",
            "Ctrl+V");
        row("HelpAbout1", "ヘルプ", "バージョン情報(&A)...", "バージョン情報",
            "バージョンなど固有の情報を表示", "");
    }
    void actionsCarryTheirTextsAndKeyChords() {
        QFETCH(QString, name);
        QFETCH(QString, category);
        QFETCH(QString, caption);
        QFETCH(QString, shortHint);
        QFETCH(QString, longHint);
        QFETCH(QString, chord);
        const auto* action = control<QAction>(name.toLatin1().constData());
        QCOMPARE(action->property("category").toString(), category);
        QCOMPARE(action->text(), caption);
        QCOMPARE(action->toolTip(), shortHint);
        QCOMPARE(action->statusTip(), longHint);
        QCOMPARE(action->shortcut(), QKeySequence(chord));
        // An action's shortcut works in the window when the action has been added to a widget
        // there, so one missing from this list would have a chord that does nothing.
        QVERIFY(window().actions().contains(action));
    }

    void editAndNewChordsChangeNothing() {
        showActive();
        // A known text on the clipboard shows whether Cut or Copy writes to it.
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        const std::array<std::pair<Qt::Key, QAction*>, 4> chords{{
            {Qt::Key_N, window().FileNew1},
            {Qt::Key_X, window().EditCut1},
            {Qt::Key_C, window().EditCopy1},
            {Qt::Key_V, window().EditPaste1},
        }};
        for (const auto& [key, action] : chords) {
            QSignalSpy triggered(action, &QAction::triggered);
            QTest::keyClick(&window(), key, Qt::ControlModifier);
            // Shows that the chord reached its action. Without this, a chord that is not connected
            // at all would pass the checks below just as well.
            QCOMPARE(triggered.count(), 1);
        }
        // No dialog was asked for, the clipboard still holds its text, and both frames are still
        // empty.
        QCOMPARE(fixture_->dialogs->log, QStringList());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
        QVERIFY(!window().frame1().hasPicture());
        QVERIFY(!window().frame2().hasPicture());
        QCOMPARE(window().Label13->text(), QStringLiteral("0"));
    }

    void openAndSaveChordsRunTheirDialogs() {
        showActive();
        // An empty name is a cancelled dialog. Two answers are queued for each kind because
        // opening and saving are each tried in two ways.
        fixture_->dialogs->openAnswers = {QString(), QString()};
        fixture_->dialogs->saveAnswers = {QString(), QString()};
        QTest::keyClick(&window(), Qt::Key_O, Qt::ControlModifier);
        QTest::mouseClick(window().ToolButton1, Qt::LeftButton);
        QTest::keyClick(&window(), Qt::Key_S, Qt::ControlModifier);
        // This action has no chord, so it is triggered directly. Ctrl+S gives the same log entry,
        // so here it asks for a name as well.
        window().FileSaveAs1->trigger();
        QCOMPARE(fixture_->dialogs->log, QStringList({"open bmpのみ|*.bmp", "open bmpのみ|*.bmp",
                                                      halvo::app::testing::saveDialogEntry(),
                                                      halvo::app::testing::saveDialogEntry()}));
    }

    void exitClosesTheWindowWithoutAsking() {
        showActive();
        // A picture is drawn first, so that there would be something to ask about; the empty log
        // then shows that closing asked nothing.
        window().Button3->click();
        window().FileExit1->trigger();
        QVERIFY(!window().isVisible());
        QCOMPARE(fixture_->dialogs->log, QStringList());
    }

    void onlyTheToolButtonsHaveTooltips() {
        QStringList withTooltips;
        for (const QWidget* widget : window().findChildren<QWidget*>()) {
            if (!widget->toolTip().isEmpty()) {
                withTooltips << widget->objectName() + QLatin1Char('=') + widget->toolTip();
            }
        }
        // Sorting makes the comparison independent of the order of the children. By character code
        // '8' comes before '=', which puts ToolButton18 ahead of ToolButton1.
        withTooltips.sort();
        // The tone panel's button and the fill tool's follow the window's own two.
        QCOMPARE(withTooltips,
                 QStringList({"ToolButton18=Frame2を印刷", "ToolButton1=開く",
                              "ToolButtonFill=塗りつぶし (F)", "ToolButtonTone=トーン"}));
        // findChildren() does not include the window itself, so its own tooltip is checked apart.
        QCOMPARE(window().toolTip(), QString());
    }

    void statusBarShowsTheLongHintUnderThePointer() {
        showActive();
        // Controls with a hint alternate with controls without one, so each second step also
        // checks that the previous hint is cleared and not left standing.
        const std::array<std::pair<QWidget*, const char*>, 10> path{{
            {window().ToolButton1, "ファイルを開く"},
            {window().Button3, ""},
            {window().Button4, "クリップボードにコピー"},
            {window().Label14, ""},
            {window().ToolButton18, "Frame2を印刷"},
            {window().Button2, ""},
            {window().Button8, "クリップボードにコピー"},
            {window().ScrollBar1, ""},
            {window().ToolButton1, "ファイルを開く"},
            {window().Image2, ""},
        }};
        for (const auto& [widget, expected] : path) {
            QTest::mouseMove(widget, QPoint(3, 3));
            // The hint arrives through events after the move, so the comparison is repeated until
            // it holds or the time runs out.
            QTRY_COMPARE(window().StatusBar->currentMessage(), QString::fromUtf8(expected));
        }
    }

    void patternButtonsDrawWhatTheEngineDraws_data() {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < kPatternButtons.size(); ++i) {
            QTest::newRow(kPatternButtons[i].button) << static_cast<int>(i);
        }
    }
    void patternButtonsDrawWhatTheEngineDraws() {
        QFETCH(int, index);
        const PatternButton& pattern = kPatternButtons[static_cast<std::size_t>(index)];
        // Four different values, so that a bar wired to the wrong parameter changes the picture.
        // They come back in the same order in the call of the generator: 7, 3, 23 and 9.
        window().ScrollBar1->setValue(7);
        window().ScrollBar2->setValue(3);
        window().ScrollBar3->setValue(23);
        window().ScrollBar5->setValue(9);
        control<QPushButton>(pattern.button)->click();

        halvo::Frame expected(halvo::kFrame2Side, halvo::kFrame2Side);
        // With Random at 9 the picture depends on the random numbers, so the expected one is drawn
        // from a source with the fixed kTestSecond and not with the real time.
        halvo::RandomSource random([] { return kTestSecond; });
        RecordedDots dots;
        pattern.generate({7, 3, 23, 9}, expected, random, dots);
        QVERIFY(copyOf(window().frame2()) == expected.picture());
        // QImage's comparison is false for images of different formats, so the shown image is
        // brought to RGB32 before its pixels are compared.
        QVERIFY(window().Image2->shownImage().convertToFormat(QImage::Format_RGB32) ==
                halvo::io::toQImage(expected.picture()));
        QCOMPARE(window().Label13->text(), QString::number(dots.shown));
        // A pattern is drawn in the second frame and leaves the first one empty.
        QVERIFY(!window().frame1().hasPicture());
    }

    void transfersMoveThePicturesAsTheEngineDoes_data() {
        QTest::addColumn<int>("tileRatio");
        QTest::addColumn<int>("cornerRatio");
        // The rows take both ratios to the ends of their scroll bars, 1 to 5 and 1 to 20. A ratio
        // of 3 does not divide the first frame's side: 200 / 3 gives 66 whole pixels, and tiles of
        // 66 do not fill 1600 evenly.
        QTest::newRow("smallest ratios") << 1 << 1;
        QTest::newRow("default ratios") << 4 << 5;
        QTest::newRow("tiles of 66") << 3 << 7;
        QTest::newRow("largest ratios") << 5 << 20;
    }
    void transfersMoveThePicturesAsTheEngineDoes() {
        QFETCH(int, tileRatio);
        QFETCH(int, cornerRatio);
        window().ScrollBar4->setValue(tileRatio);
        window().ScrollBar6->setValue(cornerRatio);
        // The order matters: the hex pattern fills the second frame, Button5 brings its corner to
        // the first, and Button1 tiles that back over the second. The ratios are set beforehand
        // because each click reads them.
        window().Button2->click();
        const QString dots = window().Label13->text();
        window().Button5->click();
        window().Button1->click();

        halvo::Frame frame1(halvo::kFrame1Side, halvo::kFrame1Side);
        halvo::Frame frame2(halvo::kFrame2Side, halvo::kFrame2Side);
        RecordedDots ignored;
        halvo::RandomSource unused([] { return std::int64_t{0}; });
        // The bars for size, spacing and Random were not touched, so the engine's default
        // parameters have to equal the window's starting positions for the pictures to agree.
        halvo::drawHex({}, frame2, unused, ignored);
        // The same order as the clicks: tileAcross() reads the first frame, which copyCorner()
        // fills.
        halvo::copyCorner(frame2, frame1, cornerRatio);
        halvo::tileAcross(frame1, frame2, tileRatio);
        QVERIFY(copyOf(window().frame1()) == frame1.picture());
        QVERIFY(copyOf(window().frame2()) == frame2.picture());
        QVERIFY(window().Image3->shownImage().convertToFormat(QImage::Format_RGB32) ==
                halvo::io::toQImage(frame1.picture()));
        QVERIFY(window().Image2->shownImage().convertToFormat(QImage::Format_RGB32) ==
                halvo::io::toQImage(frame2.picture()));
        // The count still belongs to the pattern drawn before; the transfers leave it alone.
        QCOMPARE(window().Label13->text(), dots);
    }

    // The strip's own menu button stands right of every other control on the strip at any
    // window width, and its one entry opens the About box with the build's version.
    void aboutBoxGivesTheVersionFromTheStripMenu() {
        showActive();
        auto* menuButton = control<QToolButton>("stripMenu");
        const auto* strip = control("toolStrip");
        // The starting width, one too narrow for the full row of buttons, and a wide one, all in
        // one window, so going from narrow to wide is covered too.
        for (const int width : {743, 300, 1200}) {
            window().resize(width, 518);
            QVERIFY(menuButton->isVisible());
            for (const auto* other : strip->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                // ToolBar1 covers the strip's whole area and would overlap the menu button at any
                // position, so it is left out along with the button itself.
                if (other != menuButton && other != window().ToolBar1) {
                    QVERIFY2(!menuButton->geometry().intersects(other->geometry()),
                             qPrintable(other->objectName()));
                }
            }
            // The button keeps to the right edge but has a leftmost place: its last column is 737
            // at a width of 743 and 1194 at 1200, while at 300 the limit of 478 takes over from
            // 294.
            QCOMPARE(menuButton->geometry().right(), std::max(width - 6, 456 + 22));
        }
        const QList<QAction*> entries = menuButton->menu()->actions();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.front()->text(), QStringLiteral("Halvoについて"));
        entries.front()->trigger();
        QCOMPARE(fixture_->dialogs->log.size(), 1);
        const QString shown = fixture_->dialogs->log.front();
        // Just the first line, with the version, is fixed here; the text after the line break may
        // change freely.
        QVERIFY2(shown.startsWith(QStringLiteral("about Halvoについて: Halvo %1\n")
                                      .arg(QLatin1String(halvo::kVersion))),
                 qPrintable(shown));
    }

    // The window speaks English under an English locale and Japanese under any other; Qt's own
    // dialogs follow it, and the fixed Japanese captions are the same in both.
    void speaksTheLocalesLanguageWithQtsDialogs() {
        using halvo::app::WindowLanguage;
        // English is decided by the language and not by the country, so both English locales give
        // it.
        QCOMPARE(halvo::app::windowLanguageFor(QLocale(QLocale::English, QLocale::UnitedStates)),
                 WindowLanguage::English);
        QCOMPARE(halvo::app::windowLanguageFor(QLocale(QLocale::English, QLocale::UnitedKingdom)),
                 WindowLanguage::English);
        QCOMPARE(halvo::app::windowLanguageFor(QLocale(QLocale::Japanese, QLocale::Japan)),
                 WindowLanguage::Japanese);
        // The C locale is a language of its own in Qt, not English, and so falls to Japanese like
        // German does.
        QCOMPARE(halvo::app::windowLanguageFor(QLocale::c()), WindowLanguage::Japanese);
        QCOMPARE(halvo::app::windowLanguageFor(QLocale(QLocale::German, QLocale::Germany)),
                 WindowLanguage::Japanese);

        // The cast is unchecked and relies on the test's main function having created a
        // HalvoApplication.
        auto* application = static_cast<halvo::app::HalvoApplication*>(qApp);
        // The lambda looks the window up when it is called, so it can be used again after the
        // fixture is replaced. A missing action gives an empty string, which fails the comparison
        // instead of crashing.
        const auto texts = [this] {
            const auto* about = window().findChild<QAction*>(QStringLiteral("AboutHalvo"));
            return QStringList{about != nullptr ? about->text() : QString(),
                               QCoreApplication::translate("QFileDialog", "Look in:"),
                               window().Label14->text()};
        };
        QCOMPARE(texts(), (QStringList{QStringLiteral("Halvoについて"), QStringLiteral("アドレス:"),
                                       QStringLiteral("点の数")}));
        // The language is set before the new window is built, so that the window is made with
        // English texts from the start.
        application->speak(WindowLanguage::English);
        fixture_ = std::make_unique<WindowFixture>();
        const QStringList english = texts();
        // Japanese is restored before the comparison: a failing QCOMPARE returns at once and would
        // leave the application in English for the tests that follow.
        application->speak(WindowLanguage::Japanese);
        QCOMPARE(english, (QStringList{QStringLiteral("About Halvo"), QStringLiteral("Look in:"),
                                       QStringLiteral("点の数")}));
    }

    void framesShowTheirPicturesOnePixelPerPixel() {
        showActive();
        // The first frame is filled by way of the second: the hex pattern is drawn there and its
        // corner copied over.
        window().Button2->click();
        window().Button5->click();
        // grab() renders the control as it appears on the screen, so scaling, an offset or a
        // border would show, which a look at the stored image would miss.
        const QImage shown =
            window().Image3->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), QSize(200, 200));
        // The size has been checked just above, so equality here means that each pixel of the
        // picture lands on the one pixel at its own place.
        QVERIFY(shown == halvo::io::toQImage(*window().frame1().pictureIfAny()));
    }
};

// As this source file defines a class with Q_OBJECT, the moc output is included after it.
HALVO_APP_TEST_MAIN(WindowTest)
#include "window_test.moc"
