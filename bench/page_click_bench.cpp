// The fill tool's click: the time from a click of the left button on Frame2's view, inside an
// area of a page of line art, to the view painted with the area toned, on a B4 page at 1200
// dpi with a close gap of 16 and an A4 page at 600 dpi, at fit zoom. Each iteration clicks the
// next of the page's 50 areas with a flat 60 lpi tone and lets the view paint the part the
// click changed; the areas are labelled once, when the page is opened. Offscreen unless
// QT_QPA_PLATFORM names a platform; HALVO_THREADS limits the workers.

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <memory>
#include <variant>

#include "halvo/io/sheet_files.h"
#include "line_art_page.h"
#include "tone/tone_panel.h"
#include "tone/tone_studio.h"
#include "view/frame_view.h"
#include "view/frame_zoom.h"
#include "window/SDIMain.h"

namespace {

struct PageSetting {
    std::int32_t width;
    std::int32_t height;
    std::int32_t dpi;
    std::int32_t closeGap;
};

// Writes the page's lines as a PNG at its dpi into folder; the file's path, empty on failure.
QString writtenLines(const halvo::bench::LineArtPage& page, const PageSetting& setting,
                     const QTemporaryDir& folder) {
    auto png = halvo::io::encodeSheet(page.lines, halvo::io::FileKind::Png, {setting.dpi, false});
    const auto* bytes = std::get_if<QByteArray>(&png);
    const QString path = folder.filePath(QStringLiteral("lines.png"));
    QFile file(path);
    if (bytes == nullptr || !file.open(QIODevice::WriteOnly) ||
        file.write(*bytes) != bytes->size()) {
        return {};
    }
    return path;
}

// Counts the paint events of the object it watches.
class PaintCount final : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return QObject::eventFilter(watched, event);
    }
};

// Sends a click of the left button at the page's pixel to the view.
void click(halvo::app::FrameView& view, const halvo::PagePoint& at) {
    const double scale = view.zoom() / view.devicePixelRatioF();
    const QPointF position((at.x + 0.5) * scale, (at.y + 0.5) * scale);
    QMouseEvent press(QEvent::MouseButtonPress, position, view.mapToGlobal(position),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, position, view.mapToGlobal(position),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &release);
}

void clickToScreen(benchmark::State& state, const PageSetting& setting) {
    const halvo::bench::LineArtPage page = halvo::bench::lineArtPage(setting.width, setting.height);
    const QTemporaryDir folder;
    const QString lines = writtenLines(page, setting, folder);
    if (lines.isEmpty()) {
        state.SkipWithError("the page's lines cannot be written");
        return;
    }
    auto window = std::make_unique<TSDIAppForm>();
    window->resize(1280, 960);
    window->show();
    auto& studio = *window->findChild<halvo::app::ToneStudio*>();
    studio.ToneShow->trigger();
    auto& panel = *studio.panel();
    panel.findChild<QDoubleSpinBox*>(QStringLiteral("toneRulingSpin"))->setValue(60);
    panel.findChild<QSpinBox*>(QStringLiteral("toneCloseGap"))->setValue(setting.closeGap);
    studio.openPageFile(lines);
    window->findChild<halvo::app::FrameZoom*>()->zoomToFit();
    studio.FillTool->setChecked(true);
    QApplication::processEvents();
    auto& view = *window->Image2;
    PaintCount painted;
    view.installEventFilter(&painted);
    std::size_t next = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        click(view, page.areas[next++ % page.areas.size()]);
        // The view paints what the click changed as the window would: on the update request
        // the click posted.
        QApplication::processEvents();
        const auto shown = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["page_px"] = static_cast<double>(setting.width) * setting.height;
    state.counters["zoom"] = view.zoom();
    state.counters["paints"] =
        static_cast<double>(painted.paints) / static_cast<double>(state.iterations());
}

void registerAll() {
    const PageSetting b4{12142, 17197, 1200, 16};
    const PageSetting a4{4961, 7016, 600, 16};
    benchmark::RegisterBenchmark("BM_FillClickToScreen/B4_1200dpi_gap16", clickToScreen, b4)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RegisterBenchmark("BM_FillClickToScreen/A4_600dpi_gap16", clickToScreen, a4)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(40);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
