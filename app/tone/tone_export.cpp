/*
 * Exports a tone sheet on a worker thread: draws it in strips, encodes it and saves the file.
 * start() gives the worker copies of the source and target and a shared cancel flag to look at
 * between steps. Progress and the result come back through the future watcher, and takeOutcome
 * stores how the export ended before finished() goes out. runWithProgress connects a dialog to
 * those signals first and starts the job last.
 */
#include "tone_export.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <span>
#include <utility>
#include <variant>

#include "halvo/io/file_save.h"
#include "halvo/io/sheet_files.h"
#include "window/save_kinds.h"

namespace halvo::app {
namespace {

constexpr int kShowAfterMs = 500;

ExportOutcome failed(const QString& why) {
    return {ExportOutcome::End::Failed, why};
}

// A strip height given in the source is used as it is, even if it exceeds the sheet; runExport
// cuts the last strip to the rows that are left.
std::int32_t rowsPerStrip(const StripSource& source) {
    if (source.stripRows > 0) {
        return source.stripRows;
    }
    // A sheet 10000 pixels wide gets 4194304 / 10000 = 419 rows a strip; one wider than 4194304
    // pixels would get 0, which the clamp lifts to 1. The clamp needs a height of at least 1.
    const std::int64_t rows = kStripPixels / std::max<std::int64_t>(source.width, 1);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(rows, 1, source.height));
}

int stripsOf(const StripSource& source) {
    if (source.height <= 0) {
        return 0;
    }
    const std::int32_t rows = rowsPerStrip(source);
    // Rounds up, in 64 bits so that the sum cannot overflow: 1000 rows in strips of 419 give 1418
    // / 419 = 3, the last strip holding 162.
    return static_cast<int>((std::int64_t{source.height} + rows - 1) / rows);
}

// The sheet's rows [top, top + strip.height()) drawn into strip and copied into sheet.
void drawStrip(const StripSource& source, BitPicture& strip, BitPicture& sheet, std::int32_t top) {
    source.draw(strip, top);
    for (std::int32_t y = 0; y < strip.height(); ++y) {
        const std::span<const std::uint8_t> from = std::as_const(strip).row(y);
        std::copy(from.begin(), from.end(), sheet.row(top + y).begin());
    }
}

// The worker: strips, then the file. Returns early, writing nothing, once cancelled is set.
ExportOutcome runExport(QPromise<ExportOutcome>& promise, const StripSource& source,
                        const ExportTarget& target, const std::atomic<bool>& cancelled) {
    ExportOutcome stopped{ExportOutcome::End::Cancelled, {}};
    Outcome<BitPicture> sheet = BitPicture::blank(source.width, source.height);
    if (!sheet) {
        return failed(ToneExportJob::tr("The sheet cannot be made: %1.")
                          .arg(QString::fromStdString(sheet.error())));
    }
    const std::int32_t rows = rowsPerStrip(source);
    // With a range, Qt reports the last step however soon it follows the one before.
    promise.setProgressRange(0, stripsOf(source));
    int done = 0;
    for (std::int32_t top = 0; top < source.height; top += rows) {
        if (cancelled.load()) {
            return stopped;
        }
        // A new strip each time, since the drawer expects a white one.
        Outcome<BitPicture> strip =
            BitPicture::blank(source.width, std::min(rows, source.height - top));
        if (!strip) {
            return failed(ToneExportJob::tr("The sheet cannot be made: %1.")
                              .arg(QString::fromStdString(strip.error())));
        }
        drawStrip(source, strip.value(), sheet.value(), top);
        promise.setProgressValue(++done);
    }
    // Catches a cancel that came while the last strip was drawn, before the encoding starts.
    if (cancelled.load()) {
        return stopped;
    }
    io::ExportOptions how;
    how.dpi = target.dpi;
    std::array files{io::EncodedFile{
        target.path, io::encodeSheet(sheet.value(), target.kind, how, source.flatTone.get())}};
    // The last look at the flag: a cancel during saveFiles changes nothing, and the job ends as
    // Written or Failed.
    if (cancelled.load()) {
        return stopped;
    }
    if (std::optional<QString> failure = io::saveFiles(files)) {
        return failed(*failure);
    }
    return {ExportOutcome::End::Written, {}};
}

}  // namespace

