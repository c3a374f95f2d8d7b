// The tone export: a sheet drawn in strips off the user-interface thread, written whole or not
// at all, with its progress dialog and Cancel.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <variant>
#include <vector>

#include "halvo/io/sheet_files.h"
#include "halvo/patterns/bilevel_conversion.h"
#include "halvo/patterns/screen.h"
#include "halvo/patterns/screened_sheet.h"
#include "scripted_services.h"
#include "test_files.h"
#include "test_main.h"
#include "tone/tone_export.h"

using halvo::BitPicture;
using halvo::app::ExportOutcome;
using halvo::app::ExportTarget;
using halvo::app::StripSource;
using halvo::app::ToneExportJob;
using halvo::app::testing::contents;
using halvo::app::testing::writeFile;
using halvo::io::FileKind;

namespace {

// A sheet that is no tone but tells every row and column apart, in both colours.
bool inkAt(std::int64_t x, std::int64_t y) {
    // Four of the eleven remainders are ink, about 36 %. A step right adds 7 and a step down adds
    // 3, so (0, 0) is ink, (1, 0) gives 7 and is white, and (0, 1) gives 3 and is ink. Rows 8
    // apart differ by 24 % 11 = 2, so a strip of 8 rows put in its neighbour's place shows.
    return (x * 7 + y * 3) % 11 < 4;
}

// Here y counts from the strip's own first row and top is that row's place in the sheet: with top
// 48, row 4 of the strip takes the ink of sheet row 52. Both colours are set, so what the strip
// held before does not matter.
void drawInk(BitPicture& picture, std::int64_t top) {
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        for (std::int32_t x = 0; x < picture.width(); ++x) {
            picture.setBlack(x, y, inkAt(x, top + y));
        }
    }
}

// The reference for the strip-wise jobs: the same ink drawn in one go, as a single strip that
// starts at row 0.
BitPicture wholeSheet(std::int32_t width, std::int32_t height) {
    BitPicture sheet = BitPicture::blank(width, height).value();
    drawInk(sheet, 0);
    return sheet;
}

// The strips a drawer was asked for, as (top, height), from the worker thread.
struct StripLog {
    // Guards strips, since add() runs on the worker while the test's own thread may read. The
    // first test compares strips directly, without tops(), and does so only once the job has
    // finished.
    std::mutex mutex;
    std::vector<std::pair<std::int64_t, std::int32_t>> strips;

    void add(std::int64_t top, std::int32_t height) {
        const std::lock_guard lock(mutex);
        strips.emplace_back(top, height);
    }
    // Gives back a copy made under the lock, so the caller can compare it while the worker goes on
    // adding.
    std::vector<std::int64_t> tops() {
        const std::lock_guard lock(mutex);
        std::vector<std::int64_t> result;
        for (const auto& strip : strips) {
            result.push_back(strip.first);
        }
        return result;
    }
};

// The bytes an export has to match, encoded from a sheet held whole in memory. std::get throws
// when encodeSheet gave no bytes, so a failed encoding cannot pass as an empty file.
QByteArray expectedFile(const BitPicture& sheet, FileKind kind, std::int32_t dpi) {
    halvo::io::ExportOptions how;
    how.dpi = dpi;
    return std::get<QByteArray>(halvo::io::encodeSheet(sheet, kind, how));
}

// A 300 x 250 sheet of a 60 lpi tone at 600 dpi, 45 degrees, whose tile is 198 x 198; at 15
// degrees the tile would be too large to make.
std::shared_ptr<const halvo::ScreenedSheet> toneSheet(double angle = 45,
                                                      halvo::SheetContent content = {}) {
    // A 60 lpi screen at 600 dpi with a tone value of 30. The halvo-render comparison further down
    // spells the same numbers out as arguments, along with the 300 x 250 size, so a change here
    // has to be made there too.
    auto screen = halvo::ToneScreen::make({60, 600, angle, 30, halvo::SpotShape::Round});
    auto sheet =
        halvo::ScreenedSheet::make(std::move(screen).value(), 300, 250, std::move(content));
    return std::make_shared<const halvo::ScreenedSheet>(std::move(sheet).value());
}

