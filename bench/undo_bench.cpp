// What the undo history adds to a click: the window's two frames and their history, wired as
// the window wires them, timed through FrameHistory::record as the window runs every handler.
// Each step's time is split into the engine's part (the change itself) and the history's part
// (the undo step: taking both frames' state), with a large photo-like picture in Frame1. Then the
// same in the window itself, offscreen: a Simple click after a large picture is opened, and
// F2->F1 and Copy2 while a B4 tone at 1200 dpi is shown.

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "clicks.h"
#include "halvo/io/image_io.h"
#include "halvo/patterns/transfers.h"
#include "history/frame_history.h"
#include "summary.h"
#include "tone/tone_studio.h"
#include "window/SDIMain.h"

namespace {

using halvo::app::FrameHistory;
using Clock = std::chrono::steady_clock;

constexpr double kEngineLimitMs = 1.0;
constexpr double kUndoStepLimitMs = 1.0;
// The window's F1->F2 and F2->F1 ratios at their start values.
constexpr std::int32_t kTileRatio = 4;
constexpr std::int32_t kCornerRatio = 5;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A photo-like colour picture: smooth gradients under a sensor's fine noise, which zlib packs
// to about half its size, as it does a photograph. Made once per size.
const halvo::Picture& photoLike(std::int32_t width, std::int32_t height) {
    static std::map<std::pair<std::int32_t, std::int32_t>, halvo::Picture> made;
    auto [at, fresh] = made.try_emplace({width, height}, width, height);
    if (!fresh) {
        return at->second;
    }
    std::uint32_t noise = 12345;
    const auto channel = [&noise](double smooth) {
        noise = noise * 1664525U + 1013904223U;
        const int value = static_cast<int>(smooth) + static_cast<int>((noise >> 24) % 9) - 4;
        return static_cast<std::uint32_t>(std::clamp(value, 0, 255));
    };
    for (std::int32_t y = 0; y < height; ++y) {
        const std::span<halvo::Colour> row = at->second.row(y);
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t red = channel(128 + 100 * std::sin(x * 0.002 + y * 0.001));
            const std::uint32_t green = channel(128 + 90 * std::cos(y * 0.003));
            const std::uint32_t blue = channel((x + y) * 255.0 / (width + height));
            row[static_cast<std::size_t>(x)] = halvo::opaque(red << 16 | green << 8 | blue);
        }
    }
    return at->second;
}

// Frame1 and Frame2 at the window's control sizes and their history.
class Frames {
  public:
    Frames() {
        history_ = new FrameHistory({frame1, frame2, story_, [this] { return dots_; },
                                     [this](const QString& dots) { dots_ = dots; }, [] {}},
                                    window_);
    }

    // Runs change as one step of the history; adds the time change took to engineMs and the
    // rest of the step to undoMs.
    void step(const std::function<void()>& change) {
        const Clock::time_point start = Clock::now();
        double engine = 0;
        history_->record([&] {
            const Clock::time_point inside = Clock::now();
            change();
            engine = msSince(inside);
        });
        const double total = msSince(start);
        engineMs += engine;
        undoMs += total - engine;
        lastTotalMs = total;
    }

    // A Simple click, at the start values (even counts) or with spacing 41 (odd), so that each
    // click draws a picture other than the one before.
    void simpleClick(int count) {
        halvo::bench::Click click =
            halvo::bench::defaultClick(halvo::bench::generatorNamed("simple"));
        click.parameters.spacing += count % 2;
        step([&] { halvo::bench::runClick(click, frame2, random_); });
    }

    void load(const halvo::Picture& picture) {
        halvo::Picture copy = picture;
        step([&] { frame1.replacePicture(std::move(copy)); });
    }

    FrameHistory& history() { return *history_; }

    halvo::Frame frame1{200, 200};
    halvo::Frame frame2{1600, 1600};
    double engineMs = 0;
    double undoMs = 0;
    double lastTotalMs = 0;

  private:
    QWidget window_;
    halvo::app::PatternReplay story_;
    QString dots_ = QStringLiteral("0");
    halvo::RandomSource random_ = halvo::bench::fixedRandom();
    FrameHistory* history_ = nullptr;
};

void reportSplit(benchmark::State& state, const Frames& frames, std::int64_t steps) {
    const auto perStep = [steps](double ms) { return ms / static_cast<double>(steps); };
    state.counters["engine_ms"] = perStep(frames.engineMs);
    state.counters["undo_ms"] = perStep(frames.undoMs);
}

// Simple clicks with Frame1 holding a side x side picture (none for 0), loaded before and
// settled: the history has stored it.
void clicksAfterLoad(benchmark::State& state, std::int32_t width, std::int32_t height) {
    Frames frames;
    if (width > 0) {
        frames.load(photoLike(width, height));
    }
    state.counters["stored_MiB"] = static_cast<double>(frames.history().storedBytes()) / 1048576.0;
    frames.simpleClick(1);
    frames.engineMs = frames.undoMs = 0;
    int count = 0;
    for (auto _ : state) {
        frames.simpleClick(count++);
        state.SetIterationTime(frames.lastTotalMs / 1000.0);
    }
    reportSplit(state, frames, count);
}

