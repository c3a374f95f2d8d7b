#include <cmath>
#include <string>

#include "halvo/io/tone_vector_files.h"
#include "mark_text.h"
#include "write/bilevel/svg_page.h"

namespace halvo::io {

namespace {

using tone::Milli;

const std::string kBlack = "#000000";
const std::string kWhite = "#ffffff";

// The outline after its first point as relative commands, each step the difference of two
// rounded points so that the path closes exactly; then where it starts from a mark's place.
struct RelativeOutline {
    std::string steps;
    Milli start;
};

RelativeOutline relativeOutline(const ToneMarks& marks) {
    RelativeOutline relative{{}, tone::offsetOf(marks, marks.outline.start)};
    Milli at = relative.start;
    for (const OutlinePiece& piece : marks.outline.pieces) {
        const Milli to = tone::offsetOf(marks, piece.to);
        const Milli step{to.x - at.x, to.y - at.y};
        if (piece.arc) {
            const double cells =
                std::hypot(piece.to.u - piece.centre.u, piece.to.v - piece.centre.v);
            const std::int64_t r = tone::radiusOf(marks, cells);
            relative.steps += 'a';
            tone::appendPoint(relative.steps, {r, r});
            relative.steps += piece.positive ? " 0 0 1 " : " 0 0 0 ";
        } else {
            relative.steps += 'l';
        }
        tone::appendPoint(relative.steps, step);
        at = to;
    }
    relative.steps += 'z';
    return relative;
}

// Appends "M" and the mark's first point at place, then its steps.
void appendMark(std::string& out, const RelativeOutline& relative, SheetPoint place) {
    const Milli p = tone::milli(place);
    out += 'M';
    tone::appendPoint(out, {p.x + relative.start.x, p.y + relative.start.y});
    out += relative.steps;
}

void appendMarks(std::string& out, const ToneMarks& marks, std::int32_t width, std::int32_t height,
                 bool transparent) {
    const RelativeOutline relative = relativeOutline(marks);
    constexpr std::size_t kPlaceAndTags = 40;
    out.reserve(out.size() + marks.places.size() * (relative.steps.size() + kPlaceAndTags));
    if (marks.blackGround && transparent) {
        out += "<path fill=\"" + kBlack + "\" fill-rule=\"evenodd\" d=\"M0 0H" +
               std::to_string(width) + "V" + std::to_string(height) + "H0z";
        for (const SheetPoint place : marks.places) {
            appendMark(out, relative, place);
        }
        out += "\"/>\n";
        return;
    }
    out += "<g fill=\"" + (marks.blackGround ? kWhite : kBlack) + "\">\n";
    for (const SheetPoint place : marks.places) {
        out += "<path d=\"";
        appendMark(out, relative, place);
        out += "\"/>\n";
    }
    out += "</g>\n";
}

}  // namespace

Outcome<EncodedBytes> encodeToneSvg(const ToneMarks& marks, std::int32_t width, std::int32_t height,
                                    double dpi, bool transparent) {
    if (const std::string why = tone::badPage(width, height, dpi); !why.empty()) {
        return Outcome<EncodedBytes>::failure("SVG: " + why);
    }
    std::string out = svgPageHeader(width, height, dpi);
    if (marks.blackGround && !transparent) {
        out += tone::pageRect(width, height, kBlack);
    } else if (!transparent) {
        out += tone::pageRect(width, height, kWhite);
    }
    if (!marks.places.empty()) {
        // Marks at the edges reach past the page: clipped, so that programs which place the
        // file by what it draws see the page alone.
        out += "<clipPath id=\"page\">" + tone::pageRect(width, height, kBlack) + "</clipPath>\n";
        out += "<g clip-path=\"url(#page)\">\n";
        appendMarks(out, marks, width, height, transparent);
        out += "</g>\n";
    } else if (marks.blackGround && transparent) {
        out += tone::pageRect(width, height, kBlack);
    }
    out += "</svg>\n";
    return EncodedBytes(out.begin(), out.end());
}

}  // namespace halvo::io
