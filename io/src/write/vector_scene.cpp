/*
 * Turns a frame's picture and shape log into what a vector page is built from. sceneOf settles
 * whether the log's shapes or the picture alone stand for the frame, and the scene only points at
 * both, so they must outlive it. Each shape then goes through drawableOf, which maps its colours
 * with inPass before choosing a form, so one shape can take different forms in different passes.
 * needsErasing runs the same mapping over the whole log in drawing order.
 */
#include "vector_scene.h"

#include <QBuffer>
#include <QImageWriter>

#include <algorithm>

namespace halvo::io::vector {
namespace {

// A box this narrow or low on either axis has no inside on the frame: all of it is outline.
constexpr std::int64_t kAllOutlineSide = 2;

bool hasInk(const Picture& picture) {
    const auto& pixels = picture.pixels();
    return std::any_of(pixels.begin(), pixels.end(), [](Colour c) { return c != kWhite; });
}

}  // namespace

Scene sceneOf(const Picture& picture, const ShapeLog* log, const ExportOptions& options) {
    Scene scene{picture.width(), picture.height(), &picture, nullptr, options, false};
    if (log == nullptr) {
        return scene;
    }
    scene.overflowed = log->overflowed();
    if (!scene.overflowed) {
        scene.base = log->base();
        scene.shapes = log;
    }
    return scene;
}

std::optional<Colour> inPass(Colour c, Pass pass) {
    switch (pass) {
        case Pass::Opaque:
            return c;
        case Pass::Ink:
            return c == kWhite ? std::nullopt : std::optional<Colour>(c);
        // Both results are drawn: white painted over earlier ink has to turn the mask black again
        // there.
        case Pass::InkMask:
            return c == kWhite ? kBlack : kWhite;
        case Pass::WhiteOnly:
            return c == kWhite ? std::optional<Colour>(kBlack) : std::nullopt;
    }
    return c;
}

std::optional<Drawable> drawableOf(const ShapeLog::Shape& shape, Pass pass) {
    using Form = Drawable::Form;
    const Rect& b = shape.box;
    // A 2 x 9 ellipse with white fill and black outline becomes a black box; its fill is ignored.
    const bool allOutline = b.width() <= kAllOutlineSide || b.height() <= kAllOutlineSide;
    if (shape.kind == ShapeLog::Kind::Rect || allOutline) {
        const auto c =
            inPass(shape.kind == ShapeLog::Kind::Rect ? shape.fill : shape.outline, pass);
        return c ? std::optional<Drawable>(Drawable{Form::Box, b, c, std::nullopt}) : std::nullopt;
    }
    const auto fill = inPass(shape.fill, pass);
    const auto stroke = inPass(shape.outline, pass);
    if (!fill && !stroke) {
        return std::nullopt;
    }
    // Compares mapped colours: red fill with blue outline is a ring in Opaque, but both turn white
    // in InkMask and give a disc.
    if (fill == stroke) {
        return Drawable{Form::Disc, b, fill, std::nullopt};
    }
    return Drawable{Form::Ring, b, fill, stroke};
}

bool needsErasing(const Scene& scene) {
    if (!scene.options.transparent || scene.shapes == nullptr) {
        return false;
    }
    bool inkBefore = scene.base != nullptr && hasInk(*scene.base);
    for (std::size_t i = 0; i < scene.shapes->size(); ++i) {
        const ShapeLog::Shape shape = (*scene.shapes)[i];
        // Tested before this shape's own ink is added, so a white disc with a black outline does
        // not count as erasing itself.
        if (inkBefore && drawableOf(shape, Pass::WhiteOnly)) {
            return true;
        }
        inkBefore = inkBefore || drawableOf(shape, Pass::Ink).has_value();
    }
    return false;
}

QByteArray hexColour(Colour c) {
    // Hex digits come without leading zeros: 255 gives "ff", padded to "#0000ff".
    return "#" + QByteArray::number(c & kRgbBits, 16).rightJustified(6, '0');
}

QByteArray pngBytes(const Picture& picture, PngStyle style) {
    QImage image = exportImage(picture, {kDefaultDpi, style != PngStyle::Opaque});
    if (style == PngStyle::InkMask) {
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            std::transform(line, line + image.width(), line,
                           [](QRgb p) { return qAlpha(p) == 0 ? p : 0xFFFFFFFFU; });
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

}  // namespace halvo::io::vector
