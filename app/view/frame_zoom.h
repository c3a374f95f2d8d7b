#pragma once

#include <QObject>
#include <QPoint>

#include <span>

#include "frame_view.h"

class QAction;
class QScrollArea;
class QWidget;

namespace halvo::app {

// The zoom steps of Frame2's view, in device pixels a picture pixel: 12.5 % to 800 %.
inline constexpr std::array kZoomSteps{0.125, 0.25, 0.5, 1.0, 2.0, 4.0, 8.0};

// The resolution of the five patterns' frames: one picture pixel is 1/96 inch on paper. A
// tone sheet has its own (FrameView::pictureDpi).
inline constexpr double kPatternDpi = 96.0;

// The next step above (direction > 0) or below (< 0) zoom; zoom itself at either end.
double nextZoomStep(double zoom, int direction);

// Zooms a frame's view inside the scrolling content of a window: Ctrl++ (or Ctrl+=) and
// Ctrl+- step through kZoomSteps, Ctrl+0 returns to 100 %, Ctrl+9 fits the whole frame in
// the visible part of the content, Ctrl+8 shows it at its printed size, Ctrl+7 as its print
// reduced to a chosen percentage, and Ctrl with the wheel over the view steps about the point
// under the pointer. The content grows and shrinks
// with the view.
class FrameZoom final : public QObject {
    Q_OBJECT

  public:
    // Adds the four actions to `window`; `view` must lie in the scroller's content widget.
    FrameZoom(FrameView& view, QScrollArea& scroller, QWidget& window);

    void zoomIn();
    void zoomOut();
    void zoomToActualSize();
    // The largest zoom at which the whole frame fits the visible part of the content: below 1 any
    // value, from 1 up a whole one (at most the last step); then scrolls the frame into view.
    void zoomToFit();
    // The frame at the size it has on paper at kPatternDpi: as many device pixels a picture
    // pixel as the screen has per 1/96 inch (its physical dots per inch, in device pixels).
    void zoomToPrintSize();
    // The frame as its print will look reduced to `percent` of its size (1 to 100), as
    // magazines print pages at 80 % and less: the printed size times percent / 100, low-pass
    // filtered where that is below one device pixel a pixel, so the moire a reduction really
    // causes shows, and no beat of the screen's pixel grid.
    void zoomToReducedPrint(int percent);
    // Asks for the percentage (80 at first) and shows the reduced print.
    void askForReducedPrint();
    // Sizes the view to its frame (or sheet) at the zoom in use, after that changed size.
    void fitViewToFrame();
    // Sets the zoom, keeping the picture point under `anchor` (in the view's own
    // coordinates) where it is on the screen.
    void zoomAbout(double zoom, QPointF anchor);

    QAction* ZoomIn = nullptr;
    QAction* ZoomOut = nullptr;
    QAction* ZoomActual = nullptr;
    QAction* ZoomFit = nullptr;
    QAction* ZoomPrintSize = nullptr;
    QAction* ZoomReducedPrint = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QAction* addZoomAction(QWidget& window, const char* name, const QString& text,
                           std::span<const QKeySequence> chords);
    QPointF visibleMiddle() const;
    void fitContentToChildren() const;

    FrameView& view_;
    QScrollArea& scroller_;
    int pendingWheel_ = 0;
    int reduction_ = 80;
};

}  // namespace halvo::app
