#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "halvo/io/bilevel_files.h"
#include "halvo/patterns/outcome.h"
#include "halvo/patterns/tone_outline.h"

// What the SVG and PDF tone writers share: lengths in whole thousandths of a pixel, so that the
// places and the marks' points add up exactly, and written as decimals.
namespace halvo::io::tone {

// A point in thousandths of a pixel.
struct Milli {
    std::int64_t x = 0;
    std::int64_t y = 0;
};

// A length or coordinate in pixels as whole thousandths, rounded to the nearest.
std::int64_t milli(double pixels);
Milli milli(SheetPoint p);

// The cell point p of the marks' outline as an offset from a mark's place.
Milli offsetOf(const ToneMarks& marks, CellPoint p);

// A radius in cells as thousandths of a pixel.
std::int64_t radiusOf(const ToneMarks& marks, double cells);

// Appends v / 1000 as the shortest decimal: "12", "-0.5", "3.125".
void appendMilli(std::string& out, std::int64_t v);

// Why a vector page of width x height pixels at dpi cannot be written (no pixels, a dpi not
// above 0), or empty.
std::string badPage(std::int64_t width, std::int64_t height, double dpi);

// An SVG rect over the whole width x height page, filled with colour ("#ffffff").
std::string pageRect(std::int32_t width, std::int32_t height, const std::string& colour);

// Appends "x y" for p, with the separator between them.
void appendPoint(std::string& out, Milli p, char separator = ' ');

// A one-page PDF of width x height pixels at dpi whose content is bandCount bands, band i's
// content made by band(i) on a worker, deflated into one stream; the reason ("PDF: ...") when a
// band cannot be made.
Outcome<EncodedBytes> pdfOfBands(
    std::int32_t width, std::int32_t height, double dpi, std::int64_t bandCount,
    const std::function<std::vector<std::uint8_t>(std::int64_t)>& band);

}  // namespace halvo::io::tone
