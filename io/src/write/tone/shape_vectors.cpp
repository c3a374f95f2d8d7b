#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "halvo/io/page_size.h"
#include "halvo/io/shape_vector_files.h"
#include "mark_text.h"
#include "write/bilevel/pdf_file.h"
#include "write/bilevel/row_deflate.h"
#include "write/bilevel/svg_page.h"

namespace halvo::io {

namespace {

// Shapes a band of the PDF content stream holds: enough text for deflate to find its repeats.
constexpr std::size_t kShapesPerBand = 200;

bool finiteShape(const FilledShape& shape) {
    for (const Ring& ring : shape.rings) {
        for (const SheetPoint p : ring) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
                return false;
            }
        }
    }
    return true;
}

// The shape's rings in the drawing operators given: each ring `move` at its first point, `line`
// to each next one and `close`; points are "x y" in SVG's order (operator first) or PDF's
// (operator last).
struct PathWords {
    const char* move;
    const char* line;
    const char* close;
    bool operatorFirst;
};

constexpr PathWords kSvgWords{"M", "L", "Z", true};
constexpr PathWords kPdfWords{" m\n", " l\n", "h\n", false};

void appendRings(std::string& out, const FilledShape& shape, const PathWords& words) {
    for (const Ring& ring : shape.rings) {
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const char* word = i == 0 ? words.move : words.line;
            if (words.operatorFirst) {
                out += word;
            }
            tone::appendPoint(out, tone::milli(ring[i]));
            if (!words.operatorFirst) {
                out += word;
            }
        }
        if (!ring.empty()) {
            out += words.close;
        }
    }
}

// The content stream's band `index` of `count`: the first sets up the page (pixel units, the
// paper, the clip to the page, black), each after it fills the next kShapesPerBand shapes, and
// the last ends the drawing.
std::vector<std::uint8_t> pdfBand(std::span<const FilledShape> shapes, std::int32_t width,
                                  std::int32_t height, double dpi, bool transparent,
                                  std::int64_t index, std::int64_t count) {
    std::string text;
    if (index == 0) {
        const std::string page =
            "0 0 " + std::to_string(width) + " " + std::to_string(height) + " re";
        text = pixelSpace(height, dpi);
        if (!transparent) {
            text += "1 g " + page + " f\n";
        }
        text += page + " W n\n0 g\n";
    } else {
        const std::size_t first = static_cast<std::size_t>(index - 1) * kShapesPerBand;
        const std::size_t end = std::min(shapes.size(), first + kShapesPerBand);
        for (std::size_t i = first; i < end; ++i) {
            if (finiteShape(shapes[i]) && !shapes[i].rings.empty()) {
                appendRings(text, shapes[i], kPdfWords);
                text += "f*\n";
            }
        }
    }
    if (index + 1 == count) {
        text += "Q\n";
    }
    return {text.begin(), text.end()};
}

}  // namespace

Outcome<EncodedBytes> encodeShapesSvg(std::span<const FilledShape> shapes, std::int32_t width,
                                      std::int32_t height, double dpi, bool transparent) {
    if (const std::string why = tone::badPage(width, height, dpi); !why.empty()) {
        return Outcome<EncodedBytes>::failure("SVG: " + why);
    }
    std::string out = svgPageHeader(width, height, dpi);
    if (!transparent) {
        out += tone::pageRect(width, height, "#ffffff");
    }
    out += "<clipPath id=\"page\">" + tone::pageRect(width, height, "#000000") + "</clipPath>\n";
    out += "<g clip-path=\"url(#page)\" fill=\"#000000\" fill-rule=\"evenodd\">\n";
    for (const FilledShape& shape : shapes) {
        if (finiteShape(shape) && !shape.rings.empty()) {
            out += "<path d=\"";
            appendRings(out, shape, kSvgWords);
            out += "\"/>\n";
        }
    }
    out += "</g>\n</svg>\n";
    return EncodedBytes(out.begin(), out.end());
}

Outcome<EncodedBytes> encodeShapesPdf(std::span<const FilledShape> shapes, std::int32_t width,
                                      std::int32_t height, double dpi, bool transparent) {
    if (const std::string why = tone::badPage(width, height, dpi); !why.empty()) {
        return Outcome<EncodedBytes>::failure("PDF: " + why);
    }
    const auto count =
        1 + static_cast<std::int64_t>((shapes.size() + kShapesPerBand - 1) / kShapesPerBand);
    return tone::pdfOfBands(width, height, dpi, count, [&](std::int64_t band) {
        return pdfBand(shapes, width, height, dpi, transparent, band, count);
    });
}

}  // namespace halvo::io
