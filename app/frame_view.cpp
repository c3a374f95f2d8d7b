#include "frame_view.h"

#include <QPaintEvent>
#include <QPainter>

#include "halvo/io/image_io.h"

namespace halvo::app {

QImage imageOf(const Frame& frame) {
    const Picture* picture = frame.pictureIfAny();
    return picture != nullptr ? io::toQImage(*picture) : QImage();
}

QImage pictureOrWhiteOf(const Frame& frame) {
    if (frame.hasPicture()) {
        return imageOf(frame);
    }
    QImage white(frame.width(), frame.height(), QImage::Format_RGB32);
    white.fill(Qt::white);
    return white;
}

FrameView::FrameView(const Frame& frame, QWidget* parent) : QWidget(parent), frame_(frame) {}

void FrameView::refresh() {
    const Picture* picture = frame_.pictureIfAny();
    image_ = picture != nullptr ? io::viewOf(*picture) : QImage();
    update();
}

void FrameView::paintEvent(QPaintEvent* event) {
    const QRect area = event->rect() & image_.rect();
    if (area.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.drawImage(area.topLeft(), image_, area);
}

}  // namespace halvo::app
