/*
 * Turns arrow keys and wheel movement into single steps of the scroll bar's value. Keys act at
 * once through triggerAction, while the wheel gathers in pendingWheel_ until a whole notch is
 * reached.
 */
#include "parameter_scroll_bar.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace halvo::app {
namespace {

constexpr int kWheelNotch = 120;

}  // namespace

ParameterScrollBar::ParameterScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
    setInvertedControls(false);
}

void ParameterScrollBar::keyPressEvent(QKeyEvent* event) {
    // Arrows on the numeric keypad carry KeypadModifier, so it counts as unmodified.
    if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier) {
        QScrollBar::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_Right:
        case Qt::Key_Up:
            triggerAction(SliderSingleStepAdd);
            break;
        case Qt::Key_Left:
        case Qt::Key_Down:
            triggerAction(SliderSingleStepSub);
            break;
        default:
            QScrollBar::keyPressEvent(event);
            return;
    }
    event->accept();
}

void ParameterScrollBar::wheelEvent(QWheelEvent* event) {
    if (!hasFocus() || event->modifiers() != Qt::NoModifier) {
        pendingWheel_ = 0;
        event->ignore();
        return;
    }
    const QPoint delta = event->angleDelta();
    pendingWheel_ += delta.y() != 0 ? delta.y() : delta.x();
    const int notches = pendingWheel_ / kWheelNotch;
    // Division truncates towards zero and the rest keeps its sign: 150 gives one step and leaves
    // 30, -150 one step down and -30.
    pendingWheel_ -= notches * kWheelNotch;
    setValue(value() + notches * singleStep());
    event->accept();
}

}  // namespace halvo::app
