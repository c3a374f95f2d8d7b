/*
 * Paints a frame's picture at a zoom counted in device pixels per picture pixel. refresh() takes
 * up the picture and setZoom() the scale; both drop the reduced copy and ask for a repaint.
 * paintEvent() then draws just the exposed part: above zoom 1 paintEnlarged() repeats picture
 * pixels, otherwise scaledImage() supplies the picture itself or an area-averaged copy cached
 * until the next refresh or zoom change.
 */
#include "frame_view.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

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
    // The image lies over the picture's own pixels, so refresh() must run again once the frame's
    // picture is replaced.
    image_ = picture != nullptr ? io::viewOf(*picture) : QImage();
    reduced_ = QImage();
    update();
}

void FrameView::setZoom(double zoom) {
    zoom_ = zoom;
    reduced_ = QImage();
    update();
}

QSize FrameView::zoomedSize() const {
    // Converts device pixels to Qt's logical ones and rounds up so that no part is cut: 101 pixels
    // at zoom 1 and ratio 2 need 50.5, hence 51. The small subtraction absorbs floating-point
    // noise: 100 * 1.1 comes out just above 110 and would otherwise give 111.
    const double scale = zoom_ / devicePixelRatioF();
    return {static_cast<int>(std::ceil(frame_.width() * scale - 1e-9)),
            static_cast<int>(std::ceil(frame_.height() * scale - 1e-9))};
}

const QImage& FrameView::scaledImage() {
    if (zoom_ >= 1.0 || image_.isNull()) {
        return image_;
    }
    if (reduced_.isNull()) {
        // At least one pixel a side: a width of 3 at zoom 0.1 rounds to 0, and areaAverage()
        // returns a null image for an empty size, which would also leave the cache looking
        // unfilled.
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
    // QRectF's bottomRight() is the true outer edge. At ratio 1.5, logical columns 3 to 12 run
    // from 4.5 to 19.5; with the extra pixel and outward rounding, device columns 4 to 20 are
    // drawn, covering partly exposed ones.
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

// Each device pixel of the exposed part shows the picture pixel it falls in: at a whole zoom
// every picture pixel is a square of zoom x zoom device pixels.
void FrameView::paintEnlarged(QPainter& painter, const QRect& exposed) {
    const double ratio = devicePixelRatioF();
    const QRect shown(0, 0, static_cast<int>(std::ceil(image_.width() * zoom_)),
                      static_cast<int>(std::ceil(image_.height() * zoom_)));
    // QRect's bottomRight() is the last pixel inside, so one is added to reach the outer edge
    // before scaling.
    const QRect device = QRectF(QPointF(exposed.topLeft()) * ratio,
                                QPointF(exposed.bottomRight() + QPoint(1, 1)) * ratio)
                             .toAlignedRect() &
                         shown;
    if (device.isEmpty()) {
        return;
    }
    const auto sourceOf = [this](int d, int last) {
        // At zoom 1.5 a picture 3 wide fills 5 device columns, which map to 0, 0, 1, 2, 2. The
        // bound keeps the index inside the picture should rounding lift the quotient to its side.
        return std::min(static_cast<int>(d / zoom_), last);
    };
    // The column mapping is the same for each row, so it is worked out once.
    std::vector<int> columns(static_cast<std::size_t>(device.width()));
    for (int x = 0; x < device.width(); ++x) {
        columns[static_cast<std::size_t>(x)] = sourceOf(device.left() + x, image_.width() - 1);
    }
    QImage piece(device.size(), QImage::Format_RGB32);
    for (int y = 0; y < device.height(); ++y) {
        // Rows are read as four-byte QRgb values, which requires image_ to have a 32-bit format.
        const auto* from = reinterpret_cast<const QRgb*>(
            image_.constScanLine(sourceOf(device.top() + y, image_.height() - 1)));
        auto* to = reinterpret_cast<QRgb*>(piece.scanLine(y));
        for (std::size_t x = 0; x < columns.size(); ++x) {
            to[x] = from[columns[x]];
        }
    }
    // Without the ratio the painter would take the piece's pixels as logical ones and draw it
    // enlarged by the screen's scale.
    piece.setDevicePixelRatio(ratio);
    painter.drawImage(QPointF(device.topLeft()) / ratio, piece);
}

}  // namespace halvo::app
