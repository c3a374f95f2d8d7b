/*
 * Turns zoom commands and Ctrl with the wheel into a new zoom, a new size for the view and its
 * content, and new scroll positions. Most paths end in zoomAbout, which holds one point still on
 * the screen; zoomToFit sets the zoom itself. The zoom commands end a running reprint first, and
 * only zoomToReducedPrint then starts another. Scrolling comes last, because the scroll range
 * follows the content's size.
 */
#include "frame_zoom.h"

#include <QAction>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>

namespace halvo::app {
namespace {

constexpr int kWheelNotch = 120;
constexpr double kSameZoom = 1e-9;

}  // namespace

double nextZoomStep(double zoom, int direction) {
    if (direction > 0) {
        for (const double step : kZoomSteps) {
            if (step > zoom + kSameZoom) {
                return step;
            }
        }
        // Print size can lie outside the table: from 9.0, zooming in stays at 9.0, where the last
        // step alone would drop it to 8.0.
        return std::max(zoom, std::end(kZoomSteps)[-1]);
    }
    for (auto step = std::rbegin(kZoomSteps); step != std::rend(kZoomSteps); ++step) {
        if (*step < zoom - kSameZoom) {
            return *step;
        }
    }
    return std::min(zoom, kZoomSteps[0]);
}

FrameZoom::FrameZoom(FrameView& view, QScrollArea& scroller, QWidget& window, UserDialogs& dialogs,
                     KeptSettings& settings)
    : QObject(&window), view_(view), scroller_(scroller), dialogs_(dialogs), settings_(settings) {
    setObjectName(QStringLiteral("frameZoom"));
    const std::array in{QKeySequence(Qt::CTRL | Qt::Key_Plus),
                        QKeySequence(Qt::CTRL | Qt::Key_Equal)};
    const std::array out{QKeySequence(Qt::CTRL | Qt::Key_Minus)};
    const std::array actual{QKeySequence(Qt::CTRL | Qt::Key_0)};
    const std::array fit{QKeySequence(Qt::CTRL | Qt::Key_9)};
    ZoomIn = addZoomAction(window, "ZoomIn", tr("Zoom In"), in);
    ZoomOut = addZoomAction(window, "ZoomOut", tr("Zoom Out"), out);
    ZoomActual = addZoomAction(window, "ZoomActual", tr("Actual Size"), actual);
    ZoomFit = addZoomAction(window, "ZoomFit", tr("Fit to Window"), fit);
    const std::array printSize{QKeySequence(Qt::CTRL | Qt::Key_8)};
    ZoomPrintSize = addZoomAction(window, "ZoomPrintSize", tr("Print Size"), printSize);
    connect(ZoomPrintSize, &QAction::triggered, this, &FrameZoom::zoomToPrintSize);
    const std::array reduced{QKeySequence(Qt::CTRL | Qt::Key_7)};
    ZoomReducedPrint =
        addZoomAction(window, "ZoomReducedPrint", tr("Reduced Print Proof"), reduced);
    connect(ZoomReducedPrint, &QAction::triggered, this, &FrameZoom::askForReducedPrint);
    const std::array ruler{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_8)};
    ZoomMatchRuler =
        addZoomAction(window, "ZoomMatchRuler", tr("Match the Screen to a Ruler..."), ruler);
    connect(ZoomMatchRuler, &QAction::triggered, this, &FrameZoom::matchScreenRuler);
    connect(ZoomIn, &QAction::triggered, this, &FrameZoom::zoomIn);
    connect(ZoomOut, &QAction::triggered, this, &FrameZoom::zoomOut);
    connect(ZoomActual, &QAction::triggered, this, &FrameZoom::zoomToActualSize);
    connect(ZoomFit, &QAction::triggered, this, &FrameZoom::zoomToFit);
    // The filter gets the view's wheel events first, so eventFilter can consume one before the
    // view or the scroll area acts on it.
    view_.installEventFilter(this);
}

QAction* FrameZoom::addZoomAction(QWidget& window, const char* name, const QString& text,
                                  std::span<const QKeySequence> chords) {
    auto* action = new QAction(text, this);
    action->setObjectName(QLatin1String(name));
    action->setShortcuts(QList<QKeySequence>(chords.begin(), chords.end()));
    window.addAction(action);
    return action;
}

QString zoomPercentText(double zoom) {
    // Rounding to tenths of a percent comes before the choice of decimals: 0.125 gives 125 and
    // "12.5 %", while 0.99996 gives 1000 and "100 %", not "100.0 %".
    const double tenths = std::round(zoom * 1000.0);
    const bool whole = std::fmod(tenths, 10.0) == 0.0;
    return QStringLiteral("%1 %").arg(tenths / 10.0, 0, 'f', whole ? 0 : 1);
}

void FrameZoom::zoomIn() {
    view_.endReprint();
    zoomAbout(nextZoomStep(view_.zoom(), 1), visibleMiddle());
}

void FrameZoom::zoomOut() {
    view_.endReprint();
    zoomAbout(nextZoomStep(view_.zoom(), -1), visibleMiddle());
}

void FrameZoom::zoomToActualSize() {
    view_.endReprint();
    zoomAbout(1.0, visibleMiddle());
}

void FrameZoom::zoomToFit() {
    view_.endReprint();
    const QSize room = scroller_.viewport()->size();
    const QSize frame = view_.frameSize();
    const double ratio = view_.devicePixelRatioF();
    // The viewport is in logical pixels, so the ratio converts it to the device pixels zoom counts
    // in. At ratio 1, 800 by 600 for a 1600 by 1600 frame gives min(0.5, 0.375) = 0.375.
    double fit =
        std::min(room.width() * ratio / frame.width(), room.height() * ratio / frame.height());
    if (fit >= 1.0) {
        fit = std::min(std::floor(fit), std::end(kZoomSteps)[-1]);
    }
    view_.setZoom(fit);
    emit zoomed(fit);
    view_.resize(view_.zoomedSize());
    fitContentToChildren();
    scroller_.ensureWidgetVisible(&view_, 0, 0);
}

