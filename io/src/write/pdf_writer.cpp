/*
 * Writes a scene as a one-page PDF and returns its bytes, or the text of an exception thrown while
 * the file is assembled. pdfBytes first builds the content stream as text in pixel coordinates,
 * with appendErasing where white must cut away ink beneath it and appendPlain otherwise; both turn
 * shapes into Drawables and pass them to appendDrawable. The page, the base picture if there is
 * one and the content stream then become objects in that order, because the page refers to them by
 * number.
 */
#include <QPainterPath>
#include <QRectF>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <string>
#include <vector>

#include "halvo/patterns/bilevel_conversion.h"
#include "vector_scene.h"
#include "write/bilevel/pdf_file.h"
#include "write/bilevel/row_deflate.h"
#include "write/tone/mark_text.h"

namespace halvo::io::vector {
namespace {

// Rows of a picture in colour deflated together on a worker.
constexpr std::int32_t kRowsPerBand = 256;
constexpr int kChannelMax = 255;
// Bytes of the content stream deflated together on a worker.
constexpr std::size_t kContentBandBytes = std::size_t{1} << 22;

void appendNumber(std::string& out, double value) {
    tone::appendMilli(out, tone::milli(value));
}

// The operator that sets c as the fill colour (or with stroke the stroke colour): a grey level
// where its channels agree, so that black and white are pure, else RGB.
std::string colourOp(Colour c, bool stroke) {
    const int r = static_cast<int>((c >> 16) & 0xFFU);
    const int g = static_cast<int>((c >> 8) & 0xFFU);
    const int b = static_cast<int>(c & 0xFFU);
    std::string op;
    // One channel stands for all three when they agree: as a fill, 0x808080 gives "0.502 g " and
    // 0xFF0000 gives "1 0 0 rg ".
    for (const int channel : r == g && g == b ? std::vector<int>{r} : std::vector<int>{r, g, b}) {
        appendNumber(op, static_cast<double>(channel) / kChannelMax);
        op += ' ';
    }
    if (r == g && g == b) {
        return op + (stroke ? "G " : "g ");
    }
    return op + (stroke ? "RG " : "rg ");
}

QRectF boxOf(const Drawable& d) {
    return {static_cast<double>(d.box.left), static_cast<double>(d.box.top),
            static_cast<double>(d.box.width()), static_cast<double>(d.box.height())};
}

// The path's subpaths as PDF path operators, each closed.
void appendPath(std::string& out, const QPainterPath& path) {
    const auto point = [&](const QPainterPath::Element& e) {
        appendNumber(out, e.x);
        out += ' ';
        appendNumber(out, e.y);
        out += ' ';
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            // A new subpath first closes the one before it; the last is closed after the loop.
            out += i == 0 ? "" : "h ";
            point(e);
            out += "m ";
        } else if (e.isLineTo()) {
            point(e);
            out += "l ";
        } else if (e.isCurveTo()) {
            // Qt keeps a cubic curve as three elements, two control points and the end point,
            // which is the order PDF's c takes. Skipping two more lands the loop on the next
            // segment.
            point(e);
            point(path.elementAt(i + 1));
            point(path.elementAt(i + 2));
            out += "c ";
            i += 2;
        }
    }
    out += "h ";
}

QPainterPath ellipseIn(const QRectF& box) {
    QPainterPath path;
    path.addEllipse(box);
    return path;
}

void appendDrawable(std::string& out, const Drawable& d) {
    const QRectF box = boxOf(d);
    switch (d.form) {
        case Drawable::Form::Box:
            out += colourOp(*d.fill, false);
            appendPath(out, [&] {
                QPainterPath path;
                path.addRect(box);
                return path;
            }());
            out += "f\n";
            return;
        case Drawable::Form::Disc:
            out += colourOp(*d.fill, false);
            appendPath(out, ellipseIn(box));
            out += "f\n";
            return;
        case Drawable::Form::Ring:
            // The colours are set before the path, as PDF allows no colour operators between
            // building a path and painting it.
            out += d.fill ? colourOp(*d.fill, false) : std::string();
            out += d.stroke ? colourOp(*d.stroke, true) : std::string();
            // The outline is 1 pixel wide and centred on its path, so the half-pixel inset keeps
            // it inside the box: for a box from 0 to 10 the path runs from 0.5 to 9.5 and the
            // outline reaches 0 and 10.
            appendPath(out, ellipseIn(box.adjusted(0.5, 0.5, -0.5, -0.5)));
            out += d.fill && d.stroke ? "B\n" : (d.fill ? "f\n" : "S\n");
            return;
    }
}

// The area appendDrawable(d) covers.
QPainterPath areaOf(const Drawable& d) {
    const QRectF box = boxOf(d);
    QPainterPath area;
    if (d.form == Drawable::Form::Box) {
        area.addRect(box);
    } else if (d.form == Drawable::Form::Disc || (d.fill && d.stroke)) {
        area.addEllipse(box);
    } else if (d.fill) {
        // A fill without an outline reaches only as far as the inset path appendDrawable fills.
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
    // Runs from the last shape back, so each entry extends the one after it: for ink, white, ink
    // the counts are 1, 1, 0, 0. Equal counts thus mean equal erased areas, which appendErasing
    // relies on.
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

// The base picture as an image XObject: one bit where it is black and white (with
// transparency an image mask), else 8-bit RGB (with transparency white masked out).
struct BaseImage {
    std::string dictionary;
    EncodedBytes data;
};

BaseImage baseImage(const Picture& base, bool transparent) {
    if (const auto bits = bilevelOf(base)) {
        return {oneBitImage(base.width(), base.height(), transparent), deflateRows(*bits, {})};
    }
    // Rounds up, so 600 rows make 3 bands, the last with 88.
    const std::int64_t bands = (std::int64_t{base.height()} + kRowsPerBand - 1) / kRowsPerBand;
    EncodedBytes data = deflateBands(bands, [&](std::int64_t band) {
        std::vector<std::uint8_t> rows;
        const auto first = static_cast<std::int32_t>(band * kRowsPerBand);
        for (std::int32_t y = first; y < std::min(base.height(), first + kRowsPerBand); ++y) {
            for (const Colour c : base.row(y)) {
                rows.push_back(static_cast<std::uint8_t>((c >> 16) & 0xFFU));
                rows.push_back(static_cast<std::uint8_t>((c >> 8) & 0xFFU));
                rows.push_back(static_cast<std::uint8_t>(c & 0xFFU));
            }
        }
        return rows;
    });
    // The mask gives a lowest and a highest value for each channel, so only pixels with all three
    // at 255 drop out.
    return {"/Type /XObject /Subtype /Image /Width " + std::to_string(base.width()) + " /Height " +
                std::to_string(base.height()) + " /ColorSpace /DeviceRGB /BitsPerComponent 8" +
                (transparent ? " /Mask [255 255 255 255 255 255]" : "") + " /Filter /FlateDecode",
            std::move(data)};
}

// Draws the base image over the page, black where an image mask paints.
std::string drawBase(const Scene& scene) {
    const std::string w = std::to_string(scene.width);
    const std::string h = std::to_string(scene.height);
    // A PDF image fills the unit square with its top row at y = 1. This matrix sends y = 1 to 0
    // and y = 0 to h, matching the top-down coordinates of the shapes. The q and Q keep the matrix
    // and the black fill from reaching what is drawn next.
    return "q 0 g " + w + " 0 0 -" + h + " 0 " + h + " cm /Im0 Do Q\n";
}

// The scene's ink with each part clipped away where a later shape leaves white, since PDF has
// no way to paint transparency over what is already drawn.
void appendErasing(std::string& out, const Scene& scene) {
    // The log is read without a null check, so it must be set whenever needsErasing holds.
    const WhiteTails tails = whiteTails(*scene.shapes);
    QPainterPath page;
    page.addRect(0, 0, scene.width, scene.height);
    // One more than the largest count, so the first clipTo cannot take the early return.
    std::size_t clipFor = tails.whites[0] + 1;
    bool clipped = false;
    const auto clipTo = [&](std::size_t tail) {
        if (tails.whites[tail] == clipFor) {
            return;
        }
        clipFor = tails.whites[tail];
        // W can only shrink the clip, yet the clip has to grow again as white shapes fall behind,
        // so Q drops the old one before the next is set.
        out += clipped ? "Q q " : "q ";
        const QPainterPath clip = page.subtracted(tails.erased[tail]);
        appendPath(out, clip);
        out += clip.fillRule() == Qt::OddEvenFill ? "W* n\n" : "W n\n";
        clipped = true;
    };
    if (scene.base != nullptr) {
        clipTo(0);
        out += drawBase(scene);
    }
    for (std::size_t i = 0; i < scene.shapes->size(); ++i) {
        if (const auto ink = drawableOf((*scene.shapes)[i], Pass::Ink)) {
            // Starts at i + 1 so that a shape's own white does not cut its ink.
            clipTo(i + 1);
            appendDrawable(out, *ink);
        }
    }
    out += clipped ? "Q\n" : "";
}

void appendPlain(std::string& out, const Scene& scene) {
    if (!scene.options.transparent) {
        out += "1 g 0 0 " + std::to_string(scene.width) + " " + std::to_string(scene.height) +
               " re f\n";
    }
    if (scene.base != nullptr) {
        out += drawBase(scene);
    }
    if (scene.shapes == nullptr) {
        return;
    }
    const Pass pass = scene.options.transparent ? Pass::Ink : Pass::Opaque;
    for (std::size_t i = 0; i < scene.shapes->size(); ++i) {
        if (const auto d = drawableOf((*scene.shapes)[i], pass)) {
            appendDrawable(out, *d);
        }
    }
}

}  // namespace

std::variant<QByteArray, QString> pdfBytes(const Scene& scene) {
    const auto dpi = static_cast<double>(scene.options.dpi);
    // The line width for every ring is set here, outside the q and Q of the clips, so changing a
    // clip does not lose it.
    std::string content = pixelSpace(scene.height, dpi) + "1 w\n";
    if (needsErasing(scene)) {
        appendErasing(content, scene);
    } else {
        appendPlain(content, scene);
    }
    content += "Q\n";
    PdfFile pdf;
    try {
        const bool hasBase = scene.base != nullptr;
        // The base picture becomes object 4 and the content stream object 5, or 4 without a
        // picture, so these numbers must match the order of the beginObject calls below.
        beginPage(pdf, pdfPageLength(scene.width, dpi), pdfPageLength(scene.height, dpi),
                  hasBase ? "/XObject << /Im0 4 0 R >>" : "", hasBase ? 5 : 4);
        if (hasBase) {
            const BaseImage image = baseImage(*scene.base, scene.options.transparent);
            pdf.beginObject();
            pdf.stream(image.dictionary, image.data);
        }
        pdf.beginObject();
        // Adding 1 gives at least one band: 10 MiB make 3, the last of 2 MiB. An exact multiple
        // ends with an empty band, whose start equals the size, so no band reads past the text.
        const auto bands = static_cast<std::int64_t>(content.size() / kContentBandBytes + 1);
        pdf.stream("/Filter /FlateDecode", deflateBands(bands, [&](std::int64_t band) {
                       const auto first = static_cast<std::size_t>(band) * kContentBandBytes;
                       const auto end = std::min(content.size(), first + kContentBandBytes);
                       const auto* text = reinterpret_cast<const std::uint8_t*>(content.data());
                       return std::vector<std::uint8_t>(text + first, text + end);
                   }));
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    const EncodedBytes bytes = pdf.finish();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

}  // namespace halvo::io::vector
