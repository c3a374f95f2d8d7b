/*
 * Converts lengths to whole thousandths of a pixel, writes them as decimals, and wraps bands of
 * PDF content into a one-page file. Coordinates are rounded once, in milli; appendMilli then
 * prints the integers digit by digit without floating point.
 */
#include "mark_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <string>

#include "halvo/io/page_size.h"
#include "write/bilevel/pdf_file.h"
#include "write/bilevel/row_deflate.h"

namespace halvo::io::tone {

namespace {

constexpr double kPerPixel = 1000;

}  // namespace

std::int64_t milli(double pixels) {
    return std::llround(pixels * kPerPixel);
}

Milli milli(SheetPoint p) {
    return {milli(p.x), milli(p.y)};
}

Milli offsetOf(const ToneMarks& marks, CellPoint p) {
    // Rounds after both axes are added, so each coordinate is rounded once, not once per axis.
    return milli(SheetPoint{p.u * marks.axisU.x + p.v * marks.axisV.x,
                            p.u * marks.axisU.y + p.v * marks.axisV.y});
}

std::int64_t radiusOf(const ToneMarks& marks, double cells) {
    // Takes the length of axisU as the size of a cell; axisV is not consulted.
    return milli(cells * std::hypot(marks.axisU.x, marks.axisU.y));
}

void appendMilli(std::string& out, std::int64_t v) {
    // The sign is written apart because -500 / 1000 is 0 and would lose it; -500 gives "-0.5".
    if (v < 0) {
        out += '-';
        v = -v;
    }
    std::array<char, 24> digits{};
    const auto whole = std::to_chars(digits.data(), digits.data() + digits.size(), v / 1000);
    out.append(digits.data(), whole.ptr);
    std::int64_t fraction = v % 1000;
    if (fraction == 0) {
        return;
    }
    out += '.';
    // Zeros before a digit are kept and trailing ones dropped: 3050 leaves 50, written "05", so
    // "3.05".
    for (std::int64_t unit = 100; fraction != 0; unit /= 10) {
        out += static_cast<char>('0' + fraction / unit);
        fraction %= unit;
    }
}

void appendPoint(std::string& out, Milli p, char separator) {
    appendMilli(out, p.x);
    out += separator;
    appendMilli(out, p.y);
}

std::string badPage(std::int64_t width, std::int64_t height, double dpi) {
    if (width < 1 || height < 1) {
        return "the page has no pixels";
    }
    // NaN would pass the comparison alone, so isfinite is needed.
    if (!std::isfinite(dpi) || dpi <= 0) {
        return "the resolution must be above 0 dpi";
    }
    return {};
}

std::string pageRect(std::int32_t width, std::int32_t height, const std::string& colour) {
    return "<rect width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\" fill=\"" + colour + "\"/>\n";
}

Outcome<EncodedBytes> pdfOfBands(
    std::int32_t width, std::int32_t height, double dpi, std::int64_t bandCount,
    const std::function<std::vector<std::uint8_t>(std::int64_t)>& band) {
    EncodedBytes compressed;
    try {
        compressed = deflateBands(bandCount, band);
    } catch (const std::exception& error) {
        return Outcome<EncodedBytes>::failure(std::string("PDF: ") + error.what());
    }
    PdfFile pdf;
    // The page has no resources, so the content stream is the next object, number 4.
    beginPage(pdf, pdfPageLength(width, dpi), pdfPageLength(height, dpi), "", 4);
    pdf.beginObject();
    pdf.stream("/Filter /FlateDecode", compressed);
    return pdf.finish();
}

}  // namespace halvo::io::tone