// The log entry of the save dialog, with its filters in order. The tests choose a filter by its
// place in this list: 0 is PNG, 1 TIFF, 2 PDF and 3 SVG.
const QString kToneSaveDialog =
    QStringLiteral("save PNG 画像|*.png;TIFF 画像|*.tif *.tiff;PDF 文書|*.pdf;SVG 図形|*.svg");

// Runs the event loop until the job reports its end, for ten seconds at most. The spy sees only
// signals emitted after it is made, so call this straight after start(); a signal that came
// earlier would be missed and the wait would end in false.
bool finishes(ToneExportJob& job) {
    QSignalSpy finished(&job, &ToneExportJob::finished);
    return finished.wait(10000);
}

}  // namespace

// Lets FileKind be the type of a test data column, for addColumn, the rows and QFETCH. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(FileKind)

class ToneExportTest : public QObject {
    Q_OBJECT

  private:
    // Owns the folder on disk, which is removed with its contents when this is reset; dir_ only
    // names the same place.
    std::unique_ptr<QTemporaryDir> dirOwner_;
    QDir dir_;

    QString path(const char* name) const { return dir_.filePath(QLatin1String(name)); }
    // Lists one level, sorted by name and without hidden files. Comparing the whole list shows a
    // stray file left beside the target as well as a missing one.
    QStringList entries() const { return dir_.entryList(QDir::NoDotAndDotDot | QDir::AllEntries); }

    // The panel's export of sheet (or its tile) to `name` with the filter chosen, run to its end.
    void exportThroughThePanel(halvo::app::testing::ScriptedDialogs& dialogs,
                               std::shared_ptr<const halvo::ScreenedSheet> sheet, bool tile,
                               const char* name, qsizetype filter) {
        // The window is handed over as the export's parent and lives on this function's stack, so
        // the job has to be gone before the function returns; the last line waits for that.
        QWidget window;
        dialogs.saveAnswers = {path(name)};
        dialogs.saveFilterAnswers = {filter};
        QPointer<ToneExportJob> job =
            halvo::app::exportSheet(&window, dialogs, std::move(sheet), tile);
        // A failed check in here returns from this helper only, not from the test that called it.
        // That is why the callers ask currentTestFailed() before they go on.
        QVERIFY(!job.isNull());
        // The job is deleted after its end, which turns the QPointer null. The macro keeps the
        // event loop running while it waits, and without that the end of the job could not be
        // handled.
        QTRY_VERIFY(job.isNull());
    }

