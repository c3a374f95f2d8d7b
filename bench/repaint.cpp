/*
 * Sets up Qt for widgets without a screen and times a view's refresh and full render of a frame
 * that one click has filled before the timed loop starts.
 */
#include "repaint.h"

#include <QApplication>
#include <QImage>

#include "halvo/patterns/frame.h"
#include "halvo/patterns/transfers.h"
#include "view/frame_view.h"

namespace halvo::bench {

WidgetSession::WidgetSession(int& argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // QApplication picks its platform while it is constructed, so the variable has to be set
        // before that.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    application_ = std::make_unique<QApplication>(argc, argv);
}

// Defined here because unique_ptr needs the complete QApplication to delete it.
WidgetSession::~WidgetSession() = default;

void repaintAfterClick(benchmark::State& state, const Click& click) {
    Frame frame2(kFrame2Side, kFrame2Side);
    RandomSource random = fixedRandom();
    runClick(click, frame2, random);
    app::FrameView view(frame2, nullptr);
    view.resize(kFrame2Side, kFrame2Side);
    QImage screen(kFrame2Side, kFrame2Side, QImage::Format_RGB32);
    for (auto _ : state) {
        view.refresh();
        view.render(&screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
}

}  // namespace halvo::bench
