#include "frame_view.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "area_average.h"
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
    reduced_ = QImage();
    update();
}

void FrameView::setZoom(double zoom) {
    zoom_ = zoom >= 1.0 ? std::floor(zoom) : zoom;
    reduced_ = QImage();
    update();
}

QSize FrameView::zoomedSize() const {
    const double scale = zoom_ / devicePixelRatioF();
    return {static_cast<int>(std::ceil(frame_.width() * scale - 1e-9)),
            static_cast<int>(std::ceil(frame_.height() * scale - 1e-9))};
}

const QImage& FrameView::scaledImage() {
    if (zoom_ >= 1.0 || image_.isNull()) {
        return image_;
    }
    if (reduced_.isNull()) {
        const QSize size(std::max(1, static_cast<int>(std::lround(image_.width() * zoom_))),
                         std::max(1, static_cast<int>(std::lround(image_.height() * zoom_))));
        reduced_ = areaAverage(image_, size);
    }
    return reduced_;
}

void FrameView::paintEvent(QPaintEvent* event) {
    if (image_.isNull()) {
        return;
    }
    QPainter painter(this);
    if (zoom_ > 1.0) {
        paintEnlarged(painter, event->rect());
        return;
    }
    // The exposed part in device pixels, drawn at the screen's scale factor so that each image
    // pixel covers one device pixel.
    const double ratio = devicePixelRatioF();
    const QImage& shown = scaledImage();
    const QRect device = QRectF(QRectF(event->rect()).topLeft() * ratio,
                                QRectF(event->rect()).bottomRight() * ratio + QPointF(1, 1))
                             .toAlignedRect();
    const QRect part = device & shown.rect();
    if (part.isEmpty()) {
        return;
    }
    painter.drawImage(QRectF(QPointF(part.topLeft()) / ratio, QSizeF(part.size()) / ratio), shown,
                      QRectF(part));
}

// Each picture pixel as a square of zoom x zoom device pixels, for the exposed part only.
void FrameView::paintEnlarged(QPainter& painter, const QRect& exposed) {
    const double ratio = devicePixelRatioF();
    const int factor = static_cast<int>(zoom_);
    const QRectF device(QPointF(exposed.topLeft()) * ratio,
                        QPointF(exposed.bottomRight() + QPoint(1, 1)) * ratio);
    const QRect source = QRect(QPoint(static_cast<int>(std::floor(device.left() / factor)),
                                      static_cast<int>(std::floor(device.top() / factor))),
                               QPoint(static_cast<int>(std::ceil(device.right() / factor)) - 1,
                                      static_cast<int>(std::ceil(device.bottom() / factor)) - 1)) &
                         image_.rect();
    if (source.isEmpty()) {
        return;
    }
    QImage piece = image_.copy(source).scaled(source.size() * factor, Qt::IgnoreAspectRatio,
                                              Qt::FastTransformation);
    piece.setDevicePixelRatio(ratio);
    painter.drawImage(QPointF(source.topLeft() * factor) / ratio, piece);
}

}  // namespace halvo::app
