// The tone panel's recipe files: what the panel saves, halvo-render draws to the very pixels the
// window shows; opened in a fresh window it gives the panel back, as one step of the history;
// a recipe that is refused is told and changes nothing.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "halvo/io/line_art.h"
#include "halvo/patterns/bit_picture.h"
#include "history/frame_history.h"
#include "scripted_services.h"
#include "test_files.h"
#include "test_main.h"
#include "tone/tone_panel.h"
#include "tone/tone_studio.h"

using halvo::app::FrameHistory;
using halvo::app::TonePanel;
using halvo::app::ToneRecipe;
using halvo::app::ToneStudio;
using halvo::app::testing::WindowFixture;

namespace {

// How a test sets the panel before saving.
enum class Setting { FlatInLinesPerCm, Gradation, Art, PlacedArt };

// The one-bit picture in the file at path; empty when it cannot be read.
halvo::BitPicture bitsOf(const QString& path) {
    // The loader returns either the art or something else, and the bits are moved out of the local
    // result because it ends with this call. A file that did not load gives an empty picture,
    // which differingPixels() then tells by its size.
    auto loaded = halvo::io::loadLineArt(path);
    auto* art = std::get_if<halvo::io::LineArt>(&loaded);
    return art != nullptr ? std::move(art->bits) : halvo::BitPicture();
}

// The pixels in which two pictures of one size differ; -1 for pictures of two sizes.
std::int64_t differingPixels(const halvo::BitPicture& a, const halvo::BitPicture& b) {
    // The loops below take their bounds from a and index b with them, so the sizes have to agree
    // first. The -1 also fails a comparison with 0, so a missing or wrongly sized picture cannot
    // pass as equal.
    if (a.width() != b.width() || a.height() != b.height()) {
        return -1;
    }
    std::int64_t differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            differing += a.black(x, y) == b.black(x, y) ? 0 : 1;
        }
    }
    return differing;
}

// The panel's settings that a recipe file holds are the same in both.
bool sameSettings(const ToneRecipe& a, const ToneRecipe& b) {
    // The gradation and the halftone count only when the content uses them, so leftovers of an
    // unused mode do not matter. By the time a's content is looked at alone, b's is known to be
    // the same. For Halftone both recipes must hold their art, since it is dereferenced here
    // without a check.
    return a.tone == b.tone && a.linesPerCm == b.linesPerCm && a.sheet == b.sheet &&
           a.content == b.content &&
           (a.content != halvo::app::ToneContent::Gradation || a.gradation == b.gradation) &&
           (a.content != halvo::app::ToneContent::Halftone ||
            (a.halftone == b.halftone && a.artPath == b.artPath &&
             a.art->darkness == b.art->darkness));
}

}  // namespace

