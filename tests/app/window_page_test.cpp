// Toning a page in the window: line art opened as the page, areas filled by clicks of the fill
// tool with the panel's tone and close gap, fills changed, deleted and undone, and the page
// saved as a recipe that halvo-render draws to the very pixels the window exports.

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <cmath>
#include <cstdint>
#include <memory>
#include <variant>

#include "halvo/io/line_art.h"
#include "halvo/patterns/bit_picture.h"
#include "history/frame_history.h"
#include "scripted_services.h"
#include "test_files.h"
#include "test_main.h"
#include "tone/tone_panel.h"
#include "tone/tone_studio.h"
#include "tone/toned_page.h"
#include "view/frame_view.h"
#include "window/SDIMain.h"

using halvo::app::FrameHistory;
using halvo::app::TonePanel;
using halvo::app::ToneStudio;
using halvo::app::testing::WindowFixture;

namespace {

constexpr int kPageWidth = 120;
constexpr int kPageHeight = 80;
constexpr int kDivider = 60;  // the line between the two areas
constexpr int kGapTop = 36;   // a break of 3 px in it, closed by a close gap of 4
constexpr int kGapRows = 3;
constexpr double kInchesPerMetre = 1 / 0.0254;

// The one-bit picture in the file at path; empty when it cannot be read.
halvo::BitPicture bitsOf(const QString& path) {
    auto loaded = halvo::io::loadLineArt(path);
    auto* art = std::get_if<halvo::io::LineArt>(&loaded);
    return art != nullptr ? std::move(art->bits) : halvo::BitPicture();
}

// The pixels in which two pictures of one size differ; -1 for pictures of two sizes.
std::int64_t differingPixels(const halvo::BitPicture& a, const halvo::BitPicture& b) {
    if (a.width() != b.width() || a.height() != b.height() || a.empty()) {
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

// The black pixels of a picture in columns [left, right), the border's rows left out.
int blackIn(const halvo::BitPicture& picture, int left, int right) {
    int black = 0;
    for (int y = 1; y < picture.height() - 1; ++y) {
        for (int x = left; x < right; ++x) {
            black += picture.black(x, y) ? 1 : 0;
        }
    }
    return black;
}

}  // namespace

class WindowPageTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir dir_;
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
    QString path(const QString& name) const { return dir_.filePath(name); }
    // The page Frame2's view shows.
    const halvo::BitPicture& shownPage() {
        const halvo::BitPicture* shown = window().Image2->sheet();
        if (shown == nullptr) {
            qFatal("no page shown");
        }
        return *shown;
    }

    // A frame round the page and a line down it at kDivider with a break of kGapRows rows:
    // two areas with a close gap of 4, one with none. At 600 dpi.
    QString linesFile() {
        QImage lines(kPageWidth, kPageHeight, QImage::Format_Grayscale8);
        lines.fill(Qt::white);
        for (int y = 0; y < kPageHeight; ++y) {
            for (int x = 0; x < kPageWidth; ++x) {
                const bool frame = x == 0 || y == 0 || x == kPageWidth - 1 || y == kPageHeight - 1;
                const bool divider = x == kDivider && (y < kGapTop || y >= kGapTop + kGapRows);
                if (frame || divider) {
                    lines.setPixel(x, y, qRgb(0, 0, 0));
                }
            }
        }
        lines.setDotsPerMeterX(static_cast<int>(std::lround(600 * kInchesPerMetre)));
        lines.setDotsPerMeterY(static_cast<int>(std::lround(600 * kInchesPerMetre)));
        const QString file = path(QStringLiteral("page.png"));
        [&] { QVERIFY(lines.save(file)); }();
        return file;
    }

    // Opens the lines as the page with the close gap, through the panel's button.
    void openPage(int closeGap) {
        control<QSpinBox>("toneCloseGap").setValue(closeGap);
        fixture_->dialogs->openAnswers = {linesFile()};
        control<QPushButton>("tonePageOpen").click();
    }

    // A click of the fill tool on the page's pixel, through the view at its zoom.
    void clickPixel(int x, int y) {
        halvo::app::FrameView& view = *window().Image2;
        const double scale = view.zoom() / view.devicePixelRatioF();
        QTest::mouseClick(&view, Qt::LeftButton, {},
                          QPoint(static_cast<int>(std::floor((x + 0.5) * scale)),
                                 static_cast<int>(std::floor((y + 0.5) * scale))));
    }

    // The page halvo-render draws from a recipe of fills written here.
    halvo::BitPicture rendered(const QByteArray& fills, int closeGap) {
        const QString recipe = path(QStringLiteral("reference.json"));
        halvo::app::testing::writeFile(
            recipe, QByteArray(R"({"lines": "page.png", "close_gap": )") +
                        QByteArray::number(closeGap) + R"(, "fills": [)" + fills + "]}");
        return render(recipe);
    }
    halvo::BitPicture render(const QString& recipe) {
        const QString out = path(QStringLiteral("rendered.png"));
        QFile::remove(out);
        QProcess process;
        process.start(QStringLiteral(HALVO_RENDER_PATH), {"--recipe", recipe, "--frame2", out});
        [&] {
            QVERIFY(process.waitForFinished(60000));
            QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        }();
        return bitsOf(out);
    }

  private slots:
    void init() {
        QVERIFY(dir_.isValid());
        fixture_ = std::make_unique<WindowFixture>();
        window().show();
        window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window()));
        QTest::keyClick(&window(), Qt::Key_T, Qt::ControlModifier);
        control<QDoubleSpinBox>("toneRulingSpin").setValue(100);
        control<QDoubleSpinBox>("toneValueSpin").setValue(40);
    }
    void cleanup() { fixture_.reset(); }

    // The page opens at its own size and dpi, lines only; a click with the fill tool fills the
    // area under it with the panel's tone as halvo-render draws the same fill, while the area
    // beyond the closed break stays white.
    void aClickFillsTheAreaAsHalvoRenderDrawsIt() {
        openPage(4);
        QCOMPARE(shownPage().width(), kPageWidth);
        QCOMPARE(window().Image2->pictureDpi(), 600.0);
        QCOMPARE(blackIn(shownPage(), 1, kDivider), 0);
        QTest::keyClick(&window(), Qt::Key_F);
        QVERIFY(studio().FillTool->isChecked());
        const int steps = stack().count();
        clickPixel(20, 30);
        const halvo::BitPicture reference =
            rendered(R"({"at": [20, 30], "value": 40, "lpi": 100})", 4);
        // A comparison that can fail: the toned area holds both black and white, and the
        // other area stays white.
        QVERIFY(blackIn(reference, 1, kDivider) > 100);
        QVERIFY(blackIn(reference, 1, kDivider) < (kDivider - 1) * (kPageHeight - 2) - 100);
        QCOMPARE(blackIn(reference, kDivider + 1, kPageWidth - 1), 0);
        QCOMPARE(differingPixels(shownPage(), reference), 0);
        QCOMPARE(stack().count(), steps + 1);
        // A click on a line fills nothing.
        clickPixel(kDivider, 10);
        QCOMPARE(stack().count(), steps + 1);
    }

    // A drag of the fill tool fills the rectangle it spans, across areas, less the lines.
    void aDragFillsTheRectangleAsHalvoRenderDrawsIt() {
        openPage(4);
        studio().FillTool->trigger();
        halvo::app::FrameView& view = *window().Image2;
        const double scale = view.zoom() / view.devicePixelRatioF();
        const auto at = [scale](int x, int y) {
            return QPoint(static_cast<int>(std::floor((x + 0.5) * scale)),
                          static_cast<int>(std::floor((y + 0.5) * scale)));
        };
        QTest::mousePress(&view, Qt::LeftButton, {}, at(40, 10));
        QTest::mouseMove(&view, at(100, 60));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, at(100, 60));
        QCOMPARE(control<QListWidget>("tonePageFills").count(), 1);
        const halvo::BitPicture reference =
            rendered(R"({"rect": [40, 10, 61, 51], "value": 40, "lpi": 100})", 4);
        QVERIFY(blackIn(reference, 1, kDivider) > 100);
        QVERIFY(blackIn(reference, kDivider + 1, kPageWidth - 1) > 100);
        QCOMPARE(differingPixels(shownPage(), reference), 0);
    }

    // The scrape brush (E) paints the tones white along its stroke, as wide as the panel's
    // width in millimetres, and never a line; it is one step, and the saved page, its stroke
    // in a mask beside the recipe, is drawn by halvo-render as the window shows it.
    void theScrapeBrushWhitensTonesButNotLines() {
        openPage(4);
        control<QDoubleSpinBox>("toneValueSpin").setValue(70);
        studio().FillTool->trigger();
        clickPixel(20, 30);
        clickPixel(90, 30);
        const halvo::BitPicture toned = shownPage();
        QTest::keyClick(&window(), Qt::Key_E);
        QVERIFY(studio().ScrapeTool->isChecked());
        QVERIFY(!studio().FillTool->isChecked());
        // 1 mm at 600 dpi: 23.6 pixels wide, from (30, 40) to (90, 40), over the divider.
        control<QDoubleSpinBox>("toneScrapeWidth").setValue(1);
        halvo::app::FrameView& view = *window().Image2;
        const double scale = view.zoom() / view.devicePixelRatioF();
        const auto at = [scale](int x, int y) {
            return QPoint(static_cast<int>(std::floor((x + 0.5) * scale)),
                          static_cast<int>(std::floor((y + 0.5) * scale)));
        };
        const int steps = stack().count();
        QTest::mousePress(&view, Qt::LeftButton, {}, at(30, 40));
        QTest::mouseMove(&view, at(60, 40));
        QTest::mouseMove(&view, at(90, 40));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, at(90, 40));
        QCOMPARE(stack().count(), steps + 1);
        const halvo::BitPicture scraped = shownPage();
        const halvo::BitPicture lines = bitsOf(path(QStringLiteral("page.png")));
        int whitened = 0;
        for (int y = 0; y < kPageHeight; ++y) {
            for (int x = 0; x < kPageWidth; ++x) {
                const bool under = x >= 30 && x <= 90 && std::abs(y - 40) <= 10;
                const bool outside = x < 16 || x > 104 || std::abs(y - 40) > 13;
                if (lines.black(x, y)) {
                    QVERIFY(scraped.black(x, y));
                } else if (under) {
                    QVERIFY2(!scraped.black(x, y),
                             qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                    whitened += toned.black(x, y) ? 1 : 0;
                } else if (outside) {
                    QCOMPARE(scraped.black(x, y), toned.black(x, y));
                }
            }
        }
        QVERIFY(whitened > 200);

        const QString recipe = path(QStringLiteral("scraped.json"));
        fixture_->dialogs->saveAnswers = {path(QStringLiteral("scraped"))};
        control<QPushButton>("toneRecipeSave").click();
        QVERIFY(QFileInfo::exists(path(QStringLiteral("scraped-scrape-3.png"))));
        QCOMPARE(differingPixels(render(recipe), scraped), 0);

        QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(differingPixels(shownPage(), toned), 0);
    }

    // A fill selected in the list takes the panel's tone live; a change and a deletion are a
    // step each, and undo puts the page back as it was.
    void aFillIsChangedAndDeletedAndUndone() {
        openPage(4);
        studio().FillTool->trigger();
        clickPixel(20, 30);
        control<QDoubleSpinBox>("toneValueSpin").setValue(70);
        clickPixel(90, 30);
        auto& list = control<QListWidget>("tonePageFills");
        QCOMPARE(list.count(), 2);
        const halvo::BitPicture twoFills = shownPage();
        QCOMPARE(differingPixels(twoFills, rendered(R"({"at": [20, 30], "value": 40, "lpi": 100},
                                                       {"at": [90, 30], "value": 70, "lpi": 100})",
                                                    4)),
                 0);

        list.setCurrentRow(0);
        QCOMPARE(control<QDoubleSpinBox>("toneValueSpin").value(), 40.0);
        control<QDoubleSpinBox>("toneValueSpin").setValue(20);
        QCOMPARE(differingPixels(shownPage(), rendered(R"({"at": [20, 30], "value": 20, "lpi": 100},
                                                          {"at": [90, 30], "value": 70, "lpi": 100})",
                                                       4)),
                 0);
        const int steps = stack().count();
        control<QPushButton>("toneFillDelete").click();
        QCOMPARE(stack().count(), steps + 1);
        QCOMPARE(list.count(), 1);
        QCOMPARE(blackIn(shownPage(), 1, kDivider), 0);
        QVERIFY(blackIn(shownPage(), kDivider + 1, kPageWidth - 1) > 100);

        QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(list.count(), 2);
        QVERIFY(blackIn(shownPage(), 1, kDivider) > 100);
        QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(differingPixels(shownPage(), twoFills), 0);
    }

    // Moving a fill up draws it before the ones after it: the page is the recipe's of the new
    // order, one step.
    void aFillMovedUpIsDrawnBeforeTheNext() {
        openPage(4);
        studio().FillTool->trigger();
        clickPixel(20, 30);
        control<QDoubleSpinBox>("toneValueSpin").setValue(70);
        studio().fillRect(QRect(QPoint(10, 10), QPoint(100, 60)));
        auto& list = control<QListWidget>("tonePageFills");
        list.setCurrentRow(1);
        const int steps = stack().count();
        control<QPushButton>("toneFillUp").click();
        QCOMPARE(stack().count(), steps + 1);
        QCOMPARE(list.currentRow(), 0);
        const halvo::BitPicture reference =
            rendered(R"({"rect": [10, 10, 91, 51], "value": 70, "lpi": 100},
                        {"at": [20, 30], "value": 40, "lpi": 100})",
                     4);
        QVERIFY(blackIn(reference, kDivider + 1, kPageWidth - 1) > 100);
        QCOMPARE(differingPixels(shownPage(), reference), 0);
    }

    // The close gap's control relabels the page: with no gap closed, the break joins the two
    // sides into one area.
    void theCloseGapDecidesWhatAClickFills() {
        openPage(0);
        studio().FillTool->trigger();
        clickPixel(20, 30);
        QVERIFY(blackIn(shownPage(), kDivider + 1, kPageWidth - 1) > 100);
        control<QSpinBox>("toneCloseGap").setValue(4);
        QCOMPARE(blackIn(shownPage(), kDivider + 1, kPageWidth - 1), 0);
        QCOMPARE(differingPixels(shownPage(),
                                 rendered(R"({"at": [20, 30], "value": 40, "lpi": 100})", 4)),
                 0);
    }

    // The page saved as a recipe is drawn by halvo-render to the pixels the window exports,
    // and opened in a fresh window it is the page again, one step of the history.
    void aSavedPageIsDrawnByHalvoRenderAsTheWindowExportsIt() {
        openPage(4);
        control<QComboBox>("toneContent").setCurrentIndex(1);
        control<QDoubleSpinBox>("toneFromSpin").setValue(10);
        control<QDoubleSpinBox>("toneToSpin").setValue(90);
        studio().FillTool->trigger();
        clickPixel(20, 30);
        control<QComboBox>("toneContent").setCurrentIndex(0);
        clickPixel(90, 30);
        const QString recipe = path(QStringLiteral("page-recipe.json"));
        fixture_->dialogs->saveAnswers = {path(QStringLiteral("page-recipe"))};
        control<QPushButton>("toneRecipeSave").click();
        QVERIFY(QFileInfo::exists(recipe));
        QVERIFY(halvo::app::testing::contents(recipe).contains("\"lines\": \"page.png\""));
        const QString exported = path(QStringLiteral("exported.png"));
        fixture_->dialogs->saveAnswers = {exported};
        control<QPushButton>("toneExport").click();
        QTRY_VERIFY(QFileInfo::exists(exported));
        const halvo::BitPicture windowPage = bitsOf(exported);
        QVERIFY(blackIn(windowPage, 1, kDivider) > 100);
        QCOMPARE(differingPixels(render(recipe), windowPage), 0);

        fixture_ = std::make_unique<WindowFixture>();
        window().show();
        fixture_->dialogs->openAnswers = {recipe};
        control<QPushButton>("toneRecipeOpen").click();
        QCOMPARE(control<QListWidget>("tonePageFills").count(), 2);
        QCOMPARE(stack().count(), 1);
        QCOMPARE(differingPixels(shownPage(), windowPage), 0);
    }
};

HALVO_APP_TEST_MAIN(WindowPageTest)
#include "window_page_test.moc"
