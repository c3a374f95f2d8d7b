#include <QBuffer>
#include <QCoreApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <cstddef>
#include <vector>

#include "vector_scene.h"

namespace halvo::io::vector {
namespace {

constexpr double kPointsPerInch = 72.0;

QColor colourOf(Colour c) {
    return QColor::fromRgb(c | 0xFF000000U);
}

QRectF boxOf(const Drawable& d) {
    return {static_cast<double>(d.box.left), static_cast<double>(d.box.top),
            static_cast<double>(d.box.width()), static_cast<double>(d.box.height())};
}

void drawBase(QPainter& painter, const Scene& scene) {
    const Picture& base = *scene.base;
    painter.drawImage(QRectF(0, 0, base.width(), base.height()), exportImage(base, scene.options));
}

void draw(QPainter& painter, const Drawable& d) {
    const QRectF box = boxOf(d);
    switch (d.form) {
        case Drawable::Form::Box:
            painter.fillRect(box, colourOf(*d.fill));
            return;
        case Drawable::Form::Disc:
            painter.setPen(Qt::NoPen);
            painter.setBrush(colourOf(*d.fill));
            painter.drawEllipse(box);
            return;
        case Drawable::Form::Ring:
            painter.setPen(d.stroke ? QPen(colourOf(*d.stroke), 1.0) : QPen(Qt::NoPen));
            painter.setBrush(d.fill ? QBrush(colourOf(*d.fill)) : QBrush(Qt::NoBrush));
            painter.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
            return;
    }
}

// The area draw(d) covers.
QPainterPath areaOf(const Drawable& d) {
    const QRectF box = boxOf(d);
    QPainterPath area;
    if (d.form == Drawable::Form::Box) {
        area.addRect(box);
    } else if (d.form == Drawable::Form::Disc || (d.fill && d.stroke)) {
        area.addEllipse(box);
    } else if (d.fill) {
        area.addEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    } else {
        area.addEllipse(box);
        area.addEllipse(box.adjusted(1.0, 1.0, -1.0, -1.0));
        area.setFillRule(Qt::OddEvenFill);
    }
    return area;
}

// What the white parts of shapes i to the last cover (erased[i]), and how many shapes among
// them have white parts (whites[i]); index size() is the empty tail.
struct WhiteTails {
    std::vector<QPainterPath> erased;
    std::vector<std::size_t> whites;
};

WhiteTails whiteTails(const ShapeLog& shapes) {
    WhiteTails tails{std::vector<QPainterPath>(shapes.size() + 1),
                     std::vector<std::size_t>(shapes.size() + 1, 0)};
    for (std::size_t i = shapes.size(); i-- > 0;) {
        tails.erased[i] = tails.erased[i + 1];
        tails.whites[i] = tails.whites[i + 1];
        if (const auto white = drawableOf(shapes[i], Pass::WhiteOnly)) {
            tails.erased[i] = tails.erased[i].united(areaOf(*white));
            ++tails.whites[i];
        }
    }
    return tails;
}

// Draws the scene's ink with each part clipped away where a later shape leaves white, since
// PDF has no way to paint transparency over what is already drawn.
void drawErasing(QPainter& painter, const Scene& scene) {
    const WhiteTails tails = whiteTails(*scene.shapes);
    QPainterPath page;
    page.addRect(0, 0, scene.width, scene.height);
    std::size_t clipFor = tails.whites[0] + 1;
    const auto clipTo = [&](std::size_t tail) {
        if (tails.whites[tail] != clipFor) {
            clipFor = tails.whites[tail];
            painter.setClipPath(page.subtracted(tails.erased[tail]));
        }
    };
    if (scene.base != nullptr) {
        clipTo(0);
        drawBase(painter, scene);
    }
    for (std::size_t i = 0; i < scene.shapes->size(); ++i) {
        if (const auto ink = drawableOf((*scene.shapes)[i], Pass::Ink)) {
            clipTo(i + 1);
            draw(painter, *ink);
        }
    }
}

void drawPlain(QPainter& painter, const Scene& scene) {
    if (!scene.options.transparent) {
        painter.fillRect(QRectF(0, 0, scene.width, scene.height), Qt::white);
    }
    if (scene.base != nullptr) {
        drawBase(painter, scene);
    }
    if (scene.shapes == nullptr) {
        return;
    }
    const Pass pass = scene.options.transparent ? Pass::Ink : Pass::Opaque;
    for (std::size_t i = 0; i < scene.shapes->size(); ++i) {
        if (const auto d = drawableOf((*scene.shapes)[i], pass)) {
            draw(painter, *d);
        }
    }
}

// A page of the scene's size at its dpi, without margins. PDF pages are whole points, so the
// page can differ from the exact size by up to half a point.
QPageLayout pageLayout(const Scene& scene) {
    const double points = kPointsPerInch / scene.options.dpi;
    return {QPageSize(QSizeF(scene.width * points, scene.height * points), QPageSize::Point,
                      QString(), QPageSize::ExactMatch),
            QPageLayout::Portrait, QMarginsF()};
}

}  // namespace

std::variant<QByteArray, QString> pdfBytes(const Scene& scene) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("Halvo"));
    writer.setResolution(scene.options.dpi);
    if (!writer.setPageLayout(pageLayout(scene))) {
        return QCoreApplication::translate("halvo::io::Save",
                                           "the page size is not one a PDF can have");
    }
    QPainter painter;
    if (!painter.begin(&writer)) {
        return QCoreApplication::translate("halvo::io::Save", "the PDF could not be started");
    }
    painter.setRenderHint(QPainter::LosslessImageRendering);
    // One unit a frame pixel, stretched over the page as it was rounded to whole points.
    const QRect full = writer.pageLayout().fullRectPoints();
    const double perPoint = static_cast<double>(scene.options.dpi) / kPointsPerInch;
    painter.scale(full.width() * perPoint / scene.width, full.height() * perPoint / scene.height);
    if (needsErasing(scene)) {
        drawErasing(painter, scene);
    } else {
        drawPlain(painter, scene);
    }
    // Ending the painter reports success whatever happened, so the file's own end is checked.
    if (!painter.end() || !bytes.trimmed().endsWith("%%EOF")) {
        return QCoreApplication::translate("halvo::io::Save", "the PDF could not be finished");
    }
    return bytes;
}

}  // namespace halvo::io::vector
