// The tone panel in the window: closed at start-up and opened by its tool button and Ctrl+T;
// each change of a control redraws Frame2's view with the tone's share, the part in sight
// first; the readout gives the sheet's report; tone changes are undone and redone, a drag of
// one control as one step; the window's handlers see the tone as Frame2's picture.

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <memory>
#include <variant>
#include <vector>

#include "halvo/io/art_darkness.h"
#include "halvo/io/image_io.h"
#include "halvo/io/tone_sheet_label.h"
#include "halvo/patterns/bilevel_conversion.h"
#include "halvo/patterns/frame.h"
#include "halvo/patterns/pattern_registry.h"
#include "halvo/patterns/sheet.h"
#include "halvo/patterns/tone_settings.h"
#include "halvo/patterns/transfers.h"
#include "history/frame_history.h"
#include "scripted_services.h"
#include "test_main.h"
#include "tone/tone_panel.h"
#include "tone/tone_studio.h"

using halvo::app::FrameHistory;
using halvo::app::TonePanel;
using halvo::app::ToneStudio;
using halvo::app::testing::WindowFixture;

namespace {

// The sheet a recipe draws, whole.
halvo::BitPicture sheetOf(const halvo::app::ToneRecipe& recipe) {
    halvo::Outcome<halvo::ScreenedSheet> sheet = halvo::app::screenedSheetOf(recipe);
    if (!sheet) {
        return {};
    }
    halvo::Outcome<halvo::BitPicture> bits = sheet.value().render();
    return bits ? std::move(bits).value() : halvo::BitPicture();
}

// Rows [top, bottom) of two pictures of one width are the same.
bool sameRows(const halvo::BitPicture& a, const halvo::BitPicture& b, int top, int bottom) {
    for (int y = top; y < bottom; ++y) {
        if (!std::equal(a.row(y).begin(), a.row(y).end(), b.row(y).begin())) {
            return false;
        }
    }
    return true;
}

}  // namespace

class WindowToneTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<WindowFixture> fixture_;
    TSDIAppForm& window() { return *fixture_->window; }
    ToneStudio& studio() { return *window().findChild<ToneStudio*>(); }
    TonePanel& panel() { return *window().findChild<TonePanel*>(); }
    const QUndoStack& stack() { return window().findChild<FrameHistory*>()->stack(); }
    template <class T>
    T& control(const char* name) {
        T* found = panel().findChild<T*>(QLatin1String(name));
        if (found == nullptr) {
            qFatal("no control %s", name);
        }
        return *found;
    }
    QDoubleSpinBox& spin(const char* name) { return control<QDoubleSpinBox>(name); }
    // The bits shown once the whole sheet is drawn.
    const halvo::BitPicture& shownSheet() {
        [&] { QTRY_VERIFY(studio().sheet().complete()); }();
        return *studio().sheet().bits();
    }
    void openPanel() {
        QTest::keyClick(&window(), Qt::Key_T, Qt::ControlModifier);
        QVERIFY(panel().isVisible());
    }
    // The panel's tone on an A5 sheet at 150 dpi (874 x 1240 px), once it is drawn whole: the
    // sheet the view shows.
    const halvo::BitPicture* showA5At150Dpi() {
        openPanel();
        control<QComboBox>("toneSheet")
            .setCurrentIndex(control<QComboBox>("toneSheet").findData(QLatin1String("a5")));
        control<QSpinBox>("toneDpi").setValue(150);
        static_cast<void>(shownSheet());
        return window().Image2->sheet();
    }

  private slots:
    void init() {
        fixture_ = std::make_unique<WindowFixture>();
        window().show();
        window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window()));
    }
    void cleanup() { fixture_.reset(); }

    void closedAtStartAndOpenedByItsButtonAndCtrlT() {
        QVERIFY(!panel().isVisible());
        QToolButton& button = *studio().ToolButtonTone;
        QCOMPARE(button.geometry(), QRect(51, 2, 23, 22));
        QVERIFY(button.geometry().right() < window().Button3->geometry().left());
        button.click();
        QVERIFY(panel().isVisible());
        QVERIFY(panel().geometry().left() >=
                window().findChild<QScrollArea*>()->geometry().right());
        QVERIFY(button.isChecked());
        button.click();
        QVERIFY(!panel().isVisible());
        openPanel();
        QTest::keyClick(&window(), Qt::Key_T, Qt::ControlModifier);
        QVERIFY(!panel().isVisible());
        QVERIFY(!button.isChecked());
        // Opening it shows its tone at once, as one step of the history; undone, Frame2 is
        // as it was. Opened again while the tone is shown, nothing more is drawn.
        QCOMPARE(stack().count(), 1);
        QVERIFY(studio().sheet().bits() != nullptr);
        QVERIFY(shownSheet() == sheetOf(panel().recipe()));
        QVERIFY(std::abs(halvo::blackPercent(shownSheet()) - halvo::kValueSetting.start) < 0.5);
        openPanel();
        QCOMPARE(stack().count(), 1);
        QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!window().frame2().hasPicture());
        QVERIFY(window().Image2->sheet() == nullptr);
    }

    // Each number field offers its engine setting's range and starts at its default; the shapes
    // and papers are the engine's, in its order, their labels in the window's language.
    void theFieldsOfferTheEnginesRangesDefaultsAndNames() {
        const std::array<std::pair<const char*, halvo::DecimalSetting>, 8> fields{{
            {"toneRulingSpin", halvo::kLpiSetting},
            {"toneValueSpin", halvo::kValueSetting},
            {"toneAngleSpin", halvo::kAngleSetting},
            {"toneFromSpin", halvo::kFromSetting},
            {"toneToSpin", halvo::kToSetting},
            {"toneDirectionSpin", halvo::kDirectionSetting},
            {"toneDotGainSpin", halvo::kDotGainSetting},
            {"toneKeepSolidSpin", halvo::kKeepSolidSetting},
        }};
        for (const auto& [name, setting] : fields) {
            const QDoubleSpinBox& field = spin(name);
            QCOMPARE(field.minimum(), setting.minimum);
            QCOMPARE(field.maximum(), setting.maximum);
            QCOMPARE(field.value(), setting.start);
        }
        const QComboBox& shapes = control<QComboBox>("toneShape");
        QCOMPARE(shapes.count(), static_cast<int>(halvo::kSpotShapes.size()));
        QCOMPARE(shapes.itemText(0), QStringLiteral("丸"));
        QCOMPARE(shapes.itemText(4), QStringLiteral("線"));
        const QComboBox& sheets = control<QComboBox>("toneSheet");
        QCOMPARE(sheets.count(), static_cast<int>(halvo::kPapers.size()) + 1);
        for (std::size_t i = 0; i < halvo::kPapers.size(); ++i) {
            const std::string_view name = halvo::kPapers.at(i).name;
            QCOMPARE(sheets.itemData(static_cast<int>(i) + 1).toString(),
                     QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
        }
        QCOMPARE(sheets.itemText(6), QStringLiteral("レター"));
    }

    void aChangeRedrawsFrame2WithTheToneAndItsReadout_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("shape");
        QTest::addColumn<double>("angle");
        QTest::newRow("round 30 %") << 30.0 << 0 << 45.0;
        QTest::newRow("euclidean 50 %") << 50.0 << 1 << 45.0;
        QTest::newRow("line 72.5 % at 15 degrees") << 72.5 << 4 << 15.0;
    }
    void aChangeRedrawsFrame2WithTheToneAndItsReadout() {
        QFETCH(double, value);
        QFETCH(int, shape);
        QFETCH(double, angle);
        openPanel();
        control<QComboBox>("toneShape").setCurrentIndex(shape);
        spin("toneAngleSpin").setValue(angle);
        spin("toneValueSpin").setValue(value);
        const halvo::app::ToneRecipe& recipe = panel().recipe();
        QCOMPARE(recipe.tone.valuePercent, value);
        const halvo::BitPicture expected = sheetOf(recipe);
        QCOMPARE(expected.width(), 1600);
        const halvo::BitPicture& shown = shownSheet();
        QVERIFY(shown == expected);
        QVERIFY(std::abs(halvo::blackPercent(shown) - value) < 0.5);
        QVERIFY(window().Image2->sheet() == &shown);
        // What the view paints at 100 % is the sheet, pixel for pixel.
        const QImage painted = window().Image2->grab(QRect(0, 0, 120, 90)).toImage();
        int black = 0;
        for (int y = 0; y < painted.height(); ++y) {
            for (int x = 0; x < painted.width(); ++x) {
                const bool dark = qGray(painted.pixel(x, y)) < 128;
                QCOMPARE(dark, expected.black(x, y));
                black += dark ? 1 : 0;
            }
        }
        QVERIFY(black > 0 && black < painted.width() * painted.height());
        halvo::Outcome<halvo::ScreenedSheet> sheet = halvo::app::screenedSheetOf(recipe);
        QTRY_COMPARE(panel().readout()->text(),
                     halvo::io::toneSheetLabel(*sheet.value().dotScreen(), expected));
        // The window speaks Japanese; the same report is English where no translator is installed.
        QVERIFY(panel().readout()->text().startsWith(
            QStringLiteral("網点: 実測 %1 %、").arg(halvo::io::oneDecimal(value))));
        QVERIFY(!panel().readout()->text().contains(QStringLiteral("measured")));
    }

    // A tone sheet prints whole at its size on paper: at 150 dpi on a 300 dpi printer each
    // sheet pixel is two device pixels a side, from the printable area's corner.
    void aShownSheetPrintsAtItsSizeOnPaper() {
        const halvo::BitPicture* shown = showA5At150Dpi();
        QVERIFY(shown != nullptr);
        const halvo::BitPicture& sheet = *shown;
        QCOMPARE(QSize(sheet.width(), sheet.height()), QSize(874, 1240));
        fixture_->imagePrinter->printer().setResolution(300);
        fixture_->dialogs->printAnswers = {true};
        window().ToolButton18->click();
        const QImage& page = fixture_->imagePrinter->page;
        int black = 0;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                const bool inside = x < 2 * sheet.width() && y < 2 * sheet.height();
                const bool expected = inside && sheet.black(x / 2, y / 2);
                if ((page.pixel(x, y) == qRgb(0, 0, 0)) != expected) {
                    QFAIL(qPrintable(QStringLiteral("page pixel (%1, %2)").arg(x).arg(y)));
                }
                black += expected ? 1 : 0;
            }
        }
        QVERIFY(black > 0);
    }

    // Ctrl+S of a tone sheet writes it as the export does: a PNG at one bit holding the sheet at
    // its own dpi, and a PDF of the sheet's size on paper whose dots are vectors.
    void savingAShownSheetKeepsItsDpiAndSize() {
        const halvo::BitPicture* shown = showA5At150Dpi();
        QVERIFY(shown != nullptr);
        const halvo::BitPicture sheet = *shown;
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("sheet.png"));
        const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
        fixture_->dialogs->saveAnswers = {png, pdf};
        QTest::keyClick(&window(), Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(&window(), Qt::Key_S, Qt::ControlModifier);
        const QImage written(png);
        QCOMPARE(written.depth(), 1);
        QCOMPARE(written.dotsPerMeterX(), static_cast<int>(std::lround(150 / 0.0254)));
        QCOMPARE(written.convertToFormat(QImage::Format_RGB32),
                 halvo::io::toQImage(halvo::pictureOf(sheet)));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // A5 at 150 dpi: 874 x 1240 px, 419.52 x 595.2 pt.
        QVERIFY2(bytes.contains("/MediaBox [0 0 419.520000 595.200000]"),
                 bytes.left(400).constData());
        QVERIFY(!bytes.contains("/Image"));
    }

    // The view takes the size of each sheet shown, one size after another, and Frame2's again
    // when no tone is shown.
    void theViewFollowsTheSizeOfEachSheet() {
        openPanel();
        for (const char* paper : {"a5", "b4", "a5"}) {
            control<QComboBox>("toneSheet")
                .setCurrentIndex(control<QComboBox>("toneSheet").findData(QLatin1String(paper)));
            static_cast<void>(shownSheet());
            const halvo::BitPicture* sheet = window().Image2->sheet();
            QVERIFY(sheet != nullptr && sheet == studio().sheet().bits());
            QCOMPARE(window().Image2->frameSize(), QSize(sheet->width(), sheet->height()));
            QCOMPARE(window().Image2->size(), window().Image2->zoomedSize());
        }
        window().Button3->click();
        QCOMPARE(window().Image2->size(), window().Image2->zoomedSize());
        QCOMPARE(window().Image2->frameSize(), QSize(1600, 1600));
    }

    void theRowsInSightAreDrawnAtOnceAndTheRestWhileIdle() {
        openPanel();
        control<QComboBox>("toneSheet")
            .setCurrentIndex(control<QComboBox>("toneSheet").findData(QStringLiteral("b4")));
        QTRY_VERIFY(studio().sheet().complete());
        spin("toneValueSpin").setValue(35);
        QVERIFY(!studio().sheet().complete());
        const halvo::BitPicture expected = sheetOf(panel().recipe());
        QCOMPARE(expected.width(), 6071);
        const QRect seen = window().Image2->visiblePictureRect();
        QVERIFY(!seen.isEmpty());
        QVERIFY(sameRows(*studio().sheet().bits(), expected, seen.top(), seen.bottom() + 1));
        QVERIFY(shownSheet() == expected);
        QCOMPARE(window().Image2->frameSize(), QSize(6071, 8598));
        QCOMPARE(window().Image2->pictureDpi(), 600.0);
        // At print size a sheet pixel is 1/600 inch on the screen, not the patterns' 1/96.
        QTest::keyClick(&window(), Qt::Key_8, Qt::ControlModifier);
        const QScreen& screen = *window().Image2->screen();
        QCOMPARE(window().Image2->zoom(),
                 screen.physicalDotsPerInch() * window().Image2->devicePixelRatioF() / 600.0);
    }

    void reducedViewsShowTheToneAsItsGrey() {
        openPanel();
        spin("toneValueSpin").setValue(40);
        QTest::keyClick(&window(), Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(&window(), Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(window().Image2->zoom(), 0.25);
        QCOMPARE(window().Image2->zoomedSize(), QSize(400, 400));
        const QImage painted = window().Image2->grab(QRect(0, 0, 100, 100)).toImage();
        double grey = 0;
        for (int y = 0; y < painted.height(); ++y) {
            for (int x = 0; x < painted.width(); ++x) {
                grey += qGray(painted.pixel(x, y));
            }
        }
        grey /= painted.width() * painted.height();
        QVERIFY2(std::abs(grey - 255 * 0.6) < 4, qPrintable(QString::number(grey)));
    }

    void aDragIsOneStepAndUndoAndRedoPutTonesBack() {
        window().Button3->click();
        const halvo::Picture dots = *window().frame2().pictureIfAny();
        openPanel();
        QSlider& value = control<QSlider>("toneValueSlider");
        for (int position = 210; position <= 300; position += 10) {
            value.setValue(position);
        }
        QCOMPARE(panel().recipe().tone.valuePercent, 30.0);
        spin("toneAngleSpin").setValue(10);
        spin("toneAngleSpin").setValue(20);
        // The panel opened, the drag and the angle.
        QCOMPARE(stack().count(), 4);
        const halvo::BitPicture thirtyAt20 = shownSheet();

        QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(spin("toneAngleSpin").value(), 45.0);
        QCOMPARE(spin("toneValueSpin").value(), 30.0);
        QVERIFY(shownSheet() == sheetOf(panel().recipe()));
        QVERIFY(std::abs(halvo::blackPercent(shownSheet()) - 30) < 0.5);
        QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(spin("toneValueSpin").value(), 20.0);
        QVERIFY(shownSheet() == sheetOf(panel().recipe()));
        QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(window().Image2->sheet() == nullptr);
        QVERIFY(*window().frame2().pictureIfAny() == dots);
        QCOMPARE(window().Image2->shownImage().convertToFormat(QImage::Format_RGB32),
                 halvo::io::toQImage(dots));

        QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(spin("toneAngleSpin").value(), 20.0);
        QVERIFY(shownSheet() == thirtyAt20);
        // After an undo, the same control starts a step of its own.
        QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);
        spin("toneAngleSpin").setValue(30);
        QCOMPARE(stack().count(), 4);
        QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(spin("toneAngleSpin").value(), 45.0);
    }

    // Each number moved right after another one is a step of its own, and undoing it puts back
    // that number alone.
    void eachNumberMovedAfterAnotherIsAStepOfItsOwn() {
        openPanel();
        control<QComboBox>("toneContent").setCurrentIndex(1);  // a gradation
        const int start = stack().count();
        const struct {
            const char* name;
            double first;
            double second;
        } moves[] = {{"toneRulingSpin", 50, 55}, {"toneValueSpin", 40, 45},
                     {"toneAngleSpin", 30, 35},  {"toneFromSpin", 20, 25},
                     {"toneToSpin", 70, 75},     {"toneDirectionSpin", 45, 50}};
        std::vector<double> before;
        for (const auto& move : moves) {
            before.push_back(spin(move.name).value());
            QVERIFY(before.back() != move.first);
            spin(move.name).setValue(move.first);
            spin(move.name).setValue(move.second);
            QCOMPARE(stack().count(), start + static_cast<int>(before.size()));
        }
        for (std::size_t n = std::size(moves); n-- > 0;) {
            QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(spin(moves[n].name).value(), before[n]);
            if (n > 0) {
                QCOMPARE(spin(moves[n - 1].name).value(), moves[n - 1].second);
            }
        }
    }

    // "Every dot alike" rounds one cell to whole pixels: at 60 lpi, 45 degrees and 600 dpi the
    // sheet repeats every (7, 7) and (7, -7) pixels, and the readout gives that cell's ruling.
    // The change is one step of the history.
    void theSnapControlDrawsEveryDotAlikeAndIsUndone() {
        openPanel();
        spin("toneValueSpin").setValue(30);
        const halvo::BitPicture exact = shownSheet();
        QComboBox& snap = control<QComboBox>("toneSnap");
        QCOMPARE(snap.currentData().toString(), QStringLiteral("exact"));
        snap.setCurrentIndex(snap.findData(QStringLiteral("identical")));
        QCOMPARE(panel().recipe().tone.snap, halvo::ToneSnap::Identical);
        QCOMPARE(stack().count(), 3);  // the panel opened, the value and the snap
        const halvo::BitPicture& alike = shownSheet();
        QVERIFY(alike == sheetOf(panel().recipe()));
        QVERIFY(!(alike == exact));
        for (int y = 7; y < 300; ++y) {
            for (int x = 0; x < 300; ++x) {
                QCOMPARE(alike.black(x, y), alike.black(x + 7, y - 7));
                QCOMPARE(alike.black(x, y), alike.black(x + 7, y + 7));
            }
        }
        QTRY_VERIFY(panel().readout()->text().contains(QStringLiteral("60.6 lpi")));
        QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(snap.currentData().toString(), QStringLiteral("exact"));
        QCOMPARE(panel().recipe().tone.snap, halvo::ToneSnap::Exact);
        QVERIFY(shownSheet() == exact);
        QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(snap.currentData().toString(), QStringLiteral("identical"));
        QVERIFY(shownSheet() == sheetOf(panel().recipe()));
    }

    void undoReachesTheWindowFromAFocusedNumberField() {
        openPanel();
        QDoubleSpinBox& angle = spin("toneAngleSpin");
        angle.setFocus();
        angle.setValue(30);
        QCOMPARE(stack().count(), 2);  // the panel opened and the angle
        angle.setValue(35);
        QTest::keyClick(&angle, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(stack().index(), 1);
        QCOMPARE(panel().recipe().tone.angleDegrees, halvo::kAngleSetting.start);
        QTest::keyClick(&angle, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(window().Image2->sheet() == nullptr);
        QTest::keyClick(&angle, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(&angle, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(angle.value(), 35.0);
        QVERIFY(window().Image2->sheet() != nullptr);
    }

    // A control that changes nothing of what the sheet shows is disabled: the tone value but
    // for a flat tone, the seamless tile but for a flat tone, the art's settings until there
    // is art.
    void controlsThatDoNothingForTheSheetAreDisabled() {
        openPanel();
        const std::array artControls{"toneDotGain",    "toneKeepSolid",  "toneArtFit",
                                     "toneArtOffsetX", "toneArtOffsetY", "toneArtScale",
                                     "toneBlackPoint", "toneWhitePoint", "toneGamma"};
        const auto artEnabled = [&] {
            int enabled = 0;
            for (const char* name : artControls) {
                enabled += control<QWidget>(name).isEnabled() ? 1 : 0;
            }
            return enabled;
        };
        QVERIFY(spin("toneValueSpin").isEnabled());
        QVERIFY(control<QCheckBox>("toneExportTile").isEnabled());
        QComboBox& content = control<QComboBox>("toneContent");
        content.setCurrentIndex(1);
        QVERIFY(!spin("toneValueSpin").isEnabled());
        QVERIFY(!control<QCheckBox>("toneExportTile").isEnabled());
        content.setCurrentIndex(2);
        QVERIFY(!spin("toneValueSpin").isEnabled());
        QCOMPARE(artEnabled(), 0);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("grey.png"));
        QImage grey(40, 30, QImage::Format_RGB32);
        grey.fill(qRgb(128, 128, 128));
        QVERIFY(grey.save(file));
        fixture_->dialogs->openAnswers = {file};
        control<QPushButton>("toneArt").click();
        QCOMPARE(artEnabled(), static_cast<int>(artControls.size()));
        content.setCurrentIndex(0);
        QVERIFY(spin("toneValueSpin").isEnabled());
        QVERIFY(control<QCheckBox>("toneExportTile").isEnabled());
    }

    // The black point stays below the white point: moved onto it, it pushes the white point
    // on; the white point moved onto the black point pushes it back.
    void theLevelsKeepTheBlackPointBelowTheWhite() {
        openPanel();
        spin("toneWhitePointSpin").setValue(200);
        spin("toneBlackPointSpin").setValue(230);
        QCOMPARE(panel().recipe().halftone.levels.blackPoint, 230.0);
        QCOMPARE(panel().recipe().halftone.levels.whitePoint, 231.0);
        QCOMPARE(spin("toneWhitePointSpin").value(), 231.0);
        spin("toneWhitePointSpin").setValue(100);
        QCOMPARE(panel().recipe().halftone.levels.blackPoint, 99.0);
        QCOMPARE(spin("toneBlackPointSpin").value(), 99.0);
        QCOMPARE(panel().recipe().halftone.levels.whitePoint, 100.0);
    }

    void artOpenedOrDroppedIsTurnedIntoDots() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("grey.png"));
        QImage grey(64, 48, QImage::Format_RGB32);
        grey.fill(qRgb(191, 191, 191));  // a quarter dark
        QVERIFY(grey.save(file));
        openPanel();
        // The picture stretched to the square sheet, so that its darkness covers it all.
        control<QComboBox>("toneContent").setCurrentIndex(2);
        control<QComboBox>("toneArtFit").setCurrentIndex(2);
        fixture_->dialogs->openAnswers = {file};
        control<QPushButton>("toneArt").click();
        QCOMPARE(panel().recipe().content, halvo::app::ToneContent::Halftone);
        QVERIFY2(std::abs(halvo::blackPercent(shownSheet()) - 25) < 1.5,
                 qPrintable(QString::number(halvo::blackPercent(shownSheet()))));

        // Dropped onto the window, a darker picture takes its place.
        grey.fill(qRgb(64, 64, 64));
        const QString darker = dir.filePath(QStringLiteral("darker.png"));
        QVERIFY(grey.save(darker));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(darker)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&window(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&window(), &drop);
        QCOMPARE(panel().recipe().artPath, darker);
        QVERIFY(std::abs(halvo::blackPercent(shownSheet()) - 74.9) < 1.5);
        QCOMPARE(stack().count(), 3);  // the panel opened and the two pictures
    }

    // Art is read at 16 bits as halvo-render's halftone reads it: a 16-bit grey ramp, whose
    // steps 8 bits would round together, gives the dots of the sheet made from that darkness.
    void sixteenBitArtGivesHalvoRendersDots() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("ramp16.png"));
        QImage ramp(300, 40, QImage::Format_Grayscale16);
        for (int y = 0; y < ramp.height(); ++y) {
            auto* line = reinterpret_cast<quint16*>(ramp.scanLine(y));
            for (int x = 0; x < ramp.width(); ++x) {
                line[x] = static_cast<quint16>(20000 + 37 * x + 3 * y);
            }
        }
        QVERIFY(ramp.save(file));
        openPanel();
        fixture_->dialogs->openAnswers = {file};
        control<QPushButton>("toneArt").click();
        const halvo::BitPicture shown = shownSheet();
        auto read = halvo::io::loadArtDarkness(file);
        QVERIFY(std::holds_alternative<halvo::ArtDarkness>(read));
        const halvo::ArtDarkness& art = std::get<halvo::ArtDarkness>(read);
        QVERIFY(std::ranges::any_of(art.darkness, [](std::uint16_t d) { return d % 257 != 0; }));
        halvo::app::ToneRecipe recipe = panel().recipe();
        QVERIFY(recipe.art->darkness == art.darkness);
        recipe.art = std::make_shared<const halvo::ArtDarkness>(art);
        halvo::Outcome<halvo::ScreenedSheet> sheet = halvo::app::screenedSheetOf(recipe);
        QVERIFY(sheet);
        const double black = halvo::blackPercent(shown);
        QVERIFY(black > 5 && black < 95);
        halvo::Outcome<halvo::BitPicture> drawn = sheet.value().render();
        QVERIFY(drawn);
        QVERIFY(drawn.value() == shown);
    }

    void theExportButtonWritesTheSheetShown() {
        QTemporaryDir dir;
        openPanel();
        spin("toneValueSpin").setValue(45);
        const halvo::Picture tone = halvo::pictureOf(shownSheet());
        const QString file = dir.filePath(QStringLiteral("tone.png"));
        fixture_->dialogs->saveAnswers = {file};
        control<QPushButton>("toneExport").click();
        QTRY_VERIFY(QFileInfo::exists(file));
        QTRY_COMPARE(QImage(file).convertToFormat(QImage::Format_RGB32), halvo::io::toQImage(tone));
    }

    // Printing, saving, Copy2 and both transfers take a shown tone at one bit a pixel: Frame2
    // is still black and white at one bit while the page is printed and after F1->F2, and
    // every result has the sheet's pixels.
    void handlersKeepAShownToneAtOneBit() {
        openPanel();
        control<QComboBox>("toneSheet")
            .setCurrentIndex(control<QComboBox>("toneSheet").findData(QStringLiteral("a5")));
        control<QSpinBox>("toneDpi").setValue(300);
        spin("toneValueSpin").setValue(30);
        const halvo::BitPicture sheet = shownSheet();
        QVERIFY(sheet.width() > 1600 && sheet.height() > 1600);
        const QImage sheetImage = halvo::io::toQImage(halvo::pictureOf(sheet));

        bool bilevelWhilePrinting = false;
        fixture_->imagePrinter->whenEnding = [&] {
            bilevelWhilePrinting = window().frame2().bitsIfBilevel() != nullptr;
        };
        fixture_->imagePrinter->printer().setResolution(300);
        fixture_->dialogs->printAnswers = {true};
        window().ToolButton18->click();
        QVERIFY(bilevelWhilePrinting);
        const QImage& page = fixture_->imagePrinter->page;
        for (int y = 0; y < 1600; y += 7) {
            for (int x = 0; x < 1600; x += 3) {
                const bool dark = qGray(page.pixel(x, y)) < 128;
                QCOMPARE(dark, sheet.black(x, y));
            }
        }

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("sheet.png"));
        fixture_->dialogs->saveAnswers = {file};
        window().FileSave1->trigger();
        const QImage saved(file);
        QCOMPARE(saved.depth(), 1);
        QVERIFY(saved.convertToFormat(QImage::Format_RGB32) == sheetImage);

        window().Button4->click();
        QVERIFY(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32) ==
                sheetImage);

        halvo::Frame frame1(halvo::kFrame1Side, halvo::kFrame1Side);
        halvo::Frame frame2(halvo::kFrame2Side, halvo::kFrame2Side);
        frame2.replacePicture(halvo::BitPicture(sheet));
        halvo::copyCorner(frame2, frame1, 5);
        window().Button5->click();
        QVERIFY(window().frame1().bitsIfBilevel() != nullptr);
        QVERIFY(*window().frame1().bitsIfBilevel() == *frame1.bitsIfBilevel());

        halvo::tileAcross(frame1, frame2, 4);
        window().Button1->click();
        QVERIFY(window().Image2->sheet() == nullptr);
        const halvo::BitPicture* tiled = window().frame2().bitsIfBilevel();
        QVERIFY(tiled != nullptr);
        QVERIFY(*tiled == *frame2.bitsIfBilevel());
        QVERIFY(!(*tiled == sheet));
    }

    // Print and Copy2 read a shown sheet where it is: Frame2 holds the sheet's own bits
    // while they run, and afterwards its own picture again under the same revision, so the
    // history sees no change and takes no step; the clipboard gets the sheet's own pixels.
    void handlersReadTheShownSheetWhereItIs() {
        window().Button3->click();
        const halvo::BitPicture own = *window().frame2().bitsIfBilevel();
        const std::uint64_t revision = window().frame2().revision();
        openPanel();
        spin("toneValueSpin").setValue(35);
        const halvo::BitPicture& sheet = shownSheet();
        const int steps = stack().count();

        const halvo::BitPicture* printed = nullptr;
        fixture_->imagePrinter->whenEnding = [&] { printed = window().frame2().bitsIfBilevel(); };
        fixture_->dialogs->printAnswers = {true};
        window().ToolButton18->click();
        QCOMPARE(printed, &sheet);
        window().Button4->click();
        QCOMPARE(QGuiApplication::clipboard()->image().constBits(), sheet.row(0).data());

        QCOMPARE(stack().count(), steps);
        QCOMPARE(window().frame2().revision(), revision);
        QVERIFY(*window().frame2().bitsIfBilevel() == own);
        QVERIFY(!(own == sheet));

        // The next tone is drawn apart from the pixels the clipboard holds, which stay.
        const QImage copied = halvo::io::toQImage(halvo::pictureOf(sheet));
        spin("toneValueSpin").setValue(65);
        const halvo::BitPicture& next = shownSheet();
        QCOMPARE(window().Image2->sheet(), &next);
        QVERIFY(next == sheetOf(panel().recipe()));
        QVERIFY(halvo::io::toQImage(halvo::pictureOf(next)) != copied);
        QVERIFY(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32) ==
                copied);
    }

    // Every pattern button redraws all of Frame2 while a tone is shown: the view drops the tone
    // and shows the pattern as its registry entry draws it with the scroll bars' start values.
    // The buttons are found by the registry's captions, so a new pattern's button is held to
    // it too.
    void everyPatternButtonReplacesAShownToneWithItsPattern() {
        openPanel();
        double value = 30;
        for (const halvo::PatternEntry& pattern : halvo::patternRegistry()) {
            const QString caption = QString::fromUtf8(pattern.caption);
            spin("toneValueSpin").setValue(value += 5);
            static_cast<void>(shownSheet());
            QVERIFY(window().Image2->sheet() != nullptr);
            QList<QPushButton*> buttons = window().findChildren<QPushButton*>();
            buttons.removeIf([&](const QPushButton* b) { return b->text() != caption; });
            QCOMPARE(buttons.size(), 1);
            buttons.front()->click();

            halvo::Frame drawn(halvo::kFrame2Side, halvo::kFrame2Side);
            halvo::RandomSource random([] { return halvo::app::testing::kTestSecond; });
            halvo::app::testing::NoDots dots;
            pattern.draw(halvo::PatternParameters{}, drawn, random, dots);
            const QImage expected = halvo::io::toQImage(halvo::pictureOf(*drawn.bitsIfBilevel()));
            QVERIFY2(window().Image2->sheet() == nullptr, qPrintable(caption));
            QVERIFY2(
                window().Image2->shownImage().convertToFormat(QImage::Format_RGB32) == expected,
                qPrintable(caption));
        }
    }

    // The readout follows what Frame2 shows: a pattern that replaces the tone clears it, and a
    // screen of few levels is told with its report.
    void theReadoutFollowsFrame2() {
        openPanel();
        spin("toneRulingSpin").setValue(150);
        QTRY_VERIFY(panel().readout()->text().contains(QStringLiteral("150.0 lpi")));
        QVERIFY2(panel().readout()->text().endsWith(QStringLiteral(
                     "\n注意: 600 dpi で 150 lpi では網点の一辺が 4.0 画素と 6 画素に満たないため、"
                     "表せる階調が少なくなります")),
                 qPrintable(panel().readout()->text()));
        spin("toneRulingSpin").setValue(60);
        QTRY_VERIFY(panel().readout()->text().contains(QStringLiteral("60.0 lpi")));
        QVERIFY(!panel().readout()->text().contains(QStringLiteral("注意")));
        window().Button3->click();
        QCOMPARE(panel().readout()->text(), QStringLiteral("Frame2 に網点はありません。"));
    }

    void handlersSeeTheToneAsFrame2sPicture() {
        openPanel();
        spin("toneValueSpin").setValue(50);
        const halvo::Picture tone = halvo::pictureOf(shownSheet());
        window().Button4->click();
        QVERIFY(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32) ==
                halvo::io::toQImage(tone));
        QVERIFY(!window().frame2().hasPicture());
        QVERIFY(window().Image2->sheet() != nullptr);
        const int steps = stack().count();
        window().Button5->click();
        QCOMPARE(stack().count(), steps + 1);
        const halvo::Picture& frame1 = *window().frame1().pictureIfAny();
        QVERIFY(std::count(frame1.pixels().begin(), frame1.pixels().end(), halvo::kBlack) > 0);
        QVERIFY(window().Image2->sheet() != nullptr);
        window().Button1->click();
        QVERIFY(window().Image2->sheet() == nullptr);
        QVERIFY(window().frame2().hasPicture());
        spin("toneValueSpin").setValue(60);
        window().Button3->click();
        QVERIFY(window().Image2->sheet() == nullptr);
        QCOMPARE(window().Label13->text(), QStringLiteral("41"));
    }
};

HALVO_APP_TEST_MAIN(WindowToneTest)
#include "window_tone_test.moc"
