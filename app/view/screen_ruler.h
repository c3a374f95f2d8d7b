#pragma once

#include <QDialog>

class QDoubleSpinBox;

namespace halvo::app {

// The dialog that matches the screen to a real ruler: a bar drawn 100 mm long at the
// resolution in its spin box, which the user changes until the bar measures 100 mm.
class ScreenRulerDialog final : public QDialog {
    Q_OBJECT

  public:
    // Starts at dotsPerInch (logical pixels an inch), kept within kScreenDpiRange.
    ScreenRulerDialog(double dotsPerInch, QWidget* parent);

    // The resolution as the user left it.
    double dotsPerInch() const;

  private:
    QDoubleSpinBox* dotsPerInch_ = nullptr;
};

}  // namespace halvo::app
