#include <QByteArray>

#include <cstdint>
#include <optional>

#include "halvo/io/page_size.h"
#include "vector_scene.h"

namespace halvo::io::vector {
namespace {

// v / 2 in decimal, exactly: "12", "-2.5".
QByteArray half(std::int64_t v) {
    QByteArray text = QByteArray::number(v / 2);
    if (v % 2 != 0) {
        if (v < 0 && v / 2 == 0) {
            text.prepend('-');
        }
        text += ".5";
    }
    return text;
}

QByteArray number(std::int64_t v) {
    return QByteArray::number(v);
}

QByteArray paint(const std::optional<Colour>& c) {
    return c ? hexColour(*c) : QByteArrayLiteral("none");
}

// The attributes a run of drawables shares, set once on their group.
QByteArray groupStyle(const Drawable& d) {
    if (d.form == Drawable::Form::Ring) {
        return "fill=\"" + paint(d.fill) + "\" stroke=\"" + paint(d.stroke) +
               "\" stroke-width=\"1\"";
    }
    return "fill=\"" + paint(d.fill) + "\"";
}

// One drawable as an element without colours; its group gives them.
QByteArray element(const Drawable& d) {
    const Rect& b = d.box;
    if (d.form == Drawable::Form::Box) {
        return "<rect x=\"" + number(b.left) + "\" y=\"" + number(b.top) + "\" width=\"" +
               number(b.width()) + "\" height=\"" + number(b.height()) + "\"/>\n";
    }
    const std::int64_t inset = d.form == Drawable::Form::Ring ? 1 : 0;
    return "<ellipse cx=\"" + half(std::int64_t{b.left} + b.right) + "\" cy=\"" +
           half(std::int64_t{b.top} + b.bottom) + "\" rx=\"" + half(b.width() - inset) +
           "\" ry=\"" + half(b.height() - inset) + "\"/>\n";
}

QByteArray image(const Picture& picture, PngStyle style) {
    return "<image x=\"0\" y=\"0\" width=\"" + number(picture.width()) + "\" height=\"" +
           number(picture.height()) +
           "\" preserveAspectRatio=\"none\" image-rendering=\"optimizeSpeed\" "
           "xlink:href=\"data:image/png;base64," +
           pngBytes(picture, style).toBase64() + "\"/>\n";
}

// The shapes in one pass, consecutive drawables of one style gathered in a group.
void appendShapes(QByteArray& out, const ShapeLog& shapes, Pass pass) {
    QByteArray open;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const std::optional<Drawable> d = drawableOf(shapes[i], pass);
        if (!d) {
            continue;
        }
        const QByteArray style = groupStyle(*d);
        if (style != open) {
            out += open.isEmpty() ? QByteArray() : QByteArrayLiteral("</g>\n");
            out += "<g " + style + ">\n";
            open = style;
        }
        out += element(*d);
    }
    if (!open.isEmpty()) {
        out += "</g>\n";
    }
}

// The page's content: white unless transparent, the base, then the shapes in the pass.
void appendContent(QByteArray& out, const Scene& scene, Pass pass) {
    const bool opaque = !scene.options.transparent;
    if (opaque) {
        out += "<rect width=\"" + number(scene.width) + "\" height=\"" + number(scene.height) +
               "\" fill=\"#ffffff\"/>\n";
    }
    if (scene.base != nullptr) {
        out += image(*scene.base, opaque ? PngStyle::Opaque : PngStyle::Transparent);
    }
    if (scene.shapes != nullptr) {
        appendShapes(out, *scene.shapes, pass);
    }
}

// Where transparent white must hide ink beneath it, the whole page is masked by its ink:
// the mask draws every shape white where it leaves ink and black where it leaves white.
void appendMask(QByteArray& out, const Scene& scene) {
    out += "<mask id=\"ink\" maskUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"" +
           number(scene.width) + "\" height=\"" + number(scene.height) + "\">\n";
    if (scene.base != nullptr) {
        out += image(*scene.base, PngStyle::InkMask);
    }
    appendShapes(out, *scene.shapes, Pass::InkMask);
    out += "</mask>\n";
}

QByteArray header(const Scene& scene) {
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (scene.overflowed) {
        out += kOverflowComment;
    }
    const QByteArray w = number(scene.width);
    const QByteArray h = number(scene.height);
    out +=
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "version=\"1.1\" width=\"" +
        QByteArray::fromStdString(svgPageLength(scene.width, scene.options.dpi)) + "\" height=\"" +
        QByteArray::fromStdString(svgPageLength(scene.height, scene.options.dpi)) +
        "\" viewBox=\"0 0 " + w + " " + h + "\">\n<defs>\n<clipPath id=\"page\"><rect width=\"" +
        w + "\" height=\"" + h + "\"/></clipPath>\n";
    return out;
}

}  // namespace

QByteArray svgBytes(const Scene& scene) {
    QByteArray out = header(scene);
    const bool erasing = needsErasing(scene);
    if (erasing) {
        appendMask(out, scene);
    }
    out += erasing ? "</defs>\n<g clip-path=\"url(#page)\" mask=\"url(#ink)\">\n"
                   : "</defs>\n<g clip-path=\"url(#page)\">\n";
    // Under the mask every colour is drawn; without it transparent white is left undrawn.
    const bool inkOnly = scene.options.transparent && !erasing;
    appendContent(out, scene, inkOnly ? Pass::Ink : Pass::Opaque);
    out += "</g>\n</svg>\n";
    return out;
}

}  // namespace halvo::io::vector