// Each test starts from a fresh window with the tone panel open. Files go to one temporary folder
// that lives as long as the test object, so a later data row overwrites the tone.json and
// drawn.png of the row before.
class WindowRecipeTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir dir_;
    std::unique_ptr<WindowFixture> fixture_;
    // The accessors look the objects up again at each call, because newWindow() replaces the
    // window in the middle of a test and a kept reference would dangle.
    TSDIAppForm& window() { return *fixture_->window; }
    ToneStudio& studio() { return *window().findChild<ToneStudio*>(); }
    TonePanel& panel() { return *window().findChild<TonePanel*>(); }
    const QUndoStack& stack() { return window().findChild<FrameHistory*>()->stack(); }
    template <class T>
    T& control(const char* name) {
        T* found = panel().findChild<T*>(QLatin1String(name));
        // The function returns a reference, so there is no null to give back: a misspelt name ends
        // the whole run with the name printed.
        if (found == nullptr) {
            qFatal("no control %s", name);
        }
        return *found;
    }
    QDoubleSpinBox& spin(const char* name) { return control<QDoubleSpinBox>(name); }
    void choose(const char* combo, const QString& data) {
        QComboBox& box = control<QComboBox>(combo);
        // findData() gives -1 for data the box does not hold, which leaves the box without a
        // choice instead of picking a wrong entry.
        box.setCurrentIndex(box.findData(data));
    }
    // The bits shown once the whole sheet is drawn.
    const halvo::BitPicture& shownSheet() {
        // QTRY_VERIFY runs the event loop while it waits, and on failure it executes a plain
        // return. That does not compile in a function with a result, hence the lambda; a timeout
        // is recorded as a failure but leaves just the lambda.
        [&] { QTRY_VERIFY(studio().sheet().complete()); }();
        return *studio().sheet().bits();
    }
    void newWindow() {
        // The new fixture is built before the old one is destroyed. Its dialogs come with it, so
        // answers and log start empty and answers have to be set after this call.
        fixture_ = std::make_unique<WindowFixture>();
        window().show();
        window().activateWindow();
        // Key chords such as Ctrl+T and Ctrl+Z are shortcuts, which Qt matches in the active
        // window, so the activation is awaited here.
        [&] { QVERIFY(QTest::qWaitForWindowActive(&window())); }();
    }
    QString path(const QString& name) const { return dir_.filePath(name); }

    // A grey ramp, light at the left and dark at the right, in the folder "art".
    QString rampArt() {
        // The result is not looked at: for the second art row the folder is already there and
        // mkdir() returns false.
        QDir(dir_.path()).mkdir(QStringLiteral("art"));
        QImage ramp(200, 120, QImage::Format_Grayscale8);
        for (int y = 0; y < ramp.height(); ++y) {
            for (int x = 0; x < ramp.width(); ++x) {
                // With 200 columns the grey runs from 255 at x = 0 down to 56 at x = 199, so the
                // ramp never reaches black.
                ramp.setPixel(x, y, qRgb(255 - x, 255 - x, 255 - x));
            }
        }
        const QString file = path(QStringLiteral("art/ramp.png"));
        [&] { QVERIFY(ramp.save(file)); }();
        return file;
    }

    // Puts the panel in one of the four states through its controls, as a user would, rather than
    // by handing it a recipe. It expects a panel in its starting state, since each case sets just
    // the controls it needs.
    void setPanel(Setting setting) {
        switch (setting) {
            case Setting::FlatInLinesPerCm:
                // The unit is switched before the number is entered, so that 21.3 is taken as
                // lines per centimetre, which is 21.3 x 2.54 = 54.102 lines per inch.
                control<QComboBox>("toneRulingUnit").setCurrentIndex(1);
                spin("toneRulingSpin").setValue(21.3);
                spin("toneValueSpin").setValue(37.5);
                spin("toneAngleSpin").setValue(22.5);
                control<QComboBox>("toneShape").setCurrentIndex(1);  // euclidean
                // Snap, sheet and resolution here differ from the starting values "exact",
                // "1600x1600px" and 600 that plain.json shows further down, so a setting lost on
                // the way through the file would be noticed.
                choose("toneSnap", QStringLiteral("identical"));
                choose("toneSheet", QStringLiteral("a5"));
                control<QCheckBox>("toneLandscape").setChecked(true);
                control<QSpinBox>("toneDpi").setValue(300);
                break;
            case Setting::Gradation:
                control<QComboBox>("toneContent").setCurrentIndex(1);
                spin("toneFromSpin").setValue(12.5);
                spin("toneToSpin").setValue(85);
                spin("toneDirectionSpin").setValue(30);
                spin("toneRulingSpin").setValue(45);
                break;
            case Setting::Art:
                // The answer has to be queued before the click, because the click itself runs the
                // file dialog. rampArt() writes the picture at this point too.
                fixture_->dialogs->openAnswers = {rampArt()};
                control<QPushButton>("toneArt").click();
                spin("toneDotGainSpin").setValue(8);
                break;
            case Setting::PlacedArt:
                fixture_->dialogs->openAnswers = {rampArt()};
                control<QPushButton>("toneArt").click();
                control<QComboBox>("toneArtFit").setCurrentIndex(1);  // fill
                // A negative and a positive offset and a scale below 1 are used together, so a
                // lost sign or swapped axes would change both the settings and the drawing.
                spin("toneArtOffsetXSpin").setValue(-12.5);
                spin("toneArtOffsetYSpin").setValue(20);
                spin("toneArtScaleSpin").setValue(0.75);
                spin("toneBlackPointSpin").setValue(30);
                spin("toneWhitePointSpin").setValue(220);
                spin("toneGammaSpin").setValue(1.8);
                break;
        }
    }

  private slots:
    void init() {
        QVERIFY(dir_.isValid());
        newWindow();
        // Ctrl+T opens the tone panel, and this is itself a step of the history: tests that go on
        // in this window count it.
        QTest::keyClick(&window(), Qt::Key_T, Qt::ControlModifier);
    }
    void cleanup() { fixture_.reset(); }

    void aSavedRecipeIsDrawnByHalvoRenderAndOpenedAgain_data() {
        QTest::addColumn<Setting>("setting");
        QTest::newRow("flat tone in lines/cm on A5 landscape at 300 dpi")
            << Setting::FlatInLinesPerCm;
        QTest::newRow("gradation") << Setting::Gradation;
        QTest::newRow("art in a folder of its own") << Setting::Art;
        QTest::newRow("art filling the sheet, moved, scaled and levelled") << Setting::PlacedArt;
    }
    void aSavedRecipeIsDrawnByHalvoRenderAndOpenedAgain() {
        QFETCH(Setting, setting);
        setPanel(setting);
        const ToneRecipe saved = panel().recipe();
        // A copy, not a reference: the picture is needed after newWindow() has destroyed the
        // studio it came from.
        const halvo::BitPicture shown = shownSheet();
        // A comparison that can fail: the sheet holds both black and white.
        QVERIFY(halvo::blackPercent(shown) > 5 && halvo::blackPercent(shown) < 95);

        // The name is given without an extension, and the file is then looked for as tone.json.
        fixture_->dialogs->saveAnswers = {path(QStringLiteral("tone"))};
        control<QPushButton>("toneRecipeSave").click();
        // Just the last entry is compared, since the art rows have already gone through the dialog
        // that opens the picture.
        QCOMPARE(fixture_->dialogs->log.last(), QStringLiteral("save レシピ (*.json)|*.json"));
        const QString recipe = path(QStringLiteral("tone.json"));
        QVERIFY(QFileInfo::exists(recipe));
        if (setting == Setting::Art) {
            // The art is written relative to the recipe's own folder: the recipe is tone.json, the
            // picture art/ramp.png beside it.
            QVERIFY(halvo::app::testing::contents(recipe).contains("\"art\": \"art/ramp.png\""));
        }
        if (setting == Setting::PlacedArt) {
            const QByteArray text = halvo::app::testing::contents(recipe);
            QVERIFY2(text.contains("\"art_fit\": \"fill\"") && text.contains("\"art_scale\": 0.75"),
                     text.constData());
        }

        QProcess render;
        render.start(QStringLiteral(HALVO_RENDER_PATH),
                     {"--recipe", recipe, "--frame2", path(QStringLiteral("drawn.png"))});
        // The result is also false when the program could not be started, so a wrong path fails
        // here and not at the exit code.
        QVERIFY(render.waitForFinished(60000));
        QVERIFY2(render.exitCode() == 0, render.readAllStandardError().constData());
        QCOMPARE(differingPixels(bitsOf(path(QStringLiteral("drawn.png"))), shown), 0);

        // Opened in a fresh window, the recipe is the panel's again, one step of the history.
        newWindow();
        fixture_->dialogs->openAnswers = {recipe};
        control<QPushButton>("toneRecipeOpen").click();
        // The whole log can be compared here because the dialogs are new with the window.
        QCOMPARE(fixture_->dialogs->log, QStringList({"open レシピ (*.json)|*.json"}));
        // Ctrl+T was not pressed in this window, so it is the opening of the recipe that has to
        // show the panel.
        QVERIFY(panel().isVisible());
        QVERIFY(sameSettings(panel().recipe(), saved));
        // The box shows the number in the recipe's own unit: 21.3 for the row in lines per
        // centimetre, otherwise the lines per inch, such as 45 for the gradation.
        QCOMPARE(spin("toneRulingSpin").value(), saved.linesPerCm ? 21.3 : saved.tone.lpi);
        if (setting == Setting::PlacedArt) {
            // sameSettings() has compared the recipe the panel gives; these lines check that the
            // visible controls follow it.
            QCOMPARE(control<QComboBox>("toneArtFit").currentIndex(), 1);
            QCOMPARE(spin("toneArtOffsetXSpin").value(), -12.5);
            QCOMPARE(spin("toneArtOffsetYSpin").value(), 20.0);
            QCOMPARE(spin("toneArtScaleSpin").value(), 0.75);
            QCOMPARE(spin("toneBlackPointSpin").value(), 30.0);
            QCOMPARE(spin("toneWhitePointSpin").value(), 220.0);
            QCOMPARE(spin("toneGammaSpin").value(), 1.8);
        }
        // Showing the panel and taking over the settings count together as one step, so the single
        // Ctrl+Z below also takes the sheet away.
        QCOMPARE(stack().count(), 1);
        QCOMPARE(differingPixels(shownSheet(), shown), 0);
        QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(window().Image2->sheet() == nullptr);
    }

    // The file holds every setting of the tone, by name in Qt's order, each number as the
    // shortest text of its value; a name without an extension gets ".json".
    void aRecipeFileHoldsEverySettingAsWritten() {
        spin("toneValueSpin").setValue(33.3);
        spin("toneAngleSpin").setValue(-7.5);
        fixture_->dialogs->saveAnswers = {path(QStringLiteral("plain"))};
        control<QPushButton>("toneRecipeSave").click();
        // The file is compared byte for byte, final newline included. For a flat tone no gradation
        // or art keys appear, and 33.3 is not written with a tail of binary rounding digits.
        QCOMPARE(halvo::app::testing::contents(path(QStringLiteral("plain.json"))),
                 QByteArray("{\n"
                            "    \"angle\": -7.5,\n"
                            "    \"dpi\": 600,\n"
                            "    \"lpi\": 60,\n"
                            "    \"shape\": \"round\",\n"
                            "    \"sheet\": \"1600x1600px\",\n"
                            "    \"snap\": \"exact\",\n"
                            "    \"value\": 33.3\n"
                            "}\n"));
    }

    // A tone that cannot be drawn is not saved, and a failed write is told; neither leaves a
    // file.
    void aRecipeThatCannotBeSavedIsTold() {
        control<QComboBox>("toneContent").setCurrentIndex(2);  // art, none chosen yet
        control<QPushButton>("toneRecipeSave").click();
        // The message is the sole entry, which shows that the refusal comes before the save dialog
        // is asked for.
        QCOMPARE(fixture_->dialogs->log,
                 QStringList({QStringLiteral("message 描けません: no art chosen")}));
        // Back to the flat tone, which can be drawn, so that the second attempt gets as far as
        // writing.
        control<QComboBox>("toneContent").setCurrentIndex(0);
        const QString nowhere = path(QStringLiteral("missing/tone.json"));
        fixture_->dialogs->saveAnswers = {nowhere};
        control<QPushButton>("toneRecipeSave").click();
        // Three entries: the message from the first attempt, the save dialog, and the message
        // about the failed write.
        QCOMPARE(fixture_->dialogs->log.size(), 3);
        QVERIFY2(fixture_->dialogs->log.at(2).startsWith(
                     QStringLiteral("message 「%1」に書き込めません").arg(nowhere)),
                 qPrintable(fixture_->dialogs->log.at(2)));
        // Saving does not create the folder that the chosen path lacks.
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("missing"))));
    }

    // A recipe written by hand, on a sheet of a size the panel does not offer, is opened as
    // halvo-render draws it, and the size stays while other controls change.
    void aRecipeOfAnySheetSizeOpensAsHalvoRenderDrawsIt() {
        const QString recipe = path(QStringLiteral("hand.json"));
        halvo::app::testing::writeFile(recipe, R"({"dpi": 300, "sheet": "300x250px", "lpi": 40,
                                                  "value": 35, "angle": 15, "shape": "diamond"})");
        // The program draws the file before the window opens it, so the window is compared with a
        // result it had no part in.
        QProcess render;
        render.start(QStringLiteral(HALVO_RENDER_PATH),
                     {"--recipe", recipe, "--frame2", path(QStringLiteral("hand.png"))});
        QVERIFY(render.waitForFinished(60000));
        QCOMPARE(render.exitCode(), 0);
        const halvo::BitPicture drawn = bitsOf(path(QStringLiteral("hand.png")));
        QVERIFY(halvo::blackPercent(drawn) > 5 && halvo::blackPercent(drawn) < 95);
        fixture_->dialogs->openAnswers = {recipe};
        control<QPushButton>("toneRecipeOpen").click();
        QCOMPARE(differingPixels(shownSheet(), drawn), 0);
        QCOMPARE(control<QComboBox>("toneSheet").currentText(), QStringLiteral("300x250px"));
        QVERIFY(!control<QCheckBox>("toneLandscape").isEnabled());
        spin("toneValueSpin").setValue(36);
        spin("toneAngleSpin").setValue(20);
        // The size is none of the box's own choices, so changing the value or the angle must not
        // replace it with one of them.
        QCOMPARE(panel().recipe().sheet, std::string("300x250px"));
        QCOMPARE(shownSheet().width(), 300);
        // The panel opened, the recipe, the value and the angle.
        QCOMPARE(stack().count(), 4);
        // The two undos take back the angle, then the value. The index goes from 4 to 2 while the
        // count stays 4, and the recipe's own 35 and 15 are in force again.
        QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(stack().index(), 2);
        QCOMPARE(panel().recipe().tone.valuePercent, 35.0);
        QCOMPARE(panel().recipe().tone.angleDegrees, 15.0);
        QCOMPARE(differingPixels(shownSheet(), drawn), 0);
    }

    // A recipe the window cannot open is told, and the panel, the sheet shown and the history
    // stay as they were.
    void aRecipeThatIsRefusedChangesNothing_data() {
        // In each message %1 stands for the path of the file, which the test fills in. The texts
        // are compared as beginnings, so they may stop short, as after "sheet, " or the opening
        // bracket.
        QTest::addColumn<QByteArray>("recipe");
        QTest::addColumn<QString>("message");
        QTest::newRow("no JSON") << QByteArray("{\"value\": 30,\n \"lpi\" 60}")
                                 << QStringLiteral(
                                        "レシピを開けません: %1:2:9: 名前の区切りがありません");
        QTest::newRow("unknown key")
            << QByteArray(R"({"value": 30, "colour": "red"})")
            << QStringLiteral(
                   "レシピを開けません: %1: unknown key 'colour' (choose from dpi, sheet, ");
        QTest::newRow("value out of range")
            << QByteArray(R"({"value": 130})")
            << QStringLiteral("レシピを開けません: %1: value: 130 is out of range (0 to 100)");
        // No page.png is ever written to the folder, so the recipe is well formed but the picture
        // it names cannot be read.
        QTest::newRow("page whose lines are missing")
            << QByteArray(R"({"lines": "page.png", "fills": [{"at": [1, 1]}]})")
            << QStringLiteral("レシピを開けません: %1: lines: 「");
    }
    void aRecipeThatIsRefusedChangesNothing() {
        QFETCH(QByteArray, recipe);
        QFETCH(QString, message);
        // Moves the value to 40 first, so that a panel falling back to its starting state would be
        // told from one left alone.
        spin("toneValueSpin").setValue(40);
        const ToneRecipe before = panel().recipe();
        const halvo::BitPicture shown = shownSheet();
        const QString file = path(QStringLiteral("bad.json"));
        halvo::app::testing::writeFile(file, recipe);
        fixture_->dialogs->openAnswers = {file};
        control<QPushButton>("toneRecipeOpen").click();
        // Two entries: the dialog that gave the file and the message that refuses it.
        QCOMPARE(fixture_->dialogs->log.size(), 2);
        QVERIFY2(
            fixture_->dialogs->log.at(1).startsWith(QStringLiteral("message ") + message.arg(file)),
            qPrintable(fixture_->dialogs->log.at(1)));
        QVERIFY(sameSettings(panel().recipe(), before));
        QCOMPARE(spin("toneValueSpin").value(), 40.0);
        QCOMPARE(stack().count(), 2);  // the panel opened and the value
        QVERIFY(shownSheet() == shown);
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
HALVO_APP_TEST_MAIN(WindowRecipeTest)
#include "window_recipe_test.moc"
