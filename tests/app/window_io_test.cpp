// Pictures in and out of the window: loading into Frame1, the clipboard, printing, saving,
// and the event loop's report of errors that escape a handler.

#include <sys/stat.h>
#include <QClipboard>
#include <QDir>

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <stdexcept>
#include <variant>

#include "halvo/io/frame_export.h"
#include "halvo/io/image_io.h"
#include "halvo/patterns/generators.h"
#include "halvo/patterns/shape_log.h"
#include "halvo/patterns/transfers.h"
#include "scripted_services.h"
#include "test_files.h"
#include "test_main.h"
#include "window/halvo_application.h"
#include "window/save_kinds.h"

using halvo::app::testing::contents;
using halvo::app::testing::ImagePrintTarget;
using halvo::app::testing::WindowFixture;
using halvo::app::testing::writeFile;

namespace {

// What the scripted dialogs log for one showing of the open dialog, so the number of these entries
// tells how often it came up.
const QString kOpen = QStringLiteral("open bmpのみ|*.bmp");
const QString kPrintFailed = QStringLiteral("message 画像がありません！");

// A w x h picture whose every pixel differs from its neighbours, as a 24-bit image.
QImage gradient(int w, int h) {
    // Red and green count the column and row modulo 256, and blue tells the 256-pixel blocks
    // apart: (300, 260) gets red 44, green 4 and blue (1 + 4) * 40 = 200. At 640 x 480 blue
    // reaches 240 at most. A block number above 6 would pass 255 and wrap, so keep test pictures
    // within that.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256 + 4 * (y / 256)) * 40));
        }
    }
    return image;
}

// The loader's own text for a file it refuses, so that most tests do not repeat the wording. The
// path must be one that fails to load: std::get throws when a picture came back.
QString loadMessage(const QString& path) {
    const auto loaded = halvo::io::loadPicture(path);
    return std::get<halvo::io::LoadError>(loaded).message;
}

// An object whose every event handler fails.
class FailingObject final : public QObject {
  public:
    // Throws before any handling is done, so the exception goes straight to whoever delivers the
    // event.
    bool event(QEvent* /*event*/) override { throw std::runtime_error("handler failed"); }
};

}  // namespace

class WindowIoTest : public QObject {
    Q_OBJECT

  private:
    // Holds the window with its scripted dialogs and printer. Some tests put a new fixture here to
    // print through Qt; answers given to the old one are lost with it, so they have to be set
    // after the exchange.
    std::unique_ptr<WindowFixture> fixture_;
    std::unique_ptr<QTemporaryDir> dirOwner_;
    QDir dir_;

    // Looks the window up in the fixture on each call. Don't keep the reference across an exchange
    // of fixture_, since the old window is destroyed with its fixture.
    TSDIAppForm& window() { return *fixture_->window; }
    QStringList& log() { return fixture_->dialogs->log; }
    QString path(const char* name) const { return dir_.filePath(QLatin1String(name)); }
    QStringList entries() const { return dir_.entryList(QDir::NoDotAndDotDot | QDir::AllEntries); }

    // The index of the save dialog's filter whose description begins with `start`.
    static qsizetype filterIndex(const QString& start) {
        // The first five characters are the "save " of the log entry; what follows is the list of
        // filters parted by semicolons. Finding the index in the dialog's own list keeps the rows
        // below right when filters are added or moved.
        const QStringList filters =
            halvo::app::testing::saveDialogEntry().mid(5).split(QLatin1Char(';'));
        for (qsizetype i = 0; i < filters.size(); ++i) {
            if (filters.at(i).startsWith(start)) {
                return i;
            }
        }
        // qFatal ends the program, so a misspelt description in a row cannot go on with some other
        // filter.
        qFatal("no save filter %s", qPrintable(start));
    }

    void reportErrorsThroughTheWindow() {
        // The cast holds because the main function of this program makes a HalvoApplication. The
        // lambda asks window() at each report, so it follows an exchange of the fixture, but there
        // has to be a fixture when it is called.
        static_cast<halvo::app::HalvoApplication*>(qApp)->setErrorReport(
            [this](const QString& text) { window().ReportError(text); });
    }

