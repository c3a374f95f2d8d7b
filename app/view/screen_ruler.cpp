/*
 * Draws a bar meant to be 100 mm long at the resolution in a spin box, so that a user who fits it
 * to a real ruler finds the screen's true dots per inch. The spin box holds the value: its changes
 * go to the bar, which recomputes its length and repaints, and dotsPerInch() reads it back. The
 * dialog saves nothing, so keeping an accepted result is up to the caller.
 */
#include "screen_ruler.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "window/services.h"

namespace halvo::app {
namespace {

constexpr double kRulerMm = 100.0;
constexpr double kMmPerInch = 25.4;

// A bar kRulerMm long at the resolution it is given, with a tick every 10 mm.
class RulerBar final : public QWidget {
  public:
    explicit RulerBar(QWidget* parent) : QWidget(parent) { setMinimumHeight(40); }

    void setDotsPerInch(double dotsPerInch) {
        dotsPerInch_ = dotsPerInch;
        // The resolution is stored first, since length() reads it. At 96 dpi the bar is 377.95
        // pixels long, so the minimum width is 378 + 24 = 402, with a margin at both ends.
        setMinimumWidth(static_cast<int>(std::ceil(length(kRulerMm))) + 2 * kMargin);
        update();
    }

  protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(Qt::black);
        const double top = 8;
        const double bottom = height() - 8.0;
        painter.fillRect(QRectF(kMargin, top, length(kRulerMm), 6), Qt::black);
        for (int mm = 0; mm <= static_cast<int>(kRulerMm); mm += 10) {
            const double x = kMargin + length(mm);
            // Ticks at 0, 50 and 100 mm reach the bottom, the others halfway.
            painter.drawLine(QPointF(x, top),
                             QPointF(x, mm % 50 == 0 ? bottom : (top + bottom) / 2));
        }
    }

  private:
    static constexpr int kMargin = 12;
    double length(double mm) const { return mm / kMmPerInch * dotsPerInch_; }
    double dotsPerInch_ = 96.0;
};

}  // namespace

ScreenRulerDialog::ScreenRulerDialog(double dotsPerInch, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("screenRuler"));
    setWindowTitle(tr("Match the Screen to a Ruler"));
    auto* layout = new QVBoxLayout(this);
    auto* how = new QLabel(
        tr("Hold a ruler to the screen and change the resolution until the bar is 100 mm long. "
           "The print-size view (Ctrl+8) then shows pictures at their size on paper."),
        this);
    how->setWordWrap(true);
    layout->addWidget(how);
    auto* bar = new RulerBar(this);
    layout->addWidget(bar);
    dotsPerInch_ = new QDoubleSpinBox(this);
    dotsPerInch_->setObjectName(QStringLiteral("screenRulerDpi"));
    // The range and decimals come before the value, because the box clamps and rounds what it is
    // set to.
    dotsPerInch_->setRange(kScreenDpiRange[0], kScreenDpiRange[1]);
    dotsPerInch_->setDecimals(1);
    dotsPerInch_->setSingleStep(0.5);
    dotsPerInch_->setSuffix(QStringLiteral(" dpi"));
    connect(dotsPerInch_, &QDoubleSpinBox::valueChanged, bar, &RulerBar::setDotsPerInch);
    dotsPerInch_->setValue(std::clamp(dotsPerInch, kScreenDpiRange[0], kScreenDpiRange[1]));
    // setValue emits nothing when the box already holds that value, and the bar would then stay at
    // its own 96 dpi.
    bar->setDotsPerInch(dotsPerInch_->value());
    auto* form = new QFormLayout;
    form->addRow(tr("Screen resolution"), dotsPerInch_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

double ScreenRulerDialog::dotsPerInch() const {
    return dotsPerInch_->value();
}

}  // namespace halvo::app
