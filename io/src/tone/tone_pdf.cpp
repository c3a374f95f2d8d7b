#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "../bilevel/pdf_file.h"
#include "../bilevel/row_deflate.h"
#include "halvo/io/tone_vector_files.h"
#include "mark_text.h"

namespace halvo::io {

namespace {

using tone::Milli;

// The outline's points as offsets from a mark's place, its arcs as cubics: "x y m" and then
// "x1 y1 x2 y2 x y c" or "x y l" for each piece, from a place at from.
std::string outlinePath(const ToneMarks& marks, const std::vector<CurvePiece>& curves, Milli from) {
    const auto at = [&](CellPoint p) {
        const Milli offset = tone::offsetOf(marks, p);
        return Milli{from.x + offset.x, from.y + offset.y};
    };
    std::string path;
    tone::appendPoint(path, at(marks.outline.start));
    path += " m";
    for (const CurvePiece& piece : curves) {
        path += ' ';
        if (piece.curve) {
            tone::appendPoint(path, at(piece.c1));
            path += ' ';
            tone::appendPoint(path, at(piece.c2));
            path += ' ';
        }
        tone::appendPoint(path, at(piece.to));
        path += piece.curve ? " c" : " l";
    }
    return path + " h";
}

// The pieces with the first side split at its middle when all are straight: renderers (and
// Acrobat) snap a path of four straight sides that lie along the axes to whole device pixels,
// which would change the tone of square dots and lines by up to a pixel a side.
std::vector<CurvePiece> unsnapped(std::vector<CurvePiece> pieces, CellPoint start) {
    const bool straight = std::none_of(pieces.begin(), pieces.end(),
                                       [](const CurvePiece& piece) { return piece.curve; });
    if (straight && !pieces.empty()) {
        const CellPoint end = pieces.front().to;
        const CellPoint middle{(start.u + end.u) / 2, (start.v + end.v) / 2};
        pieces.insert(pieces.begin(), CurvePiece{middle, middle, middle, false});
    }
    return pieces;
}

// The page's drawing in pixel units, y downward: a pixel is 72 / dpi points.
std::string pixelSpace(std::int32_t height, double dpi) {
    const std::string scale = points(kPointsPerInch / dpi);
    return "q " + scale + " 0 0 -" + scale + " 0 " + points(height * kPointsPerInch / dpi) +
           " cm\n";
}

std::string groundRect(std::int32_t width, std::int32_t height) {
    return "0 0 " + std::to_string(width) + " " + std::to_string(height) + " re";
}

// The marks: each a path of its own, moved to its place; with holes, on a transparent black
// ground, one even-odd path of the page and every mark.
std::string content(const ToneMarks& marks, std::int32_t width, std::int32_t height, double dpi,
                    bool transparent) {
    std::string out = pixelSpace(height, dpi);
    const bool oneRegion = marks.blackGround && transparent;
    if (marks.blackGround) {
        out += "0 g " + groundRect(width, height) + (oneRegion ? "\n" : " f\n");
    }
    const std::vector<CurvePiece> curves =
        unsnapped(curvePieces(marks.outline), marks.outline.start);
    if (oneRegion) {
        for (const SheetPoint place : marks.places) {
            out += outlinePath(marks, curves, tone::milli(place)) + '\n';
        }
        return out + "f*\nQ\n";
    }
    out += marks.blackGround ? "1 g\n" : "0 g\n";
    const std::string mark = " cm " + outlinePath(marks, curves, {}) + " f Q\n";
    constexpr std::size_t kPlace = 32;
    out.reserve(out.size() + marks.places.size() * (mark.size() + kPlace));
    for (const SheetPoint place : marks.places) {
        out += "q 1 0 0 1 ";
        tone::appendPoint(out, tone::milli(place));
        out += mark;
    }
    return out + "Q\n";
}

}  // namespace

Outcome<FileBytes> encodeTonePdf(const ToneMarks& marks, std::int32_t width, std::int32_t height,
                                 double dpi, bool transparent) {
    if (width < 1 || height < 1 || !std::isfinite(dpi) || dpi <= 0) {
        return Outcome<FileBytes>::failure("PDF: the page needs pixels and a resolution above 0");
    }
    const std::string drawing = content(marks, width, height, dpi, transparent);
    FileBytes compressed;
    try {
        compressed =
            deflateBytes({reinterpret_cast<const std::uint8_t*>(drawing.data()), drawing.size()});
    } catch (const std::exception& error) {
        return Outcome<FileBytes>::failure(std::string("PDF: ") + error.what());
    }
    PdfFile pdf;
    beginPage(pdf, points(width * kPointsPerInch / dpi), points(height * kPointsPerInch / dpi), "",
              4);
    pdf.beginObject();
    pdf.stream("/Filter /FlateDecode", compressed);
    return pdf.finish();
}

}  // namespace halvo::io