bool isToneKind(io::FileKind kind) {
    return kind == io::FileKind::Png || kind == io::FileKind::Tiff || kind == io::FileKind::Pdf ||
           kind == io::FileKind::Svg;
}

ToneExportJob::ToneExportJob(StripSource source, ExportTarget target, QObject* parent)
    : QObject(parent),
      source_(std::move(source)),
      target_(std::move(target)),
      cancelled_(std::make_shared<std::atomic<bool>>(false)) {
    connect(&watcher_, &QFutureWatcher<ExportOutcome>::progressValueChanged, this,
            &ToneExportJob::progressed);
    connect(&watcher_, &QFutureWatcher<ExportOutcome>::finished, this, &ToneExportJob::takeOutcome);
}

// Cancels first to keep the wait short, then disconnects so that takeOutcome cannot run on a job
// being destroyed; finished() is not emitted then. The wait lasts until the worker next looks at
// the flag, or through a save already begun.
ToneExportJob::~ToneExportJob() {
    cancel();
    watcher_.disconnect(this);
    watcher_.waitForFinished();
}

void ToneExportJob::start() {
    if (started_) {
        return;
    }
    started_ = true;
    running_ = true;
    auto work = [source = source_, target = target_,
                 cancelled = cancelled_](QPromise<ExportOutcome>& promise) {
        // An exception that left the worker would be thrown again by result() in takeOutcome; here
        // it becomes a Failed outcome.
        try {
            promise.addResult(runExport(promise, source, target, *cancelled));
        } catch (const std::exception& error) {
            promise.addResult(failed(QString::fromUtf8(error.what())));
        } catch (...) {
            promise.addResult(failed(ToneExportJob::tr("The export stopped unexpectedly.")));
        }
    };
    watcher_.setFuture(QtConcurrent::run(std::move(work)));
}

void ToneExportJob::cancel() {
    cancelled_->store(true);
}

int ToneExportJob::stripCount() const {
    return stripsOf(source_);
}

bool ToneExportJob::isRunning() const {
    return running_;
}

void ToneExportJob::takeOutcome() {
    const QFuture<ExportOutcome> future = watcher_.future();
    // result() needs a stored result, so a future without one counts as a failure.
    outcome_ = future.resultCount() > 0
                   ? future.result()
                   : failed(ToneExportJob::tr("The export stopped unexpectedly."));
    running_ = false;
    emit finished();
}

QList<FileFilter> toneExportFilters() {
    const QList<FileFilter> frameFilters = saveFilters();
    QList<FileFilter> filters;
    // The outer loop sets the order of the filters; a kind the frame's dialog lacks adds none.
    for (const io::FileKind kind :
         {io::FileKind::Png, io::FileKind::Tiff, io::FileKind::Pdf, io::FileKind::Svg}) {
        for (const FileFilter& filter : frameFilters) {
            if (filter.pattern != QStringLiteral("*.*") &&
                io::fileKindForPath(extensionOf(filter)) == kind) {
                filters.append(filter);
            }
        }
    }
    return filters;
}

void runWithProgress(QWidget* parent, UserDialogs& dialogs, ToneExportJob* job) {
    auto* progress = new QProgressDialog(parent);
    progress->setObjectName(QStringLiteral("toneExportProgress"));
    progress->setWindowModality(Qt::WindowModal);
    progress->setWindowTitle(ToneExportJob::tr("Export"));
    progress->setLabelText(ToneExportJob::tr("Exporting the tone..."));
    progress->setCancelButtonText(ToneExportJob::tr("Cancel"));
    // Left on, these would reset and hide the dialog after the last strip, while the sheet is
    // still being encoded and saved.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setRange(0, job->stripCount());
    progress->setMinimumDuration(kShowAfterMs);
    QObject::connect(job, &ToneExportJob::progressed, progress, &QProgressDialog::setValue);
    QObject::connect(progress, &QProgressDialog::canceled, job, &ToneExportJob::cancel);
    QObject::connect(job, &ToneExportJob::finished, progress, [parent, &dialogs, job, progress] {
        progress->hide();
        progress->deleteLater();
        // deleteLater waits for the event loop, so outcome() can still be read below.
        job->deleteLater();
        if (job->outcome().end == ExportOutcome::End::Failed) {
            dialogs.showMessage(parent, job->outcome().failure);
        }
    });
    job->start();
}

}  // namespace halvo::app