  private slots:
    void init() {
        dirOwner_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dirOwner_->isValid());
        dir_ = QDir(dirOwner_->path());
        // Each test function and data row starts with a new window, so no picture or scroll bar
        // setting carries over.
        fixture_ = std::make_unique<WindowFixture>();
        reportErrorsThroughTheWindow();
    }
    void cleanup() {
        // The report is taken away before the window it writes to is destroyed; the other way
        // round, an error during the teardown would reach for a window that is gone.
        static_cast<halvo::app::HalvoApplication*>(qApp)->setErrorReport({});
        fixture_.reset();
        dirOwner_.reset();
    }

    void loadingReplacesFrame1ByTheWholeFile() {
        // Larger than the 200 x 200 display in both directions, so that the picture kept in Frame1
        // and the part shown of it differ.
        const QImage file = gradient(640, 480);
        QVERIFY(file.save(path("big.bmp")));
        fixture_->dialogs->openAnswers = {path("big.bmp")};
        window().FileOpen1->trigger();

        QCOMPARE(log(), QStringList({kOpen}));
        const halvo::Picture* picture = window().frame1().pictureIfAny();
        QVERIFY(picture != nullptr);
        // The frame keeps all 640 x 480 pixels, though the display further down shows only a
        // corner.
        QVERIFY(*picture == halvo::io::fromQImage(file));
        QCOMPARE(window().Image3->size(), QSize(200, 200));
        window().show();
        // Brought to the format of the test picture first, because QImage's comparison looks at
        // the format as well as the pixels.
        const QImage shown =
            window().Image3->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The display shows the top left corner pixel for pixel; a picture scaled to fit would
        // fail here.
        QVERIFY(shown == file.copy(0, 0, 200, 200));
    }

    void aSmallPictureLeavesTheBackgroundAroundIt() {
        const QImage file = gradient(50, 40);
        QVERIFY(file.save(path("small.bmp")));
        fixture_->dialogs->openAnswers = {path("small.bmp")};
        window().FileOpen1->trigger();
        window().show();
        const QImage shown =
            window().Image3->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(shown.copy(0, 0, 50, 40) == file);
        const QRgb background = window().palette().color(QPalette::Window).rgb();
        // (50, 0) is the first pixel right of the 50 x 40 picture and (0, 40) the first below it,
        // so a picture drawn one pixel too large would be noticed; (199, 199) is the far corner of
        // the display.
        QCOMPARE(shown.pixel(50, 0), background);
        QCOMPARE(shown.pixel(0, 40), background);
        QCOMPARE(shown.pixel(199, 199), background);
    }

    void openPassesFollowTheUsersAnswers_data() {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QList<bool>>("retries");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("loads");
        // The word "missing" holds the place of the loader's message, which contains the temporary
        // folder's path and so is not known when the rows are made.
        const QString box = QStringLiteral("retry OPenError!: missing");
        QTest::newRow("cancel") << QStringList{""} << QList<bool>{} << QStringList{kOpen} << false;
        QTest::newRow("missing, cancel the box")
            << QStringList{"missing.bmp"} << QList<bool>{false} << QStringList{kOpen, box} << false;
        QTest::newRow("missing, retry, cancel the dialog")
            << QStringList{"missing.bmp", ""} << QList<bool>{true} << QStringList{kOpen, box, kOpen}
            << false;
        // Each yes to the box brings the open dialog back, and the final no ends it: three dialogs
        // and three boxes, with nothing loaded.
        QTest::newRow("missing three times")
            << QStringList{"missing.bmp", "missing.bmp", "missing.bmp"}
            << QList<bool>{true, true, false} << QStringList{kOpen, box, kOpen, box, kOpen, box}
            << false;
        QTest::newRow("missing, retry, a good file")
            << QStringList{"missing.bmp", "good.bmp"} << QList<bool>{true}
            << QStringList{kOpen, box, kOpen} << true;
    }
    void openPassesFollowTheUsersAnswers() {
        QFETCH(QStringList, chosen);
        QFETCH(QList<bool>, retries);
        QFETCH(QStringList, expected);
        QFETCH(bool, loads);
        QVERIFY(gradient(30, 20).save(path("good.bmp")));
        // An empty name in a row becomes an empty answer, which is the user cancelling the dialog;
        // the others become paths in the test's folder.
        for (const QString& name : chosen) {
            fixture_->dialogs->openAnswers.push_back(name.isEmpty() ? QString()
                                                                    : dir_.filePath(name));
        }
        fixture_->dialogs->retryAnswers.assign(retries.begin(), retries.end());
        window().FileOpen1->trigger();

        // Puts the real message into the box entries. The open entries do not contain the word, so
        // they stay as they are.
        expected.replaceInStrings(QStringLiteral("missing"), loadMessage(path("missing.bmp")));
        QCOMPARE(log(), expected);
        QCOMPARE(window().frame1().hasPicture(), loads);
    }

    void aFileThatIsNoPictureIsReportedAndLeavesFrame1() {
        QVERIFY(gradient(30, 20).save(path("good.bmp")));
        // This file can be opened but holds no picture, so it leads to a plain message, without
        // the retry box that a file which cannot be opened gets.
        writeFile(path("junk.bmp"), "not a bitmap at all");
        fixture_->dialogs->openAnswers = {path("good.bmp"), path("junk.bmp")};
        window().show();
        QTest::mouseClick(window().ToolButton1, Qt::LeftButton);
        // A copy, not a reference, because the second click could replace or change the picture
        // inside the frame.
        const halvo::Picture before = *window().frame1().pictureIfAny();
        QTest::mouseClick(window().ToolButton1, Qt::LeftButton);

        QCOMPARE(log(), QStringList({kOpen, kOpen,
                                     QStringLiteral("message ") + loadMessage(path("junk.bmp"))}));
        QVERIFY(*window().frame1().pictureIfAny() == before);
        // The button must not stay pressed after the failed load, and the click on Button3 then
        // shows that the window still works.
        QVERIFY(!window().ToolButton1->isDown());
        QTest::mouseClick(window().Button3, Qt::LeftButton);
        QCOMPARE(window().Label13->text(), QStringLiteral("41"));
    }

    void aFileThatCannotBeOpenedIsToldInJapanese() {
        fixture_->dialogs->openAnswers = {path("missing.bmp")};
        fixture_->dialogs->retryAnswers = {false};
        window().FileOpen1->trigger();
        // Spells the whole text out, where the other tests ask the loader for it. A change of the
        // Japanese wording is therefore noticed here.
        QCOMPARE(log(), QStringList({kOpen, QStringLiteral("retry OPenError!: 「%1」を開けません: "
                                                           "そのようなファイルはありません。")
                                                .arg(path("missing.bmp"))}));
    }

    // A FIFO without a writer would block an ordinary open for ever and freeze the window; it is
    // refused before it is read, as a file that cannot be opened, with the retry box.
    void aFifoIsRefusedWithoutWaiting() {
        // The path goes to a system call, so it has to be in the bytes Qt uses for file names.
        // mkfifo returns 0 on success.
        QCOMPARE(::mkfifo(QFile::encodeName(path("pipe.bmp")).constData(), 0600), 0);
        fixture_->dialogs->openAnswers = {path("pipe.bmp")};
        fixture_->dialogs->retryAnswers = {false};
        window().FileOpen1->trigger();

        QCOMPARE(log(), QStringList({kOpen, QStringLiteral("retry OPenError!: ") +
                                                loadMessage(path("pipe.bmp"))}));
        // The text has to name the FIFO, which shows that the kind of file was the reason. Had the
        // window tried an ordinary open, the test would hang at the click above instead of
        // failing.
        QVERIFY(loadMessage(path("pipe.bmp")).contains(QLatin1String("FIFO")));
        QVERIFY(!window().frame1().hasPicture());
    }

    void theErrorBoundaryReportsAndGoesOn() {
        QStringList reports;
        // Takes the place of the report set in init(). It refers to a local list, so it must not
        // be called after this function; cleanup() removes it.
        static_cast<halvo::app::HalvoApplication*>(qApp)->setErrorReport(
            [&reports](const QString& text) { reports << text; });
        FailingObject failing;
        QEvent event(QEvent::User);
        // The exception is caught on the way out of the handler and the event counts as not
        // handled, hence false. The second send shows that the boundary still works after it has
        // caught one error.
        QVERIFY(!QCoreApplication::sendEvent(&failing, &event));
        QVERIFY(!QCoreApplication::sendEvent(&failing, &event));
        QCOMPARE(reports, QStringList({"handler failed", "handler failed"}));
    }

    void copyPutsTheWholePictureOnTheClipboard() {
        const QImage file = gradient(640, 480);
        QVERIFY(file.save(path("big.bmp")));
        fixture_->dialogs->openAnswers = {path("big.bmp")};
        window().FileOpen1->trigger();
        window().Button8->click();
        // Button8 copies the whole 640 x 480 picture of Frame1, not the 200 x 200 part on display.
        // The clipboard may hold it in another format, so it is converted before the comparison.
        QVERIFY(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32) ==
                file);

        // Gives Frame2 a picture of its own, so that Button4 has something other than the loaded
        // file to copy. The picture has to exist by then, as the pointer is used without a check.
        window().Button6->click();
        window().Button4->click();
        QVERIFY(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32) ==
                halvo::io::toQImage(*window().frame2().pictureIfAny()));
        QCOMPARE(log(), QStringList({kOpen}));
    }

    void copyingANeverDrawnFramePutsItsWhitePicture_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("side");
        // The expected side is that of the frame itself: a Frame1 never drawn on is 200 pixels
        // square, and Frame2 is 1600.
        QTest::newRow("Copy1") << "Button8" << 200;
        QTest::newRow("Copy2") << "Button4" << 1600;
    }
    void copyingANeverDrawnFramePutsItsWhitePicture() {
        QFETCH(QString, button);
        QFETCH(int, side);
        // Clears away an image that an earlier test may have left, which could otherwise pass for
        // this copy.
        QGuiApplication::clipboard()->setText(QStringLiteral("old"));
        window().findChild<QPushButton*>(button)->click();
        const QImage pasted = QGuiApplication::clipboard()->image();
        QCOMPARE(pasted.size(), QSize(side, side));
        QImage white(side, side, QImage::Format_RGB32);
        white.fill(Qt::white);
        QVERIFY(pasted.convertToFormat(QImage::Format_RGB32) == white);
        // Copying must not give the frame a picture as a side effect; both still count as never
        // drawn.
        QVERIFY(!window().frame1().hasPicture());
        QVERIFY(!window().frame2().hasPicture());
        QCOMPARE(log(), QStringList());
    }

    void printingPutsFrame2TwiceItsSizeAt72_data() {
        QTest::addColumn<bool>("drawFirst");
        QTest::newRow("after Simple") << true;
        // Printing a Frame2 that was never drawn on still makes a page. The check below reads the
        // frame's picture without a test for null, so after printing there has to be one.
        QTest::newRow("before any pattern") << false;
    }
    void printingPutsFrame2TwiceItsSizeAt72() {
        QFETCH(bool, drawFirst);
        if (drawFirst) {
            window().ScrollBar3->setValue(7);
            window().Button3->click();
        }
        fixture_->dialogs->printAnswers = {true};
        window().ToolButton18->click();

        QCOMPARE(log(), QStringList({"print"}));
        // The test never shows the window itself, so it is the printing that brought it up.
        QVERIFY(window().isVisible());
        const ImagePrintTarget& printer = *fixture_->imagePrinter;
        QCOMPARE(printer.documentsBegun, 1);
        const halvo::Picture& frame2 = *window().frame2().pictureIfAny();
        for (int y = 0; y < ImagePrintTarget::kPageSide; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(printer.page.constScanLine(y));
            for (int x = 0; x < ImagePrintTarget::kPageSide; ++x) {
                // Frame2 is 1600 pixels wide and doubled to 3200, so it covers 72 to 3271 in both
                // directions. Integer division maps two page pixels to one of the frame: 72 and 73
                // give 0, and 3270 and 3271 give 1599.
                const bool inside = x >= 72 && x < 3272 && y >= 72 && y < 3272;
                const QRgb expected =
                    inside ? 0xFF000000U | frame2.pixel((x - 72) / 2, (y - 72) / 2) : 0xFFFFFFFFU;
                // A plain comparison with one failure at the first wrong pixel; a QCOMPARE for
                // each of the millions of pixels would be slow.
                if (line[x] != expected) {
                    QFAIL(qPrintable(QStringLiteral("page pixel (%1, %2)").arg(x).arg(y)));
                }
            }
        }
        QCOMPARE(window().StatusBar->currentMessage(), QString());
    }

    void cancellingThePrintDialogPrintsNothing() {
        fixture_->dialogs->printAnswers = {false};
        window().ToolButton18->click();
        QCOMPARE(log(), QStringList({"print"}));
        QCOMPARE(fixture_->imagePrinter->documentsBegun, 0);
        // In contrast to a print that goes ahead, cancelling leaves the hidden window hidden.
        QVERIFY(!window().isVisible());
    }

    void aPrintFailureEndsTheDocumentAndTells() {
        fixture_->imagePrinter->failToBegin = true;
        fixture_->dialogs->printAnswers = {true};
        window().ToolButton18->click();
        QCOMPARE(log(), QStringList({"print", kPrintFailed}));
        // The document is ended once even though it could not be begun, so the print target has to
        // accept an end without a successful begin.
        QCOMPARE(fixture_->imagePrinter->endCalls, 1);
        QVERIFY(window().isVisible());
    }

    void qtPrinterWritesAPdfOrFailsWithTheMessage_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("writable") << "print.pdf" << QStringList{"print"};
        QTest::newRow("no such folder") << "none/print.pdf" << QStringList{"print", kPrintFailed};
    }
    void qtPrinterWritesAPdfOrFailsWithTheMessage() {
        QFETCH(QString, file);
        QFETCH(QStringList, expected);
        // The printer is set up first because the target is then moved into the new fixture, and
        // this pointer is empty from there on.
        auto target = std::make_unique<halvo::app::QtPrintTarget>();
        target->printer().setOutputFormat(QPrinter::PdfFormat);
        target->printer().setOutputFileName(dir_.filePath(file));
        fixture_ = std::make_unique<WindowFixture>(std::move(target));
        fixture_->dialogs->printAnswers = {true};
        window().Button2->click();
        window().ToolButton18->click();
        QCOMPARE(log(), expected);
        // contents() is empty when there is no file, so the row without a folder gives false on
        // the left. On the right, a log of one entry is the row in which printing works.
        QCOMPARE(contents(dir_.filePath(file)).startsWith("%PDF-"), expected.size() == 1);
    }

    void aPrintedPageHoldsFrame2DoubledInBlackAndWhite() {
        const QString pdftocairo = QStandardPaths::findExecutable(QStringLiteral("pdftocairo"));
        if (pdftocairo.isEmpty()) {
            QSKIP("pdftocairo is not installed");
        }
        auto target = std::make_unique<halvo::app::QtPrintTarget>();
        QPrinter& printer = target->printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path("page.pdf"));
        // A PDF page is measured in points (1/72 inch). At 1152 dpi a device pixel is 1/16 point,
        // a scale that binary fractions hold exactly, and the 10-point margins are 160 pixels:
        // rendered back at 1152 dpi, every device pixel is one rendered pixel.
        printer.setResolution(1152);
        // Read back and not taken as 1152, because the printer decides which resolution it
        // accepts. This and the corner below are fetched before the target is moved into the
        // fixture.
        const int dpi = printer.resolution();
        const QPoint printable = printer.pageLayout().paintRectPixels(dpi).topLeft();
        fixture_ = std::make_unique<WindowFixture>(std::move(target));
        fixture_->dialogs->printAnswers = {true};
        // Two settings away from those of a fresh window, so the printed page has to come from
        // this drawing.
        window().ScrollBar3->setValue(9);
        window().ScrollBar5->setValue(3);
        window().Button3->click();
        window().ToolButton18->click();
        QCOMPARE(log(), QStringList({"print"}));
        const QByteArray pdf = contents(path("page.pdf"));
        // The frame goes into the file at one bit per component and not as a JPEG, whose losses
        // would blur black and white.
        QVERIFY(pdf.contains("/BitsPerComponent 1"));
        QVERIFY(!pdf.contains("/DCTDecode"));

        // The page rendered back at the printer's own resolution, so one device pixel is one
        // rendered pixel, from the printable area's corner to a little beyond the printout.
        // pdftocairo without antialiasing renders a bitmap exactly (pdftoppm smooths its edges).
        constexpr int kSide = 3300;
        // The cut begins at the corner of the printable area, so the coordinates are those of the
        // scripted printer's page and the same 72 to 3271 apply. The side of 3300 leaves 28 pixels
        // beyond the printout, which have to be white. With -singlefile the result is page.png,
        // without a page number.
        QProcess render;
        render.start(pdftocairo,
                     {"-r", QString::number(dpi), "-x", QString::number(printable.x()), "-y",
                      QString::number(printable.y()), "-W", QString::number(kSide), "-H",
                      QString::number(kSide), "-gray", "-antialias", "none", "-png", "-singlefile",
                      path("page.pdf"), path("page")});
        QVERIFY(render.waitForFinished(120000));
        QCOMPARE(render.exitCode(), 0);
        const QImage page = QImage(path("page.png")).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(page.size(), QSize(kSide, kSide));
        const halvo::Picture& frame2 = *window().frame2().pictureIfAny();
        // Guards against an empty success: if Frame2 were all white, a page with nothing on it
        // would match it pixel for pixel.
        bool sawBlack = false;
        for (int y = 0; y < kSide; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
            for (int x = 0; x < kSide; ++x) {
                const bool inside = x >= 72 && x < 3272 && y >= 72 && y < 3272;
                const QRgb expected =
                    inside ? 0xFF000000U | frame2.pixel((x - 72) / 2, (y - 72) / 2) : 0xFFFFFFFFU;
                sawBlack = sawBlack || line[x] == 0xFF000000U;
                if (line[x] != expected) {
                    QFAIL(qPrintable(QStringLiteral("page pixel (%1, %2) is %3")
                                         .arg(x)
                                         .arg(y)
                                         .arg(line[x], 8, 16)));
                }
            }
        }
        QVERIFY(sawBlack);
    }

    void aColourFrame2IsPrintedLosslessToo() {
        QVERIFY(gradient(200, 200).save(path("colour.bmp")));
        auto target = std::make_unique<halvo::app::QtPrintTarget>();
        target->printer().setOutputFormat(QPrinter::PdfFormat);
        target->printer().setOutputFileName(path("colour.pdf"));
        fixture_ = std::make_unique<WindowFixture>(std::move(target));
        fixture_->dialogs->openAnswers = {path("colour.bmp")};
        fixture_->dialogs->printAnswers = {true};
        window().FileOpen1->trigger();
        // Brings the loaded colour picture over into Frame2, which is the frame that is printed.
        window().Button1->click();
        window().ToolButton18->click();
        QCOMPARE(log(), QStringList({kOpen, "print"}));
        const QByteArray pdf = contents(path("colour.pdf"));
        // Colour needs eight bits per component, and the lossless Flate filter has to be used for
        // it; a DCTDecode entry would mean JPEG.
        QVERIFY(pdf.contains("/BitsPerComponent 8"));
        QVERIFY(pdf.contains("/FlateDecode"));
        QVERIFY(!pdf.contains("/DCTDecode"));
    }

    // Qt's own save dialog names the selected filter by its description alone.
    void theSelectedFilterIsFoundByItsTextOrDescription() {
        const QList<halvo::app::FileFilter> filters = halvo::app::saveFilters();
        // The three cases are a bare description, a description with its pattern in brackets, and
        // a text that fits no filter, which falls back to the first one, PNG.
        QCOMPARE(halvo::app::chosenFilter(filters, QStringLiteral("TIFF 画像")), 2);
        QCOMPARE(halvo::app::chosenFilter(filters, QStringLiteral("SVG 図形 (*.svg)")), 3);
        QCOMPARE(halvo::app::chosenFilter(filters, QStringLiteral("GIF")), 0);
    }

    void saveWritesFrame2InTheKindOfTheName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("format");
        // The texts go through fromUtf8 because one of the filters is named in Japanese; a Latin-1
        // conversion would garble it and filterIndex() would end the program.
        const auto row = [](const char* what, const char* name, const char* filter,
                            const char* written, const char* format) {
            QTest::newRow(what) << QString::fromUtf8(name) << QString::fromUtf8(filter)
                                << QString::fromUtf8(written) << QByteArray(format);
        };
        row("png", "out.png", "PNG", "out.png", "png");
        row("bmp in any case", "out.BMP", "PNG", "out.BMP", "bmp");
        // An extension typed by the user decides the kind, whatever filter is selected; the filter
        // counts only when the name has none.
        row("the name's kind over the filter's", "out.svg", "BMP", "out.svg", "svg");
        row("no extension, BMP chosen", "out", "BMP", "out.bmp", "bmp");
        row("no extension, PNG chosen", "out", "PNG", "out.png", "png");
        row("no extension, SVG chosen", "out", "SVG", "out.svg", "svg");
        row("no extension, PDF chosen", "out", "PDF", "out.pdf", "pdf");
        row("no extension, TIFF chosen", "out", "TIFF", "out.tif", "tiff");
        row("no extension, all files", "out", "すべて", "out.png", "png");
        // The dot belongs to the folder, so the name itself has no extension and gets one from the
        // filter. Looking for the last dot in the whole path would take "b/out" for an extension.
        row("a folder with a dot", "a.b/out", "BMP", "a.b/out.bmp", "bmp");
    }
    void saveWritesFrame2InTheKindOfTheName() {
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QFETCH(QString, written);
        QFETCH(QByteArray, format);
        QVERIFY(dir_.mkdir(QStringLiteral("a.b")));
        window().Button9->click();
        fixture_->dialogs->saveAnswers = {dir_.filePath(name)};
        fixture_->dialogs->saveFilterAnswers = {filterIndex(filter)};
        window().FileSave1->trigger();

        QCOMPARE(log(), QStringList({halvo::app::testing::saveDialogEntry()}));
        // The folder a.b is made for each row, so it is the only entry when the file lies inside
        // it; otherwise the file makes two.
        QCOMPARE(entries().size(), written.contains('/') ? 1 : 2);
        const QByteArray bytes = contents(dir_.filePath(written));
        if (format == "svg" || format == "pdf") {
            // For the vector kinds only the start of the file is looked at here; their contents
            // are checked in the next test.
            QVERIFY(bytes.startsWith(format == "svg" ? "<?xml" : "%PDF-"));
            return;
        }
        const halvo::Picture& frame2 = *window().frame2().pictureIfAny();
        if (format == "tiff") {
            // Black and white, so written as the G4 file halvo-render writes.
            const auto expected =
                halvo::io::encodeFrame(frame2, nullptr, halvo::io::FileKind::Tiff);
            // Encoded without a shape log, as TIFF holds pixels only. The check comes before
            // std::get, so a failed encoding is a test failure and not an exception.
            QVERIFY(std::holds_alternative<QByteArray>(expected));
            QCOMPARE(bytes, std::get<QByteArray>(expected));
            return;
        }
        QImageReader reader(dir_.filePath(written));
        // The reader has to find the format in the file, so a PNG saved under the name of a BMP
        // would be caught.
        QCOMPARE(reader.format(), format);
        const QImage image = reader.read();
        QCOMPARE(image.depth(), 1);  // a black-and-white frame is written at one bit a pixel
        QVERIFY(halvo::io::fromQImage(image) == frame2);
    }

    void vectorSavesHoldTheShapesOfTheLastClick_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        // The kind travels as an int, which Qt Test can store without a declaration for the enum;
        // it is cast back where it is used.
        QTest::newRow("svg") << "out.svg" << static_cast<int>(halvo::io::FileKind::Svg);
        QTest::newRow("pdf") << "out.PDF" << static_cast<int>(halvo::io::FileKind::Pdf);
    }
    void vectorSavesHoldTheShapesOfTheLastClick() {
        QFETCH(QString, name);
        QFETCH(int, kind);
        // The same 7 is given as p.random below. Together with the fixed second behind the random
        // source, this makes the drawing repeatable outside the window.
        window().ScrollBar5->setValue(7);
        window().Button9->click();
        fixture_->dialogs->saveAnswers = {dir_.filePath(name)};
        window().FileSave1->trigger();
        QCOMPARE(log(), QStringList({halvo::app::testing::saveDialogEntry()}));

        // Draws the pattern a second time without the window: the canvas passes each shape to the
        // frame and notes it in the log, so both describe the same drawing.
        halvo::Frame frame2(halvo::kFrame2Side, halvo::kFrame2Side);
        halvo::ShapeLog shapes(halvo::kFrame2Side, halvo::kFrame2Side);
        halvo::LoggingCanvas canvas(frame2, shapes);
        halvo::RandomSource random([] { return halvo::app::testing::kTestSecond; });
        halvo::app::testing::NoDots dots;
        halvo::PatternParameters p;
        p.random = 7;
        halvo::drawSquare(p, canvas, random, dots);
        // The name has no extension, as saveFrame is told the kind directly.
        const QString expected = dir_.filePath(QStringLiteral("expected"));
        // saveFrame returns an error, if there is one, so an empty result means that the file was
        // written.
        QVERIFY(!halvo::io::saveFrame(frame2.picture(), &shapes, expected,
                                      static_cast<halvo::io::FileKind>(kind)));
        // With few shapes or none in the log, the files could agree while holding no drawing worth
        // comparing.
        QVERIFY(shapes.size() > 3000);
        // The PDF is compared by its length alone; only the SVG has to agree byte for byte.
        QCOMPARE(contents(dir_.filePath(name)).size(), contents(expected).size());
        if (kind == static_cast<int>(halvo::io::FileKind::Svg)) {
            QCOMPARE(contents(dir_.filePath(name)), contents(expected));
        }
    }

    void aVectorSaveAfterATransferEmbedsFrame2sPicture() {
        // Button3 draws shapes, and Button1 then fills Frame2 by a transfer. The shapes noted
        // before no longer describe the frame, so the file has to hold its picture and not the
        // ellipses of the earlier click.
        window().Button3->click();
        window().Button1->click();
        fixture_->dialogs->saveAnswers = {path("tiles.svg")};
        window().FileSave1->trigger();
        const QByteArray svg = contents(path("tiles.svg"));
        QVERIFY(svg.contains("<image"));
        QVERIFY(!svg.contains("<ellipse"));
    }

    void cancellingTheSaveDialogWritesNothing() {
        // An empty answer is a cancelled dialog. No message may follow, so the log holds the
        // dialog alone.
        fixture_->dialogs->saveAnswers = {QString()};
        window().FileSave1->trigger();
        QCOMPARE(log(), QStringList({halvo::app::testing::saveDialogEntry()}));
        QCOMPARE(entries(), QStringList());
    }

    // The reasons are the window's own texts, in Japanese like the rest of the window.
    void aFailedSaveTellsWhyAndKeepsTheOldFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // A file with this name already exists, so the row also shows that a refused kind leaves
        // the old bytes in place.
        QTest::newRow("a kind Halvo does not write")
            << "old.xyz"
            << "「%1」には書き込めません: Halvo が書けるのは PNG、BMP、TIFF、SVG、PDF "
               "のファイルです。";
        QTest::newRow("a folder of that name")
            << "folder.png"
            << "「%1」に書き込めません: 通常のファイルではなくフォルダーです。";
        QTest::newRow("no such folder")
            << "none/out.png"
            << "「%1」に書き込めません: そのようなファイルやフォルダーはありません。";
    }
    void aFailedSaveTellsWhyAndKeepsTheOldFile() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        // The old file and the folder are made for each row, whether it uses them or not, so that
        // one list of entries serves them all at the end.
        writeFile(path("old.xyz"), "old");
        QVERIFY(dir_.mkdir(QStringLiteral("folder.png")));
        fixture_->dialogs->saveAnswers = {dir_.filePath(name)};
        window().FileSave1->trigger();

        QCOMPARE(log(),
                 QStringList({halvo::app::testing::saveDialogEntry(),
                              QStringLiteral("message ") + message.arg(dir_.filePath(name))}));
        QCOMPARE(contents(path("old.xyz")), QByteArray("old"));
        // Nothing was added or removed: there is no partly written file, and the missing folder
        // "none" was not created. The list is in the order of the names.
        QCOMPARE(entries(), QStringList({"folder.png", "old.xyz"}));
    }
};

// Makes the main function of this second test program; the application it creates is the one the
// casts of qApp above rely on.
HALVO_APP_TEST_MAIN(WindowIoTest)
#include "window_io_test.moc"
