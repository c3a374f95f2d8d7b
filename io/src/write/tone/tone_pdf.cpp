#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <string>

#include "halvo/io/page_size.h"
#include "halvo/io/tone_vector_files.h"
#include "mark_text.h"
#include "write/bilevel/pdf_file.h"
#include "write/bilevel/row_deflate.h"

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
    if (!straight || pieces.empty()) {
        return pieces;
    }
    const CellPoint end = pieces.front().to;
    const CellPoint middle{(start.u + end.u) / 2, (start.v + end.v) / 2};
    std::vector<CurvePiece> split;
    split.reserve(pieces.size() + 1);
    split.push_back(CurvePiece{middle, middle, middle, false});
    split.insert(split.end(), pieces.begin(), pieces.end());
    return split;
}

std::string groundRect(std::int32_t width, std::int32_t height) {
    return "0 0 " + std::to_string(width) + " " + std::to_string(height) + " re";
}

// Marks a band of the content stream draws: some 60 KB of text, enough for deflate to find its
// repeats, and few enough steps from the band's start that a reader adding them up in single
// precision drifts by well under a pixel even across the widest sheet.
constexpr std::size_t kMarksPerBand = 250;

// The content stream in bands, made and deflated on every worker: the first sets up the page
// (the ground and the marks' colour), each after it draws the next kMarksPerBand marks, and the
// last ends the drawing. A band saves the graphics state once and moves from mark to mark by
// the step between their places, each the same path filled, so that the text repeats (a mark's
// own saved state would slow readers down a hundredfold); with holes on a transparent black
// ground, all of them and the page are one even-odd path at the marks' places.
class Content {
  public:
    Content(const ToneMarks& marks, std::int32_t width, std::int32_t height, double dpi,
            bool transparent)
        : marks_(marks),
          curves_(unsnapped(curvePieces(marks.outline), marks.outline.start)),
          oneRegion_(marks.blackGround && transparent),
          opening_(pixelSpace(height, dpi)),
          closing_(oneRegion_ ? "f*\nQ\n" : "Q\n") {
        if (marks.blackGround) {
            opening_ += "0 g " + groundRect(width, height) + (oneRegion_ ? "\n" : " f\n");
        }
        if (!oneRegion_) {
            opening_ += marks.blackGround ? "1 g\n" : "0 g\n";
            mark_ = " cm " + outlinePath(marks, curves_, {}) + " f\n";
        }
    }

    std::int64_t bandCount() const {
        return 1 + static_cast<std::int64_t>((marks_.places.size() + kMarksPerBand - 1) /
                                             kMarksPerBand);
    }

    std::vector<std::uint8_t> band(std::int64_t index) const {
        std::string text = index == 0 ? opening_ : std::string();
        if (index > 0) {
            const std::size_t first = static_cast<std::size_t>(index - 1) * kMarksPerBand;
            const std::size_t end = std::min(marks_.places.size(), first + kMarksPerBand);
            appendMarks(text, first, end);
        }
        if (index + 1 == bandCount()) {
            text += closing_;
        }
        return {text.begin(), text.end()};
    }

  private:
    // Marks [first, end): each moved to from the one before, from the band's saved state.
    void appendMarks(std::string& text, std::size_t first, std::size_t end) const {
        if (oneRegion_) {
            for (std::size_t i = first; i < end; ++i) {
                text += outlinePath(marks_, curves_, tone::milli(marks_.places[i])) + '\n';
            }
            return;
        }
        text += "q\n";
        Milli at{};
        for (std::size_t i = first; i < end; ++i) {
            const Milli place = tone::milli(marks_.places[i]);
            text += "1 0 0 1 ";
            tone::appendPoint(text, {place.x - at.x, place.y - at.y});
            text += mark_;
            at = place;
        }
        text += "Q\n";
    }

    const ToneMarks& marks_;
    std::vector<CurvePiece> curves_;
    bool oneRegion_;
    std::string opening_;
    std::string closing_;
    std::string mark_;
};

}  // namespace

Outcome<EncodedBytes> encodeTonePdf(const ToneMarks& marks, std::int32_t width, std::int32_t height,
                                    double dpi, bool transparent) {
    if (width < 1 || height < 1 || !std::isfinite(dpi) || dpi <= 0) {
        return Outcome<EncodedBytes>::failure(
            "PDF: the page needs pixels and a resolution above 0");
    }
    const Content content(marks, width, height, dpi, transparent);
    return tone::pdfOfBands(width, height, dpi, content.bandCount(),
                            [&](std::int64_t band) { return content.band(band); });
}

}  // namespace halvo::io