  private slots:
    // Runs before each test function and again before each data row, so that no row sees the files
    // of another.
    void init() {
        dirOwner_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dirOwner_->isValid());
        dir_ = QDir(dirOwner_->path());
    }
    void cleanup() { dirOwner_.reset(); }

    void aJobWritesTheSheetItDrawsStripByStrip_data() {
        QTest::addColumn<FileKind>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("png") << FileKind::Png << "sheet.png";
        QTest::newRow("tiff") << FileKind::Tiff << "sheet.tif";
        QTest::newRow("pdf") << FileKind::Pdf << "sheet.pdf";
        QTest::newRow("svg") << FileKind::Svg << "sheet.svg";
    }
    void aJobWritesTheSheetItDrawsStripByStrip() {
        QFETCH(FileKind, kind);
        QFETCH(QString, name);
        auto log = std::make_shared<StripLog>();
        // Neither side is a multiple of 8: 53 rows in strips of 8 make six full strips and one of
        // 5, hence the 7 expected below, and a row of 70 pixels ends 6 pixels past a multiple of
        // 8.
        StripSource source;
        source.width = 70;
        source.height = 53;
        source.stripRows = 8;
        // The lambda holds its own share of the log, so the log lives as long as any copy of the
        // drawer. It is called on the worker thread and must not touch widgets.
        source.draw = [log](BitPicture& strip, std::int64_t top) {
            log->add(top, strip.height());
            drawInk(strip, top);
        };
        ToneExportJob job(source, ExportTarget{dir_.filePath(name), kind, 300});
        QCOMPARE(job.stripCount(), 7);
        // Attached before start(), so that no step of the progress can be missed.
        QSignalSpy progressed(&job, &ToneExportJob::progressed);
        job.start();
        QVERIFY(job.isRunning());
        QVERIFY(finishes(job));

        QVERIFY(!job.isRunning());
        QCOMPARE(job.outcome().end, ExportOutcome::End::Written);
        QCOMPARE(job.outcome().failure, QString());
        // Each strip is asked for once, from the top down, and the last is cut to the rows that
        // remain: 48 + 5 = 53.
        const std::vector<std::pair<std::int64_t, std::int32_t>> strips{
            {0, 8}, {8, 8}, {16, 8}, {24, 8}, {32, 8}, {40, 8}, {48, 5}};
        QVERIFY(log->strips == strips);
        // How many progress signals arrive is left open; there has to be at least one, and the
        // last has to give the full count of 7.
        QVERIFY(!progressed.isEmpty());
        QCOMPARE(progressed.last().at(0).toInt(), 7);
        const BitPicture sheet = wholeSheet(70, 53);
        // Checks the reference itself: with about 36 % ink it is neither blank nor solid, so that
        // equal files mean something.
        QVERIFY(halvo::blackPercent(sheet) > 20 && halvo::blackPercent(sheet) < 50);
        QCOMPARE(contents(dir_.filePath(name)), expectedFile(sheet, kind, 300));
        QCOMPARE(entries(), QStringList({name}));
        if (kind == FileKind::Png) {
            // The comparison above uses Halvo's encoder on both sides. Reading the PNG back
            // through Qt checks the pixels by another way, so an error in the encoder itself would
            // show.
            const QImage read(dir_.filePath(name));
            QCOMPARE(read.size(), QSize(70, 53));
            for (int y = 0; y < 53; ++y) {
                for (int x = 0; x < 70; ++x) {
                    QCOMPARE(read.pixel(x, y) == qRgb(0, 0, 0), inkAt(x, y));
                }
            }
        }
    }

    void aCancelledJobWritesNothingAndKeepsTheOldFile() {
        writeFile(path("sheet.png"), "old");
        auto log = std::make_shared<StripLog>();
        // The drawer needs the job, but the job is built from the source that holds the drawer.
        // The pointer is therefore captured by reference and filled in once the job exists, which
        // has to happen before start().
        ToneExportJob* cancelling = nullptr;
        StripSource source;
        source.width = 40;
        source.height = 40;
        source.stripRows = 8;
        source.draw = [log, &cancelling](BitPicture& strip, std::int64_t top) {
            log->add(top, strip.height());
            drawInk(strip, top);
            // Cancels from inside the third of five strips, on the thread that draws. That strip
            // is still drawn to its end, but those at 24 and 32 are never asked for.
            if (top == 16) {
                cancelling->cancel();
            }
        };
        ToneExportJob job(source, ExportTarget{path("sheet.png"), FileKind::Png, 96});
        cancelling = &job;
        job.start();
        QVERIFY(finishes(job));

        QCOMPARE(job.outcome().end, ExportOutcome::End::Cancelled);
        QVERIFY(log->tops() == std::vector<std::int64_t>({0, 8, 16}));
        // The old file keeps its bytes, and no partly written file stays beside it.
        QCOMPARE(contents(path("sheet.png")), QByteArray("old"));
        QCOMPARE(entries(), QStringList({"sheet.png"}));
    }

    // The window goes on while strips are drawn: a timer on the user-interface thread keeps
    // firing, the progress dialog comes up once the job has run for half a second, and its
    // Cancel ends the job without a file or a message.
    void theWindowRunsOnAndTheProgressDialogCancels() {
        QWidget window;
        window.resize(300, 200);
        window.show();
        halvo::app::testing::ScriptedDialogs dialogs;
        // Atomic because the worker counts up while the test's thread reads.
        auto stripsDrawn = std::make_shared<std::atomic<int>>(0);
        // 256 rows in strips of 4 make 64 strips, and at 40 ms each the job takes at least 2.56 s.
        // That leaves time for the dialog to come up and for the click on Cancel; a much faster
        // drawer would end before either.
        StripSource source;
        source.width = 64;
        source.height = 64 * 4;
        source.stripRows = 4;
        source.draw = [stripsDrawn](BitPicture& strip, std::int64_t top) {
            drawInk(strip, top);
            QThread::msleep(40);
            ++*stripsDrawn;
        };
        QPointer<ToneExportJob> job =
            new ToneExportJob(source, ExportTarget{path("sheet.png"), FileKind::Png, 96}, &window);
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(10);
        halvo::app::runWithProgress(&window, dialogs, job);
        auto* progress = window.findChild<QProgressDialog*>();
        QVERIFY(progress != nullptr);
        // The dialog exists from the start but stays hidden, so that a short export does not make
        // it flash up.
        QVERIFY(!progress->isVisible());
        QCOMPARE(progress->maximum(), 64);

        QTRY_VERIFY_WITH_TIMEOUT(progress->isVisible(), 5000);
        QVERIFY(!job.isNull() && job->isRunning());
        // A 10 ms timer could fire some fifty times in half a second. Asking for more than 5
        // leaves room for a slow machine, while a blocked event loop would give none.
        QVERIFY(ticks > 5);
        QTRY_VERIFY(progress->value() > 0);
        auto* cancel = progress->findChild<QPushButton*>();
        QVERIFY(cancel != nullptr);
        QCOMPARE(cancel->text(), QStringLiteral("キャンセル"));
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_VERIFY(job.isNull());
        // Fewer than the 64 strips shows that Cancel stopped the drawing, and not that the job had
        // come to its own end.
        QVERIFY(*stripsDrawn < 64);
        QCOMPARE(entries(), QStringList());
        QCOMPARE(dialogs.log, QStringList());
        QTRY_VERIFY(window.findChild<QProgressDialog*>() == nullptr);
    }

    void aFailedWriteIsToldInJapanese() {
        // An ordinary file takes the place of a folder in the target's path, so the write has to
        // fail whoever runs the test; taking away permissions would not stop an administrator.
        writeFile(path("plain"), "a file, not a folder");
        QWidget window;
        halvo::app::testing::ScriptedDialogs dialogs;
        StripSource source;
        source.width = 16;
        source.height = 16;
        source.draw = drawInk;
        const QString target = path("plain") + QStringLiteral("/sheet.tif");
        QPointer<ToneExportJob> job =
            new ToneExportJob(source, ExportTarget{target, FileKind::Tiff, 600}, &window);
        halvo::app::runWithProgress(&window, dialogs, job);
        QTRY_VERIFY(job.isNull());

        QCOMPARE(dialogs.log,
                 QStringList({QStringLiteral("message 「%1」に書き込めません: "
                                             "パスの途中にフォルダーでないものがあります。")
                                  .arg(target)}));
        QCOMPARE(entries(), QStringList({"plain"}));
    }

    // The panel's export: a name without an extension takes the chosen filter's, the file
    // carries the screen's dpi, and a tile is one period of the screen.
    void theSheetOrItsTileIsExportedAsChosen_data() {
        QTest::addColumn<bool>("tile");
        QTest::addColumn<qsizetype>("filter");
        QTest::addColumn<QString>("written");
        QTest::newRow("the sheet as TIFF") << false << qsizetype{1} << "tone.tif";
        QTest::newRow("its tile as PNG") << true << qsizetype{0} << "tone.png";
    }
    void theSheetOrItsTileIsExportedAsChosen() {
        QFETCH(bool, tile);
        QFETCH(qsizetype, filter);
        QFETCH(QString, written);
        halvo::app::testing::ScriptedDialogs dialogs;
        const auto sheet = toneSheet();
        exportThroughThePanel(dialogs, sheet, tile, "tone", filter);
        // The helper's failure is already recorded; going on would only add misleading failures
        // about files that were never written.
        if (QTest::currentTestFailed()) {
            return;
        }

        QCOMPARE(dialogs.log, QStringList({kToneSaveDialog}));
        QCOMPARE(entries(), QStringList({written}));
        // A cell is 600 / 60 = 10 pixels wide. At 45 degrees the pattern repeats along the rows
        // every 14.142 pixels, and 14 repeats come to 197.99, so a tile of 198 closes almost
        // exactly.
        const halvo::TileSize size = halvo::flatTile(sheet->screen()).value();
        QCOMPARE(size, (halvo::TileSize{198, 198}));
        const BitPicture expected =
            tile ? halvo::renderFlat(sheet->screen(), size.width, size.height).value()
                 : sheet->render().value();
        // The tone value is 30, so the ink has to lie around 30 %; a blank or solid rendering
        // would make the comparison below worthless.
        QVERIFY(halvo::blackPercent(expected) > 20 && halvo::blackPercent(expected) < 40);
        const FileKind kind = tile ? FileKind::Png : FileKind::Tiff;
        QCOMPARE(contents(dir_.filePath(written)), expectedFile(expected, kind, 600));
    }

    void anExportRefusedAtOnceIsToldAndStartsNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QString>("message");
        // A message with %1 gets the full path of the chosen file; the other rows give only the
        // beginning of the text, which is all that is compared.
        QTest::newRow("a kind tones are not written as")
            << "tone.bmp" << 45.0
            << "「%1」には書き込めません: トーンを書き出せるのは PNG、TIFF、PDF、SVG "
               "のファイルです。";
        QTest::newRow("a tile too large") << "tone.png" << 15.0 << "タイルを作れません: ";
        // A gradation's screen tiles at 45 degrees, but the gradation itself does not repeat.
        QTest::newRow("a gradation")
            << "ramp.png" << -45.0 << "タイルを作れません: グラデーションや画像は";
    }
    void anExportRefusedAtOnceIsToldAndStartsNothing() {
        QFETCH(QString, name);
        QFETCH(double, angle);
        QFETCH(QString, message);
        QWidget window;
        halvo::app::testing::ScriptedDialogs dialogs;
        dialogs.saveAnswers = {dir_.filePath(name)};
        // A negative angle marks the gradation row: -45 makes a 45 degree screen, whose tile would
        // be possible, with a gradation as the content. That leaves the content as the reason for
        // the refusal.
        const auto sheet =
            angle < 0 ? toneSheet(-angle, halvo::GradationRequest{}) : toneSheet(angle);
        QVERIFY(halvo::app::exportSheet(&window, dialogs, sheet, true) == nullptr);

        // The refusal comes after the file dialog, so the log holds the dialog first and then one
        // message.
        QCOMPARE(dialogs.log.size(), 2);
        QCOMPARE(dialogs.log.at(0), kToneSaveDialog);
        QVERIFY2(dialogs.log.at(1).startsWith(QStringLiteral("message ") +
                                              (message.contains(QLatin1String("%1"))
                                                   ? message.arg(dir_.filePath(name))
                                                   : message)),
                 qPrintable(dialogs.log.at(1)));
        QVERIFY(window.findChild<ToneExportJob*>() == nullptr);
        QCOMPARE(entries(), QStringList());
    }

    void cancellingTheFileDialogExportsNothing() {
        QWidget window;
        halvo::app::testing::ScriptedDialogs dialogs;
        // An empty name is the scripted answer for a user who cancels the dialog.
        dialogs.saveAnswers = {QString()};
        QVERIFY(halvo::app::exportSheet(&window, dialogs, toneSheet(), false) == nullptr);
        QCOMPARE(dialogs.log, QStringList({kToneSaveDialog}));
        QVERIFY(window.findChild<ToneExportJob*>() == nullptr);
    }

    // The window and halvo-render write a tone through the same encoder: the same settings give
    // the same bytes, the PDF and SVG holding the dots as paths, in either with --tile too.
    void theWindowAndHalvoRenderWriteTheSameFile_data() {
        QTest::addColumn<bool>("tile");
        QTest::addColumn<qsizetype>("filter");
        QTest::addColumn<QString>("name");
        for (const bool tile : {false, true}) {
            const char* what = tile ? "tile" : "sheet";
            QTest::addRow("%s as PNG", what) << tile << qsizetype{0} << "tone.png";
            QTest::addRow("%s as TIFF", what) << tile << qsizetype{1} << "tone.tif";
            QTest::addRow("%s as PDF", what) << tile << qsizetype{2} << "tone.pdf";
            QTest::addRow("%s as SVG", what) << tile << qsizetype{3} << "tone.svg";
        }
    }
    void theWindowAndHalvoRenderWriteTheSameFile() {
        QFETCH(bool, tile);
        QFETCH(qsizetype, filter);
        QFETCH(QString, name);
        halvo::app::testing::ScriptedDialogs dialogs;
        exportThroughThePanel(dialogs, toneSheet(), tile, "window", filter);
        if (QTest::currentTestFailed()) {
            return;
        }
        // Takes the extension from the first dot on: "tone.tif" gives window.tif. The two programs
        // write into the same folder under different names, so neither overwrites the other's
        // file.
        const QString fromWindow = path("window") + name.mid(name.indexOf(QLatin1Char('.')));

        // The same settings as toneSheet() makes by default; the files can only be equal while
        // both lists agree.
        QStringList arguments{"--sheet",  "300x250px",
                              "--dpi",    "600",
                              "--lpi",    "60",
                              "--angle",  "45",
                              "--value",  "30",
                              "--shape",  "round",
                              "--frame2", path(name.toLatin1().constData()),
                              "tone"};
        if (tile) {
            arguments << "--tile";
        }
        QProcess render;
        render.start(QStringLiteral(HALVO_RENDER_PATH), arguments);
        // Also false when the program cannot be started, so a wrong path fails here and not in the
        // comparison.
        QVERIFY(render.waitForFinished(60000));
        QCOMPARE(render.exitCode(), 0);

        const QByteArray written = contents(fromWindow);
        // contents() gives empty bytes for a file it cannot read, so without this check two
        // missing files would count as equal.
        QVERIFY(!written.isEmpty());
        QVERIFY(written == contents(path(name.toLatin1().constData())));
        if (name.endsWith(QLatin1String(".pdf")) || name.endsWith(QLatin1String(".svg"))) {
            QVERIFY(!written.contains("/Subtype /Image"));
            QVERIFY(!written.contains("<image"));
        }
    }

    void theExportOffersTheToneKinds() {
        QStringList offered;
        for (const halvo::app::FileFilter& filter : halvo::app::toneExportFilters()) {
            offered << filter.description + QLatin1Char('|') + filter.pattern;
        }
        // The order counts as well as the texts, since the other tests choose filters by index.
        QCOMPARE(offered, QStringList({"PNG 画像|*.png", "TIFF 画像|*.tif *.tiff", "PDF 文書|*.pdf",
                                       "SVG 図形|*.svg"}));
    }
};

// Gives this source its own main. The moc output is included below it because the class with
// Q_OBJECT is declared in a source file and not in a header.
HALVO_APP_TEST_MAIN(ToneExportTest)
#include "tone_export_test.moc"
