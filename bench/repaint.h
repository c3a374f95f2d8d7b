#pragma once

#include <benchmark/benchmark.h>

#include <memory>

#include "clicks.h"

class QApplication;

namespace halvo::bench {

// The Qt application the window's widgets need, on the offscreen platform unless
// QT_QPA_PLATFORM names another; create it first in main, before any widget.
class WidgetSession {
  public:
    WidgetSession(int& argc, char** argv);
    WidgetSession(const WidgetSession&) = delete;
    WidgetSession& operator=(const WidgetSession&) = delete;
    ~WidgetSession();

  private:
    std::unique_ptr<QApplication> application_;
};

// The window's repaint of Frame2 after `click`: the Frame2 control takes its copy of the
// picture and paints all of it, offscreen, into a 1600 x 1600 image.
void repaintAfterClick(benchmark::State& state, const Click& click);

}  // namespace halvo::bench