// Device pixels a picture pixel takes on the view's screen for the picture's size on paper.
double FrameZoom::printSizeZoom() const {
    const double screenDpi = settings_.screenDpi().value_or(view_.screen()->physicalDotsPerInch());
    return screenDpi * view_.devicePixelRatioF() / view_.pictureDpi();
}

void FrameZoom::zoomToPrintSize() {
    view_.endReprint();
    zoomAbout(printSizeZoom(), visibleMiddle());
}

void FrameZoom::zoomToReducedPrint(int percent, double outputDpi) {
    reduction_ = std::clamp(percent, 1, 100);
    view_.endReprint();
    const double scale = reduction_ / 100.0;
    // The first argument is printer pixels per picture pixel: 80 % of a 600 dpi picture at 1200
    // dpi gives 1.6. A successful reprint already holds the reduction, so print size is enough;
    // otherwise the zoom carries the factor.
    if (view_.showReprint(scale * outputDpi / view_.pictureDpi(), outputDpi)) {
        zoomAbout(printSizeZoom(), visibleMiddle());
    } else {
        zoomAbout(printSizeZoom() * scale, visibleMiddle());
    }
}

void FrameZoom::matchScreenRuler() {
    const double now = settings_.screenDpi().value_or(view_.screen()->physicalDotsPerInch());
    if (const std::optional<double> matched = dialogs_.matchScreenRuler(view_.window(), now)) {
        settings_.keepScreenDpi(std::clamp(*matched, kScreenDpiRange[0], kScreenDpiRange[1]));
        zoomToPrintSize();
    }
}

void FrameZoom::askForReducedPrint() {
    // Ended before pictureDpi is read, so that the resolution offered at first comes from the
    // picture and not from a proof on show.
    view_.endReprint();
    const ReducedPrint asked{
        reduction_, outputDpi_.value_or(static_cast<int>(std::lround(view_.pictureDpi())))};
    if (const std::optional<ReducedPrint> chosen =
            dialogs_.askReducedPrint(view_.window(), asked)) {
        outputDpi_ = chosen->outputDpi;
        zoomToReducedPrint(chosen->percent, chosen->outputDpi);
    }
}

void FrameZoom::zoomAbout(double zoom, QPointF anchor) {
    const double before = view_.zoom();
    // Taken before the zoom changes, as afterwards the anchor would map elsewhere.
    const QPoint onViewport = view_.mapTo(scroller_.viewport(), anchor.toPoint());
    view_.setZoom(zoom);
    emit zoomed(zoom);
    view_.resize(view_.zoomedSize());
    fitContentToChildren();
    const double grown = view_.zoom() / before;
    // With the view at x 228 and the anchor at x 100, going from 1.0 to 2.0 puts the point at 428;
    // if it stood at 300 in the viewport, the bar goes to 128. pos() counts from the view's
    // parent, so the view must be a direct child of the content.
    const QPoint anchorInContent = view_.pos() + (anchor * grown).toPoint();
    scroller_.horizontalScrollBar()->setValue(anchorInContent.x() - onViewport.x());
    scroller_.verticalScrollBar()->setValue(anchorInContent.y() - onViewport.y());
}

void FrameZoom::fitViewToFrame() {
    view_.resize(view_.zoomedSize());
    fitContentToChildren();
}

// The middle of the part of the view in sight, in the view's coordinates.
QPointF FrameZoom::visibleMiddle() const {
    // With the view scrolled out of sight the intersection is null, and its centre (0, 0) makes
    // the view's top-left corner the anchor.
    const QRect room(view_.mapFrom(scroller_.viewport(), QPoint(0, 0)),
                     scroller_.viewport()->size());
    return QRectF(room & view_.rect()).center();
}

// The content widget as large as the controls it holds, so that it scrolls to the zoomed
// view's edges and no further.
void FrameZoom::fitContentToChildren() const {
    QWidget* content = scroller_.widget();
    QRect all;
    for (const QWidget* child : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        all |= child->geometry();
    }
    // QRect::right() is the last column inside: a view at x 228 and 1600 wide ends at 1827, which
    // needs a width of 1828.
    content->setFixedSize(all.right() + 1, all.bottom() + 1);
}

bool FrameZoom::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &view_ || event->type() != QEvent::Wheel) {
        return QObject::eventFilter(watched, event);
    }
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (!(wheel->modifiers() & Qt::ControlModifier)) {
        // Drops a leftover part of a notch, so that it cannot count towards a later Ctrl gesture.
        pendingWheel_ = 0;
        return false;
    }
    pendingWheel_ += wheel->angleDelta().y();
    // Smaller deltas add up until they make a notch. Division truncates towards zero, so -150
    // gives one notch out and leaves -30.
    const int notches = pendingWheel_ / kWheelNotch;
    pendingWheel_ -= notches * kWheelNotch;
    double zoom = view_.zoom();
    for (int i = 0; i < std::abs(notches); ++i) {
        zoom = nextZoomStep(zoom, notches);
    }
    if (notches != 0) {
        view_.endReprint();
        zoomAbout(zoom, wheel->position());
    }
    // Consumed even without a full notch, so that the content does not scroll while Ctrl is held.
    wheel->accept();
    return true;
}

}  // namespace halvo::app