// Per iteration, fresh frames made ready by prepare, then the one step `last` takes timed; the
// engine's and the history's shares of it averaged.
void timeOneStep(benchmark::State& state, const std::function<void(Frames&)>& prepare,
                 const std::function<void(Frames&)>& last) {
    double engine = 0;
    double undo = 0;
    for (auto _ : state) {
        Frames frames;
        prepare(frames);
        frames.engineMs = frames.undoMs = 0;
        last(frames);
        state.SetIterationTime(frames.lastTotalMs / 1000.0);
        engine += frames.engineMs;
        undo += frames.undoMs;
    }
    const auto steps = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = engine / steps;
    state.counters["undo_ms"] = undo / steps;
}

// The first Simple click right after a large picture is loaded, the load's step just taken.
void clickRightAfterLoad(benchmark::State& state) {
    timeOneStep(
        state,
        [](Frames& frames) {
            frames.simpleClick(0);
            frames.load(photoLike(4000, 6000));
        },
        [](Frames& frames) { frames.simpleClick(1); });
}

// A step that changes a colour frame, with a 4000 x 6000 picture: its load into Frame1, F1->F2
// (a colour Frame2) and F2->F1 (Frame1 drawn over) after a Simple click.
enum class ColourStep { Load, Frame1ToFrame2, Frame2ToFrame1 };

void colourStep(benchmark::State& state, ColourStep which) {
    const auto prepare = [which](Frames& frames) {
        frames.simpleClick(0);
        if (which != ColourStep::Load) {
            frames.load(photoLike(4000, 6000));
            frames.history().storedBytes();
        }
    };
    timeOneStep(state, prepare, [which](Frames& frames) {
        switch (which) {
            case ColourStep::Load:
                frames.load(photoLike(4000, 6000));
                break;
            case ColourStep::Frame1ToFrame2:
                frames.step([&] { halvo::tileAcross(frames.frame1, frames.frame2, kTileRatio); });
                break;
            case ColourStep::Frame2ToFrame1:
                frames.step([&] { halvo::copyCorner(frames.frame2, frames.frame1, kCornerRatio); });
                break;
        }
    });
}

// Undo (Ctrl+Z) of a Simple click with a 4000 x 6000 picture in Frame1.
void undoClick(benchmark::State& state) {
    Frames frames;
    frames.load(photoLike(4000, 6000));
    frames.history().storedBytes();
    int count = 0;
    for (auto _ : state) {
        frames.simpleClick(count++);
        const Clock::time_point start = Clock::now();
        frames.history().EditUndo->trigger();
        state.SetIterationTime(msSince(start) / 1000.0);
    }
}

// The window's dialogs, answering the open dialog with one file and every other with Cancel.
class OpeningDialogs final : public halvo::app::UserDialogs {
  public:
    explicit OpeningDialogs(QString path) : path_(std::move(path)) {}
    std::optional<QString> openFile(QWidget*, const halvo::app::FileFilter&) override {
        return path_;
    }
    bool askRetry(QWidget*, const QString&, const QString&) override { return false; }
    std::optional<halvo::app::SaveChoice> saveFile(QWidget*,
                                                   const QList<halvo::app::FileFilter>&) override {
        return std::nullopt;
    }
    void showMessage(QWidget*, const QString& text) override {
        std::cerr << "message: " << text.toStdString() << '\n';
    }
    void showAbout(QWidget*, const QString&, const QString&) override {}
    bool runPrintDialog(QWidget*, QPrinter&) override { return false; }
    std::optional<double> matchScreenRuler(QWidget*, double) override { return std::nullopt; }
    std::optional<halvo::app::ReducedPrint> askReducedPrint(QWidget*,
                                                            halvo::app::ReducedPrint) override {
        return std::nullopt;
    }

  private:
    QString path_;
};

// A clipboard that keeps the image it is given, as the system's does.
class KeptClipboard final : public halvo::app::Clipboard {
  public:
    void setImage(const QImage& image) override { image_ = image; }

  private:
    QImage image_;
};

std::unique_ptr<TSDIAppForm> windowOpening(const QString& path) {
    halvo::app::Services services;
    services.dialogs = std::make_unique<OpeningDialogs>(path);
    services.clipboard = std::make_unique<KeptClipboard>();
    auto window = std::make_unique<TSDIAppForm>(std::move(services));
    window->show();
    QApplication::processEvents();
    return window;
}

// Times clicks of the window's button.
void timeButton(benchmark::State& state, QPushButton& button) {
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        button.click();
        state.SetIterationTime(msSince(start) / 1000.0);
        QApplication::processEvents();
    }
}

