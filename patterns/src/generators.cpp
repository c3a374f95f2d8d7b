#include "halvo/patterns/generators.h"

#include <array>

#include "halvo/patterns/frame.h"

namespace halvo {
namespace {

void fillWhite(Canvas& frame2) {
    frame2.setBrushColour(kWhite);
    frame2.FillRect(Rect{0, 0, frame2.width(), frame2.height()});
}

// One row of a Hex pass: the multiple of the spacing its y is measured by, whether that
// product is halved, its x start and which columns (if any) carry Size2 dots.
struct HexRow {
    std::int32_t multiple;
    bool halved;
    std::int32_t xStart;
    enum class Size2Columns { None, Even, Odd } size2Columns;
};

constexpr std::array<HexRow, 9> kHexPass{{
    {0, false, 20, HexRow::Size2Columns::None},
    {1, true, 0, HexRow::Size2Columns::Even},
    {1, false, 20, HexRow::Size2Columns::None},
    {3, true, 0, HexRow::Size2Columns::Odd},
    {2, false, 20, HexRow::Size2Columns::None},
    {5, true, 0, HexRow::Size2Columns::Odd},
    {6, true, 20, HexRow::Size2Columns::None},
    {7, true, 0, HexRow::Size2Columns::Even},
    {8, true, 20, HexRow::Size2Columns::None},
}};

constexpr int kHexPasses = 12;
constexpr double kHexRowFactor = 1.732;

// The y of a Hex row: the spacing multiple times 1.732 (and 0.5 where halved), plus the
// pass's base, in double precision, truncated toward zero.
std::int32_t hexRowY(const HexRow& row, std::int32_t spacing, std::int32_t base) {
    double y = static_cast<double>(row.multiple * spacing) * kHexRowFactor;
    if (row.halved) {
        y *= 0.5;
    }
    return static_cast<std::int32_t>(y + static_cast<double>(base));
}

std::int32_t hexRadius(const HexRow& row, std::int32_t j, const PatternParameters& p) {
    const bool even = j % 2 == 0;
    switch (row.size2Columns) {
        case HexRow::Size2Columns::Even:
            return even ? p.size2 : p.size1;
        case HexRow::Size2Columns::Odd:
            return even ? p.size1 : p.size2;
        case HexRow::Size2Columns::None:
            break;
    }
    return p.size1;
}

// Runs draw on the canvas as the frame it usually is, so that the compiler sees the frame's
// own drawing calls, or as any other canvas.
template <class Draw>
void onConcreteCanvas(Canvas& canvas, Draw draw) {
    if (auto* frame = dynamic_cast<Frame*>(&canvas)) {
        draw(*frame);
    } else {
        draw(canvas);
    }
}

// The draw range of the shifted lattice's size choice.
constexpr std::int32_t kSquareChoices = 40;

// The radius each draw q (0 to 39) gives a shifted dot: Size2 when Random is not 0 and q mod
// Random is not 0, else Size1. Worked out once per click instead of once per dot.
std::array<std::int32_t, kSquareChoices> squareRadii(const PatternParameters& p) {
    std::array<std::int32_t, kSquareChoices> radii{};
    for (std::int32_t q = 0; q < kSquareChoices; ++q) {
        radii[static_cast<std::size_t>(q)] =
            (p.random != 0 && q % p.random != 0) ? p.size2 : p.size1;
    }
    return radii;
}

// Draws one Square sub-row r on the line y: the main lattice for even r, else the shifted one.
template <class Surface>
void drawSquareSubRow(const PatternParameters& p, std::int32_t r, std::int32_t columns,
                      const std::array<std::int32_t, kSquareChoices>& radii, Surface& frame2,
                      RandomSource& random) {
    const std::int32_t s = p.spacing;
    const std::int32_t size1 = p.size1;
    const std::int32_t y = (s * r) / 2;
    if (r % 2 == 0) {
        for (std::int32_t j = 0; j < columns; ++j) {
            frame2.Ellipse(s * j - size1, y, s * j + size1, y + 2 * size1);
        }
        return;
    }
    const std::array<std::int32_t, kSquareChoices> radiusOf = radii;
    for (std::int32_t j = 0; j < columns; ++j) {
        const auto d = radiusOf[static_cast<std::size_t>(random.RandomBelow(kSquareChoices))];
        const std::int32_t x = s * j + s / 2;
        frame2.Ellipse(x - d, y - d / 2, x + d, y - d / 2 + 2 * d);
    }
}

}  // namespace

void ClearFrame2(Canvas& frame2) {
    fillWhite(frame2);
    frame2.setBrushColour(kBlack);
}

void drawSimple(const PatternParameters& p, Canvas& frame2, RandomSource& random,
                DotCountDisplay& dots) {
    ClearFrame2(frame2);
    const std::int32_t size = p.size1;
    const std::int32_t s = p.spacing;
    const std::int32_t r = p.random;
    const std::int32_t nx = frame2.width() / s + 1;
    const std::int32_t ny = frame2.height() / s + 1;
    random.Reseed();
    dots.ShowDotCount(nx);
    onConcreteCanvas(frame2, [&](auto& canvas) {
        for (std::int32_t i = 0; i < ny; ++i) {
            for (std::int32_t j = 0; j < nx; ++j) {
                const std::int32_t dx = random.Jitter(r);
                const std::int32_t dy = random.Jitter(r);
                canvas.Ellipse(s * j - size + dx, s * i + dy, s * j + size + dx,
                               s * i + 2 * size + dy);
            }
        }
    });
}

void drawHex(const PatternParameters& p, Canvas& frame2, DotCountDisplay& dots) {
    ClearFrame2(frame2);
    const std::int32_t s = p.spacing;
    const std::int32_t n = frame2.width() / s + 1;
    dots.ShowDotCount(n);
    std::int32_t base = 0;
    for (int pass = 0; pass < kHexPasses; ++pass) {
        std::int32_t y = base;
        for (const HexRow& row : kHexPass) {
            y = hexRowY(row, s, base);
            for (std::int32_t j = 0; j < n; ++j) {
                const std::int32_t cx = row.xStart + s * j;
                const std::int32_t radius = hexRadius(row, j, p);
                frame2.Ellipse(cx - radius, y - radius, cx + radius, y + radius);
            }
        }
        base = y;
    }
}

void drawSquare(const PatternParameters& p, Canvas& frame2, RandomSource& random,
                DotCountDisplay& dots) {
    ClearFrame2(frame2);
    const std::int32_t columns = frame2.width() / p.spacing + 1;
    const std::int32_t subRows = (frame2.height() / p.spacing) * 2;
    random.Reseed();
    dots.ShowDotCount(columns);
    const auto radii = squareRadii(p);
    onConcreteCanvas(frame2, [&](auto& canvas) {
        for (std::int32_t r = 0; r < subRows; r += 2) {
            drawSquareSubRow(p, r, columns, radii, canvas, random);
            drawSquareSubRow(p, r + 1, columns, radii, canvas, random);
        }
    });
}

void drawSlit(const PatternParameters& p, Canvas& frame2, RandomSource& random,
              DotCountDisplay& dots) {
    ClearFrame2(frame2);
    const std::int32_t w = frame2.width();
    const std::int32_t h = frame2.height();
    const std::int32_t s = p.spacing;
    const std::int32_t nx = w / s + 1;
    const std::int32_t ny = h / s + 1;
    random.Reseed();
    dots.ShowDotCount(nx);
    for (std::int32_t i = 0; i < nx; ++i) {
        const std::int32_t e = random.Jitter(p.random);
        const std::int32_t x = s * i + e * i;
        frame2.FillRect(Rect{x, 0, x + p.size1, h});
    }
    for (std::int32_t j = 0; j < ny; ++j) {
        const std::int32_t e = random.Jitter(p.random);
        const std::int32_t y = s * j + e * j;
        frame2.FillRect(Rect{0, y, w, y + p.size2});
    }
}

void drawCircle(const PatternParameters& p, Canvas& frame2, RandomSource& random,
                DotCountDisplay& dots) {
    fillWhite(frame2);
    frame2.setPenColour(kBlack);
    frame2.setBrushColour(kBlack);
    const std::int32_t w = frame2.width();
    const std::int32_t h = frame2.height();
    const std::int32_t s = p.spacing;
    const std::int32_t n = w / s + 1;
    const std::int32_t rings = n / 2;
    random.Reseed();
    dots.ShowDotCount(n);
    for (std::int32_t i = 0; i < rings; ++i) {
        const std::int32_t e = random.Jitter(p.random);
        frame2.setBrushColour(i % 2 == 1 ? kWhite : kBlack);
        const std::int32_t d = s * i + e * i;
        frame2.Ellipse(d, d, w - d, h - d);
    }
}

}  // namespace halvo
