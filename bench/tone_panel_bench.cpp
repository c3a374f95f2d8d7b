// The tone panel's live redraw: the time from a step of the tone value's slider to Frame2's
// view painted anew, at the densest screens the panel allows at 1200 dpi and on a B4 sheet at
// fit zoom. Each iteration moves the slider by one step (1 %) and repaints the view at once,
// which on a real screen also flushes it; the rest of the sheet is drawn afterwards while the
// window is idle, timed as "whole sheet". Offscreen unless QT_QPA_PLATFORM names a platform.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QSlider>
#include <QSpinBox>

#include <chrono>
#include <memory>

#include "tone/tone_panel.h"
#include "tone/tone_studio.h"
#include "view/frame_zoom.h"
#include "window/SDIMain.h"

namespace {

struct Setting {
    const char* sheet;
    double lpi;
    bool fit;
};

// The window at a desktop's size with the panel open and the setting drawn once.
std::unique_ptr<TSDIAppForm> windowWith(const Setting& setting) {
    auto window = std::make_unique<TSDIAppForm>();
    window->resize(1280, 960);
    window->show();
    auto& studio = *window->findChild<halvo::app::ToneStudio*>();
    studio.ToneShow->trigger();
    auto& panel = *studio.panel();
    auto& sheet = *panel.findChild<QComboBox*>(QStringLiteral("toneSheet"));
    sheet.setCurrentIndex(sheet.findData(QString::fromLatin1(setting.sheet)));
    panel.findChild<QSpinBox*>(QStringLiteral("toneDpi"))->setValue(1200);
    panel.findChild<QDoubleSpinBox*>(QStringLiteral("toneRulingSpin"))->setValue(setting.lpi);
    if (setting.fit) {
        window->findChild<halvo::app::FrameZoom*>()->zoomToFit();
    }
    QApplication::processEvents();
    return window;
}

void sliderToScreen(benchmark::State& state, const Setting& setting) {
    const std::unique_ptr<TSDIAppForm> window = windowWith(setting);
    auto& studio = *window->findChild<halvo::app::ToneStudio*>();
    auto& slider = *studio.panel()->findChild<QSlider*>(QStringLiteral("toneValueSlider"));
    int step = 0;
    double wholeSheet = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        slider.setValue(slider.value() + (step++ % 20 < 10 ? 10 : -10));
        window->Image2->repaint();
        const auto shown = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
        state.PauseTiming();
        QElapsedTimer rest;
        rest.start();
        while (!studio.sheet().complete()) {
            QApplication::processEvents();
        }
        wholeSheet += static_cast<double>(rest.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    const QSize size = window->Image2->frameSize();
    state.counters["sheet_px"] = static_cast<double>(size.width()) * size.height();
    state.counters["zoom"] = window->Image2->zoom();
    state.counters["rest_ms"] = wholeSheet / static_cast<double>(state.iterations());
}

void registerAll() {
    const Setting settings[] = {
        {"1600x1600px", 600, false},
        {"b4", 600, false},
        {"b4", 600, true},
        {"b4", 60, true},
    };
    for (const Setting& setting : settings) {
        const std::string name = std::string("tone_slider_to_screen/") + setting.sheet + "/" +
                                 std::to_string(static_cast<int>(setting.lpi)) + "lpi/1200dpi/" +
                                 (setting.fit ? "fit" : "100%");
        benchmark::RegisterBenchmark(name.c_str(), sliderToScreen, setting)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(40)
            ->Repetitions(3)
            ->ReportAggregatesOnly(false);
    }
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
