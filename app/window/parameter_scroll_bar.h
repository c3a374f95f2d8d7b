#pragma once

#include <QScrollBar>

namespace halvo::app {

// A horizontal scroll bar that sets a pattern parameter. Right and Up add one step, Left and
// Down take one off. The wheel moves it only while it has the keyboard focus, one step a
// notch (up adds); otherwise the wheel goes on to the window's content, which scrolls.
class ParameterScrollBar final : public QScrollBar {
  public:
    explicit ParameterScrollBar(QWidget* parent = nullptr);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    // Eighths of a degree turned since the last whole notch (a notch is 120).
    int pendingWheel_ = 0;
};

}  // namespace halvo::app
