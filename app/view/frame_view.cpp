#include "frame_view.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "halvo/io/image_io.h"
#include "halvo/patterns/reprint.h"
#include "low_pass.h"

namespace halvo::app {
namespace {

// The bits as a two-colour Qt image: without a copy where their rows are 32-bit aligned, as
// Qt's scan lines must be, cleanup(info) running when its last copy ends; else (a sheet a few
// pixels wide) copied row by row, cleanup(info) running at once.
QImage imageOfBits(const BitPicture& bits, QImageCleanupFunction cleanup = nullptr,
                   void* info = nullptr) {
    QImage image;
    if (bits.strideBytes() % 4 == 0) {
        image =
            QImage(bits.row(0).data(), bits.width(), bits.height(),
                   static_cast<qsizetype>(bits.strideBytes()), QImage::Format_Mono, cleanup, info);
    } else {
        image = QImage(bits.width(), bits.height(), QImage::Format_Mono);
        for (std::int32_t y = 0; y < bits.height(); ++y) {
            std::memcpy(image.scanLine(y), bits.row(y).data(), bits.rowBytes());
        }
        if (cleanup != nullptr) {
            cleanup(info);
        }
    }
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    return image;
}

void releaseSnapshot(void* snapshot) {
    delete static_cast<FrameSnapshot*>(snapshot);
}

}  // namespace

// The image reads the pixels of a snapshot of the frame, which it keeps: they never change.
QImage imageOf(const Frame& frame) {
    auto kept = std::make_unique<FrameSnapshot>(frame.snapshot());
    QImage image;
    if (const BitPicture* bits = kept->bits()) {
        image = imageOfBits(*bits, releaseSnapshot, kept.get());
    } else if (const Picture* picture = kept->picture(); picture != nullptr && !picture->empty()) {
        image = QImage(reinterpret_cast<const uchar*>(picture->pixels().data()), picture->width(),
                       picture->height(), static_cast<qsizetype>(picture->width()) * 4,
                       QImage::Format_RGB32, releaseSnapshot, kept.get());
    }
    if (!image.isNull()) {
        static_cast<void>(kept.release());
    }
    return image;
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

namespace {

constexpr double kFramePictureDpi = 96.0;  // as kPatternDpi

// The device pixels an exposed part of the control covers, at the scale factor.
QRect exposedDevicePixels(const QRect& exposed, double ratio) {
    return QRectF(QPointF(exposed.topLeft()) * ratio,
                  QPointF(exposed.bottomRight() + QPoint(1, 1)) * ratio)
        .toAlignedRect();
}

}  // namespace

void FrameView::showSheet(const BitPicture* sheet, double dpi) {
    sheet_ = sheet != nullptr && !sheet->empty() ? sheet : nullptr;
    sheetDpi_ = dpi;
    reprint_.reset();
    refresh();
}

std::optional<BitPicture> FrameView::reprintAt(double scale) const {
    const BitPicture* bits = sheet_ != nullptr ? sheet_ : frame_.bitsIfBilevel();
    if (bits == nullptr) {
        return std::nullopt;
    }
    Outcome<BitPicture> printed = reprinted(*bits, scale);
    if (!printed) {
        return std::nullopt;
    }
    return std::move(printed).value();
}

bool FrameView::showReprint(double scale, double outputDpi) {
    std::optional<BitPicture> printed = reprintAt(scale);
    if (!printed) {
        return false;
    }
    reprint_ = std::move(printed);
    reprintScale_ = scale;
    reprintDpi_ = outputDpi;
    takeImage();
    return true;
}

void FrameView::endReprint() {
    if (reprint_) {
        reprint_.reset();
        refresh();
    }
}

QSize FrameView::frameSize() const {
    if (const BitPicture* bits = shownBits()) {
        return {bits->width(), bits->height()};
    }
    return {frame_.width(), frame_.height()};
}

double FrameView::pictureDpi() const {
    if (reprint_) {
        return reprintDpi_;
    }
    return sheet_ != nullptr ? sheetDpi_ : kFramePictureDpi;
}

void FrameView::changeSheet(const BitPicture* sheet, const QRect& changed) {
    sheet_ = sheet;
    image_ = imageOfBits(*sheet_);
    reduced_ = QImage();
    const double scale = zoom_ / devicePixelRatioF();
    update(QRectF(QPointF(changed.topLeft()) * scale,
                  QPointF(changed.bottomRight() + QPoint(1, 1)) * scale)
               .toAlignedRect()
               .adjusted(-1, -1, 1, 1));
}

void FrameView::repaintRows(std::int32_t top, std::int32_t bottom) {
    const double scale = zoom_ / devicePixelRatioF();
    const int from = static_cast<int>(std::floor(top * scale));
    const int to = static_cast<int>(std::ceil(bottom * scale));
    update(QRect(0, from, width(), to - from + 1));
}

QRect FrameView::visiblePictureRect() const {
    const QRect seen = visibleRegion().boundingRect();
    if (seen.isEmpty()) {
        return {};
    }
    const double scale = devicePixelRatioF() / zoom_;
    const QSize whole = frameSize();
    const int left = static_cast<int>(std::floor(seen.left() * scale));
    const int top = static_cast<int>(std::floor(seen.top() * scale));
    const int right = static_cast<int>(std::ceil((seen.right() + 1) * scale));
    const int bottom = static_cast<int>(std::ceil((seen.bottom() + 1) * scale));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & QRect(QPoint(0, 0), whole);
}

void FrameView::refresh() {
    if (reprint_) {
        reprint_ = reprintAt(reprintScale_);
    }
    takeImage();
}

void FrameView::takeImage() {
    if (const BitPicture* bits = shownBits()) {
        image_ = imageOfBits(*bits);
        reduced_ = QImage();
        update();
        return;
    }
    // A black-and-white frame is shown from its bits (copied, as the frame may change before
    // the next paint), so showing it never widens it to 32 bits.
    if (const BitPicture* bits = frame_.bitsIfBilevel()) {
        image_ = imageOfBits(*bits).copy();
        reduced_ = QImage();
        update();
        return;
    }
    const Picture* picture = frame_.pictureIfAny();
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
    const double scale = zoom_ / devicePixelRatioF();
    const QSize whole = frameSize();
    return {static_cast<int>(std::ceil(whole.width() * scale - 1e-9)),
            static_cast<int>(std::ceil(whole.height() * scale - 1e-9))};
}

const QImage& FrameView::scaledImage() {
    if (zoom_ >= 1.0 || image_.isNull()) {
        return image_;
    }
    if (reduced_.isNull()) {
        const QSize size(std::max(1, static_cast<int>(std::lround(image_.width() * zoom_))),
                         std::max(1, static_cast<int>(std::lround(image_.height() * zoom_))));
        reduced_ = lowPassReduce(image_, size);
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
    if (zoom_ < 1.0 && shownBits() != nullptr) {
        paintReducedSheet(painter, event->rect());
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

// Each device pixel of the exposed part shows the picture pixel it falls in: at a whole zoom
// every picture pixel is a square of zoom x zoom device pixels.
void FrameView::paintEnlarged(QPainter& painter, const QRect& exposed) {
    const double ratio = devicePixelRatioF();
    const QRect shown(0, 0, static_cast<int>(std::ceil(image_.width() * zoom_)),
                      static_cast<int>(std::ceil(image_.height() * zoom_)));
    const QRect device = exposedDevicePixels(exposed, ratio) & shown;
    if (device.isEmpty()) {
        return;
    }
    const auto sourceOf = [this](int d, int last) {
        return std::min(static_cast<int>(d / zoom_), last);
    };
    std::vector<int> columns(static_cast<std::size_t>(device.width()));
    for (int x = 0; x < device.width(); ++x) {
        columns[static_cast<std::size_t>(x)] = sourceOf(device.left() + x, image_.width() - 1);
    }
    // The picture pixels under the part, as 32-bit pixels (a sheet's are one bit).
    const int firstColumn = columns.front();
    const int firstRow = sourceOf(device.top(), image_.height() - 1);
    const QRect under(QPoint(firstColumn, firstRow),
                      QPoint(columns.back(), sourceOf(device.bottom(), image_.height() - 1)));
    const QImage source = image_.copy(under).convertToFormat(QImage::Format_RGB32);
    QImage piece(device.size(), QImage::Format_RGB32);
    for (int y = 0; y < device.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(
            source.constScanLine(sourceOf(device.top() + y, image_.height() - 1) - firstRow));
        auto* to = reinterpret_cast<QRgb*>(piece.scanLine(y));
        for (std::size_t x = 0; x < columns.size(); ++x) {
            to[x] = from[columns[x] - firstColumn];
        }
    }
    piece.setDevicePixelRatio(ratio);
    painter.drawImage(QPointF(device.topLeft()) / ratio, piece);
}

// A reduced sheet: each device pixel of the exposed part is the low-pass filtered grey of the
// sheet about it, averaged straight from the bits so that no image of the whole sheet is made.
void FrameView::paintReducedSheet(QPainter& painter, const QRect& exposed) {
    const double ratio = devicePixelRatioF();
    const QRect shown(QPoint(0, 0), zoomedSize() * ratio);
    const QRect device = exposedDevicePixels(exposed, ratio) & shown;
    if (device.isEmpty()) {
        return;
    }
    QImage piece = lowPassReduce(*shownBits(), device, zoom_);
    piece.setDevicePixelRatio(ratio);
    painter.drawImage(QPointF(device.topLeft()) / ratio, piece);
}

}  // namespace halvo::app
