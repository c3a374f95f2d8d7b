#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include <optional>
#include <span>

#include "frame_view.h"
#include "window/services.h"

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

// The zoom as the status bar shows it: a percentage to a tenth, without a trailing ".0"
// ("12.5 %", "100 %", "34.7 %").
QString zoomPercentText(double zoom);

// Zooms a frame's view inside the scrolling content of a window: Ctrl++ (or Ctrl+=) and
// Ctrl+- step through kZoomSteps, Ctrl+0 returns to 100 %, Ctrl+9 fits the whole frame in
// the visible part of the content, Ctrl+8 shows it at its printed size (at the screen
// resolution the user matched to a ruler with Ctrl+Shift+8, else the one the screen reports),
// Ctrl+7 as its print reduced to a chosen percentage, and Ctrl with the wheel over the view
// steps about the point under the pointer. The content grows and shrinks with the view.
class FrameZoom final : public QObject {
    Q_OBJECT

  public:
    // Adds the actions to `window`; `view` must lie in the scroller's content widget. The
    // ruler is asked through `dialogs` and kept in `settings`; both outlive the zoom.
    FrameZoom(FrameView& view, QScrollArea& scroller, QWidget& window, UserDialogs& dialogs,
              KeptSettings& settings);

    void zoomIn();
    void zoomOut();
    void zoomToActualSize();
    // The largest zoom at which the whole frame fits the visible part of the content: below 1 any
    // value, from 1 up a whole one (at most the last step); then scrolls the frame into view.
    void zoomToFit();
    // The frame at the size it has on paper at kPatternDpi: as many device pixels a picture
    // pixel as the screen has per 1/96 inch (its physical dots per inch, in device pixels).
    void zoomToPrintSize();
    // The frame or sheet as its print will look reduced to `percent` of its size (1 to 100),
    // as magazines print pages at 80 % and less, on a printer of outputDpi: reprinted on the
    // printer's grid (FrameView::showReprint, so the tone a reduction loses shows), at its
    // printed size, low-pass filtered where that is below one device pixel a pixel, so the
    // moire a reduction really causes shows, and no beat of the screen's pixel grid. A colour
    // frame is shown reduced as it is. Any other zoom ends the proof.
    void zoomToReducedPrint(int percent, double outputDpi);
    // Asks for the percentage (80 at first) and the printer's dpi (at first the picture's
    // own) and shows the reduced print.
    void askForReducedPrint();
    // Asks the user to match a ruler, starting at the kept or reported resolution; keeps the
    // match and shows the print size with it. A cancel changes nothing.
    void matchScreenRuler();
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
    QAction* ZoomMatchRuler = nullptr;

  signals:
    // The view's zoom after every change of it, in device pixels a picture pixel.
    void zoomed(double zoom);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QAction* addZoomAction(QWidget& window, const char* name, const QString& text,
                           std::span<const QKeySequence> chords);
    QPointF visibleMiddle() const;
    double printSizeZoom() const;
    void fitContentToChildren() const;

    FrameView& view_;
    QScrollArea& scroller_;
    UserDialogs& dialogs_;
    KeptSettings& settings_;
    int pendingWheel_ = 0;
    int reduction_ = 80;
    std::optional<int> outputDpi_;
};

}  // namespace halvo::app
