#pragma once

#include <QImage>
#include <QWidget>

#include "halvo/patterns/frame.h"

namespace halvo::app {

// The frame's picture as a Qt image, pixel for pixel; a null image while the frame has none.
// Never creates the picture.
QImage imageOf(const Frame& frame);
// The frame's picture as a Qt image, or while it has none the white picture of the control's
// size that reading the frame would create; never creates the picture itself.
QImage pictureOrWhiteOf(const Frame& frame);

// A picture control: shows its frame's picture one screen pixel per picture pixel from the
// top-left corner, cut to the control; where the picture is smaller or absent the window's
// background shows through. It paints straight from the picture's pixels, as refresh() found
// the picture: handlers change pictures, and the window refreshes after every handler.
class FrameView final : public QWidget {
  public:
    // Shows `frame`, which must outlive the control; nothing until the first refresh().
    FrameView(const Frame& frame, QWidget* parent);

    // Looks at the frame's picture anew (none while the frame has none) and repaints.
    void refresh();
    // The image being shown, over the picture's pixels; a null image while there is none.
    const QImage& shownImage() const { return image_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const Frame& frame_;
    QImage image_;
};

}  // namespace halvo::app