// Simple clicks in the window after a 4000 x 6000 picture is opened into Frame1.
void windowClicksAfterOpen(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.bmp"));
    if (!halvo::io::toQImage(photoLike(4000, 6000)).save(path)) {
        state.SkipWithError("cannot write the picture");
        return;
    }
    const std::unique_ptr<TSDIAppForm> window = windowOpening(path);
    window->FileOpen1->trigger();
    window->Button3->click();
    timeButton(state, *window->Button3);
}

// F2->F1 (Button5) or Copy2 (Button4) while a B4 tone at 1200 dpi is shown in Frame2.
void windowWithB4Tone(benchmark::State& state, QPushButton* TSDIAppForm::*button) {
    const std::unique_ptr<TSDIAppForm> window = windowOpening(QString());
    window->Button3->click();
    auto& studio = *window->findChild<halvo::app::ToneStudio*>();
    studio.ToneShow->trigger();
    auto& panel = *studio.panel();
    auto& sheet = *panel.findChild<QComboBox*>(QStringLiteral("toneSheet"));
    sheet.setCurrentIndex(sheet.findData(QStringLiteral("b4")));
    panel.findChild<QSpinBox*>(QStringLiteral("toneDpi"))->setValue(1200);
    while (!studio.sheet().complete()) {
        QApplication::processEvents();
    }
    const halvo::BitPicture& bits = *studio.sheet().bits();
    state.counters["sheet_MB"] = static_cast<double>(bits.strideBytes()) * bits.height() / 1e6;
    timeButton(state, *(window.get()->*button));
}

struct Row {
    std::string name;
    bool targeted;
};

void printTable(const std::vector<Row>& rows, const halvo::bench::SummaryReporter& results) {
    std::cout << "\nSteps, real time (median of repetitions where there are several)\n\n"
              << "| benchmark | total ms | engine ms | undo step ms | stored MiB | |\n"
              << "|---|---:|---:|---:|---:|---|\n";
    const auto fixed = [](std::optional<double> v) {
        char text[32] = "-";
        if (v) {
            std::snprintf(text, sizeof text, "%.3f", *v);
        }
        return std::string(text);
    };
    for (const Row& row : rows) {
        const halvo::bench::Figures* f = results.find(row.name);
        if (f == nullptr) {
            continue;
        }
        std::string verdict;
        if (row.targeted) {
            const bool met = f->counter("engine_ms").value_or(0) <= kEngineLimitMs &&
                             f->counter("undo_ms").value_or(0) <= kUndoStepLimitMs;
            verdict = met ? "ok" : "MISSED";
        }
        std::cout << "| " << row.name << " | " << fixed(f->realMs) << " | "
                  << fixed(f->counter("engine_ms")) << " | " << fixed(f->counter("undo_ms"))
                  << " | " << fixed(f->counter("stored_MiB")) << " | " << verdict << " |\n";
    }
    std::cout << "\nTargets: a default click at most " << kEngineLimitMs
              << " ms of engine time and at most " << kUndoStepLimitMs
              << " ms for its undo step.\n";
}

template <class... Args>
void add(std::vector<Row>& rows, const std::string& name, bool targeted, int iterations,
         Args&&... args) {
    benchmark::RegisterBenchmark(name.c_str(), std::forward<Args>(args)...)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(iterations);
    rows.push_back({name, targeted});
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    std::vector<Row> rows;
    add(rows, "UndoStep/Simple/frame1_empty", true, 200, clicksAfterLoad, 0, 0);
    add(rows, "UndoStep/Simple/frame1_1600x2400", true, 40, clicksAfterLoad, 1600, 2400);
    add(rows, "UndoStep/Simple/frame1_4000x6000", true, 10, clicksAfterLoad, 4000, 6000);
    add(rows, "UndoStep/Simple/right_after_load_4000x6000", true, 5, clickRightAfterLoad);
    add(rows, "UndoStep/ColourChange/load_4000x6000", false, 3, colourStep, ColourStep::Load);
    add(rows, "UndoStep/ColourChange/F1->F2_4000x6000", false, 3, colourStep,
        ColourStep::Frame1ToFrame2);
    add(rows, "UndoStep/ColourChange/F2->F1_4000x6000", false, 3, colourStep,
        ColourStep::Frame2ToFrame1);
    add(rows, "Undo/Simple/frame1_4000x6000", false, 5, undoClick);
    add(rows, "Window/Simple/opened_4000x6000", false, 10, windowClicksAfterOpen);
    add(rows, "Window/F2->F1/b4_1200dpi_tone", false, 20, windowWithB4Tone, &TSDIAppForm::Button5);
    add(rows, "Window/Copy2/b4_1200dpi_tone", false, 20, windowWithB4Tone, &TSDIAppForm::Button4);
    halvo::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printTable(rows, reporter);
    benchmark::Shutdown();
    return 0;
}
