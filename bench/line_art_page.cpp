/*
 * Draws a test page of boxes with diagonals and lists the points from which its areas can be
 * filled. All shapes are built from fillRect(): the sides directly, the diagonals as a run of
 * overlapping squares. Positions follow from the cell size in whole pixels, so the drawing scales
 * with the page while line widths and breaks do not.
 */
#include "line_art_page.h"

#include <algorithm>
#include <cmath>

namespace halvo::bench {
namespace {

constexpr std::int32_t kGrid = 5;
constexpr std::int32_t kBreak = 12;

// Covers x to x + w - 1 and y to y + h - 1; a width or height of 0 or less draws nothing. It does
// not clip.
void fillRect(BitPicture& picture, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    for (std::int32_t row = y; row < y + h; ++row) {
        for (std::int32_t column = x; column < x + w; ++column) {
            picture.setBlack(column, row, true);
        }
    }
}

// A line `line` pixels thick from (x0, y0) to (x1, y1), as a square brush along it.
void drawLine(BitPicture& picture, double x0, double y0, double x1, double y1, std::int32_t line) {
    const double length = std::hypot(x1 - x0, y1 - y0);
    const auto steps = static_cast<std::int32_t>(length);
    for (std::int32_t s = 0; s <= steps; ++s) {
        // Ends less than a pixel apart give 0 steps; the test avoids dividing by zero and leaves
        // one square at the start.
        const double t = steps == 0 ? 0 : static_cast<double>(s) / steps;
        const auto x = static_cast<std::int32_t>(x0 + t * (x1 - x0)) - line / 2;
        const auto y = static_cast<std::int32_t>(y0 + t * (y1 - y0)) - line / 2;
        fillRect(picture, x, y, line, line);
    }
}

}  // namespace

LineArtPage lineArtPage(std::int32_t width, std::int32_t height) {
    LineArtPage page{std::move(BitPicture::blank(width, height)).value(), {}};
    // Rounded down: a width of 1003 gives cells of 200, and 3 columns at the right stay blank.
    const std::int32_t cellW = width / kGrid;
    const std::int32_t cellH = height / kGrid;
    for (std::int32_t j = 0; j < kGrid; ++j) {
        for (std::int32_t i = 0; i < kGrid; ++i) {
            const std::int32_t line = 4 + (i + j) % 5;
            const std::int32_t x = i * cellW + cellW / 10;
            const std::int32_t y = j * cellH + cellH / 10;
            const std::int32_t w = cellW * 8 / 10;
            const std::int32_t h = cellH * 8 / 10;
            const bool broken = (i + j) % 2 == 1;
            // With y = 10 and h = 80, the side stops at 50 and resumes at 62 for the last 28
            // pixels.
            const std::int32_t breakTop = y + h / 2;
            fillRect(page.lines, x, y, w, line);
            fillRect(page.lines, x, y + h - line, w, line);
            fillRect(page.lines, x, y, line, h);
            fillRect(page.lines, x + w - line, y, line, broken ? breakTop - y : h);
            if (broken) {
                fillRect(page.lines, x + w - line, breakTop + kBreak, line,
                         y + h - breakTop - kBreak);
            }
            drawLine(page.lines, x + line, y + line, x + w - line, y + h - line, line);
            // One point on each side of the diagonal: for a box at 10, 10 of 80 x 80 they are 70,
            // 30 and 30, 70.
            page.areas.push_back({x + w * 3 / 4, y + h / 4});
            page.areas.push_back({x + w / 4, y + h * 3 / 4});
        }
    }
    return page;
}

}  // namespace halvo::bench
