/*
 * Replays recorded shape calls through QPainter onto one image, then compares that image's pixels
 * with another picture. Each call to draw opens its own painter and starts from a black brush and
 * pen. Colour calls update two local colours and, where the colour changed, the painter.
 * Rectangles are filled from the local brush colour, while ellipses use the brush and pen set in
 * the painter.
 */
#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>

#include "rasterisers.h"

namespace halvo::bench {
namespace {

constexpr int kSide = 1600;

QColor toQColor(Colour c) {
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000U | c));
}

// QPainter on a Format_RGB32 image without anti-aliasing: fillRect for rectangles and
// drawEllipse with a 1-pixel pen, whose box is given one smaller because Qt's outline
// covers the rectangle's right and bottom edges too.
class QPainterRasteriser final : public Rasteriser {
  public:
    QPainterRasteriser() : image_(kSide, kSide, QImage::Format_RGB32) {}

    std::string_view name() const override { return "qpainter"; }

    void draw(std::span<const ShapeCall> calls) override {
        // The painter is local, so its destructor ends painting before differingFrom reads the
        // image, and no brush or pen carries over to the next list.
        QPainter painter(&image_);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // These two must match what the painter holds, because useBrush and usePen skip the
        // painter when the wanted colour equals them.
        Colour brush = kBlack;
        Colour pen = kBlack;
        painter.setBrush(QBrush(toQColor(brush)));
        painter.setPen(QPen(toQColor(pen), 1));
        for (const ShapeCall& call : calls) {
            switch (call.kind) {
                case ShapeCall::Kind::Brush:
                    brush = useBrush(painter, brush, call.colour);
                    break;
                case ShapeCall::Kind::Pen:
                    pen = usePen(painter, pen, call.colour);
                    break;
                case ShapeCall::Kind::Fill:
                    fill(painter, call.rect, brush);
                    break;
                case ShapeCall::Kind::Ellipse:
                    ellipse(painter, normalized(call.rect));
                    break;
            }
        }
    }

    std::size_t differingFrom(const Picture& picture) const override {
        // The image's own row stride is passed on, so the comparison does not assume how Qt lays
        // out its rows.
        return differingPixels(picture, image_.constBits(), image_.bytesPerLine());
    }

  private:
    static Colour useBrush(QPainter& painter, Colour current, Colour wanted) {
        if (wanted != current) {
            painter.setBrush(QBrush(toQColor(wanted)));
        }
        return wanted;
    }
    static Colour usePen(QPainter& painter, Colour current, Colour wanted) {
        if (wanted != current) {
            painter.setPen(QPen(toQColor(wanted), 1));
        }
        return wanted;
    }
    static void fill(QPainter& painter, Rect r, Colour brush) {
        if (!r.isEmpty()) {
            // This overload takes the colour directly and draws no outline, so the pen has no
            // effect on rectangles.
            painter.fillRect(
                QRect(r.left, r.top, static_cast<int>(r.width()), static_cast<int>(r.height())),
                toQColor(brush));
        }
    }
    static void ellipse(QPainter& painter, Rect b) {
        if (!b.isEmpty()) {
            // A box 10 wide from x = 0 is passed as 9 wide, and its outline then covers x = 0 to
            // 9, ten pixels.
            painter.drawEllipse(QRect(b.left, b.top, static_cast<int>(b.width() - 1),
                                      static_cast<int>(b.height() - 1)));
        }
    }

    QImage image_;
};

}  // namespace

std::unique_ptr<Rasteriser> makeQPainterRasteriser() {
    return std::make_unique<QPainterRasteriser>();
}

}  // namespace halvo::bench
