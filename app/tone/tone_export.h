#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "halvo/io/frame_export.h"
#include "halvo/patterns/bit_picture.h"
#include "window/services.h"

class QProgressDialog;
class QWidget;

namespace halvo {
class ScreenedSheet;
class ToneScreen;
}  // namespace halvo

namespace halvo::app {

// Draws the rows of a sheet from `top` down into strip, which is white, the sheet's width wide
// and as many rows high as are wanted; rows below the sheet are never asked for.
using StripDrawer = std::function<void(BitPicture& strip, std::int64_t top)>;

// A sheet to export: its size (each side 1 to kMaxSheetPixels), how its strips are drawn, and
// the flat tone it shows, if it is one (SVG and PDF then hold its dots). The drawer runs on a
// worker thread, one strip at a time, and must not touch widgets.
struct StripSource {
    std::int32_t width = 0;
    std::int32_t height = 0;
    StripDrawer draw;
    std::shared_ptr<const ToneScreen> flatTone;
    // Rows a strip holds; 0 picks strips of about kStripPixels pixels.
    std::int32_t stripRows = 0;
};

// About this many pixels make a strip: small enough that Cancel takes effect at once and the
// progress moves evenly, large enough that drawing and copying them costs nothing extra.
inline constexpr std::int64_t kStripPixels = std::int64_t{1} << 22;

// Where an export goes: the path, its kind (written as io::encodeSheet writes it) and the
// resolution the file carries (kMinDpi to kMaxDpi).
struct ExportTarget {
    QString path;
    io::FileKind kind = io::FileKind::Png;
    std::int32_t dpi = io::kDefaultDpi;
};

// How an export ended; failure holds the one-line reason (in the window's language) when it
// failed.
struct ExportOutcome {
    enum class End { Written, Cancelled, Failed };
    End end = End::Failed;
    QString failure;
};

// One export run off the user-interface thread: the sheet drawn in strips from the top, then
// encoded (io::encodeSheet) and written atomically (io::saveFiles). Cancel stops it between strips,
// before anything is written: then no file is made and an existing one stays as it was. Destroying
// the job cancels it and waits for its worker.
class ToneExportJob final : public QObject {
    Q_OBJECT

  public:
    ToneExportJob(StripSource source, ExportTarget target, QObject* parent = nullptr);
    ~ToneExportJob() override;
    ToneExportJob(const ToneExportJob&) = delete;
    ToneExportJob& operator=(const ToneExportJob&) = delete;

    // Starts the worker; once only.
    void start();
    // Asks the worker to stop before its next strip; safe from any thread, any number of times.
    void cancel();
    // The number of strips the sheet is drawn in.
    int stripCount() const;
    // True from start() until finished() is emitted.
    bool isRunning() const;
    // How the job ended; meaningful once finished() has been emitted.
    const ExportOutcome& outcome() const { return outcome_; }

  signals:
    // On the user-interface thread: stripsDone of stripCount() strips are drawn.
    void progressed(int stripsDone);
    // On the user-interface thread, once, when the worker is done; see outcome().
    void finished();

  private:
    void takeOutcome();

    StripSource source_;
    ExportTarget target_;
    std::shared_ptr<std::atomic<bool>> cancelled_;
    QFutureWatcher<ExportOutcome> watcher_;
    ExportOutcome outcome_;
    bool started_ = false;
    bool running_ = false;
};

// Whether tones are exported as kind: PNG, TIFF, PDF and SVG.
bool isToneKind(io::FileKind kind);

// The save dialog's filters for a tone, in this order: PNG, TIFF, PDF and SVG, with their
// extensions (the descriptions of the frame's save dialog).
QList<FileFilter> toneExportFilters();

// Runs job with a progress dialog that appears only when the job takes longer than half a
// second, holding a progress bar and Cancel (which cancels the job); a failure is shown through
// dialogs when the job ends. The job is started here, and deleted (with the dialog) once it ends.
void runWithProgress(QWidget* parent, UserDialogs& dialogs, ToneExportJob* job);

// The export of the tone panel: asks for a file through dialogs (toneExportFilters; a name
// without an extension gets the chosen filter's), then draws the sheet, or with tile one
// seamless tile of its screen (the screen's flat tone; toneTile gives its size), at the
// screen's dpi in the background as runWithProgress does. Returns the running job, owned by
// parent, or nullptr when the user cancelled or the export was refused at once (the reason
// shown through dialogs). dialogs must outlive the job.
ToneExportJob* exportSheet(QWidget* parent, UserDialogs& dialogs,
                           std::shared_ptr<const ScreenedSheet> sheet, bool tile);

// The export of a page of line art being toned, as exportSheet exports a sheet: the page
// itself at dpi; a tile is refused (a page has no repeat), the reason shown through dialogs.
ToneExportJob* exportPage(QWidget* parent, UserDialogs& dialogs,
                          std::shared_ptr<const BitPicture> page, std::int32_t dpi, bool tile);

}  // namespace halvo::app
