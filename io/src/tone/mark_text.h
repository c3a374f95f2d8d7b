#pragma once

#include <cstdint>
#include <string>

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

}  // namespace halvo::io::tone
