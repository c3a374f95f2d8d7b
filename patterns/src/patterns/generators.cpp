#include "halvo/patterns/generators.h"

#include <algorithm>
#include <array>
#include <span>

#include "halvo/patterns/transfers.h"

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

// The passes Hex draws on a sheet `height` rows tall: the window's twelve on one no taller than
// Frame2, whose pictures they make; on a taller one enough that every row whose dots reach into
// the sheet is drawn, so the sheet is filled to its foot.
std::int32_t hexPasses(std::int32_t height, const PatternParameters& p) {
    if (height <= kFrame2Side) {
        return kHexPasses;
    }
    const std::int32_t pass = hexPassHeight(p.spacing);
    const std::int32_t reach = height + std::max(p.size1, p.size2);
    return std::max(kHexPasses, (reach + pass - 1) / pass);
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

// The x of Hex's dot in column j of a row.
std::int32_t hexColumnX(const HexRow& row, std::int32_t spacing, std::int32_t j) {
    return row.xStart + spacing * j;
}

// The draw range of the shifted lattice's size choice.
constexpr std::int32_t kSquareChoices = 40;

// Whether each draw q (0 to 39) gives a shifted dot Size2 (1): when Random is not 0 and q mod
// Random is not 0; else Size1 (0). Worked out once per click instead of once per dot.
std::array<std::uint8_t, kSquareChoices> squareSizeChoices(const PatternParameters& p) {
    std::array<std::uint8_t, kSquareChoices> takesSize2{};
    for (std::int32_t q = 0; q < kSquareChoices; ++q) {
        takesSize2[static_cast<std::size_t>(q)] = (p.random != 0 && q % p.random != 0) ? 1 : 0;
    }
    return takesSize2;
}

// Square's main lattice: Size1 dots every spacing, their boxes' left edges on the lattice.
BoxRow squareMainRow(const PatternParameters& p) {
    return {-p.size1, 0, 2 * p.size1, 2 * p.size1, p.spacing};
}

// Square's shifted lattice of dots of radius d, its boxes centred spacing / 2 after the main
// ones.
BoxRow squareShiftedRow(std::int32_t spacing, std::int32_t d) {
    return {spacing / 2 - d, spacing / 2 - d / 2, 2 * d, 2 * d, spacing};
}

// The dot that box 0 of a row draws, with its share of the periods.
CellDot cellDotOf(const BoxRow& row, double share) {
    return {row.left + row.w / 2.0, row.top + row.h / 2.0, row.w / 2.0, share};
}

// Draws a row of Square's picks makes at a time.
constexpr std::size_t kPicksPerBlock = 4096;

// The size picks (0 or 1) of the shifted dots from the draws q (0 to 39) that lie `ahead`
// draws on, drawing nothing: the source is only read, so rows may be picked side by side.
void pickSquareSizes(const RandomSource& random, std::uint64_t ahead, std::span<std::uint8_t> picks,
                     const std::array<std::uint8_t, kSquareChoices>& takesSize2) {
    std::array<std::int32_t, kPicksPerBlock> choices{};
    for (std::size_t first = 0; first < picks.size(); first += kPicksPerBlock) {
        const std::size_t count = std::min(kPicksPerBlock, picks.size() - first);
        random.belowAhead(ahead + first, std::span(choices).first(count), kSquareChoices);
        for (std::size_t k = 0; k < count; ++k) {
            picks[first + k] = takesSize2[static_cast<std::size_t>(choices[k])];
        }
    }
}

}  // namespace

void ClearFrame2(Canvas& frame2) {
    fillWhite(frame2);
    frame2.setBrushColour(kBlack);
}

// Each row of Simple draws two values a dot when Random draws at all, so row i's draws start
// 2 x nx x i values on: rows are drawn on every core, and the source is moved past them all.
void drawSimple(const PatternParameters& p, Canvas& frame2, RandomSource& random,
                DotCountDisplay& dots) {
    ClearFrame2(frame2);
    const std::int32_t size = p.size1;
    const std::int32_t s = p.spacing;
    const std::int32_t nx = frame2.width() / s + 1;
    const std::int32_t ny = frame2.height() / s + 1;
    random.Reseed();
    dots.ShowDotCount(nx);
    const std::uint64_t drawsPerRow = p.random > 0 ? 2 * static_cast<std::uint64_t>(nx) : 0;
    frame2.ellipseRowsMoved({-size, 0, 2 * size, 2 * size, s}, s, ny, nx,
                            [&](std::int32_t i, std::span<std::int32_t> moves) {
                                random.jitterAhead(drawsPerRow * static_cast<std::uint64_t>(i),
                                                   moves, p.random);
                            });
    random.skip(drawsPerRow * static_cast<std::uint64_t>(ny));
}

void drawHex(const PatternParameters& p, Canvas& frame2, RandomSource& /*random*/,
             DotCountDisplay& dots) {
    ClearFrame2(frame2);
    const std::int32_t s = p.spacing;
    const std::int32_t n = frame2.width() / s + 1;
    dots.ShowDotCount(n);
    std::int32_t base = 0;
    const std::int32_t passes = hexPasses(frame2.height(), p);
    for (std::int32_t pass = 0; pass < passes; ++pass) {
        std::int32_t y = base;
        for (const HexRow& row : kHexPass) {
            y = hexRowY(row, s, base);
            for (std::int32_t j = 0; j < n; ++j) {
                const std::int32_t cx = hexColumnX(row, s, j);
                const std::int32_t radius = hexRadius(row, j, p);
                frame2.Ellipse(cx - radius, y - radius, cx + radius, y + radius);
            }
        }
        base = y;
    }
}

std::int32_t hexPassHeight(std::int32_t spacing) {
    return hexRowY(kHexPass.back(), spacing, 0);
}

std::vector<CellDot> hexPassDots(const PatternParameters& p) {
    std::vector<CellDot> dots;
    for (std::size_t r = 0; r + 1 < kHexPass.size(); ++r) {
        const HexRow& row = kHexPass.at(r);
        for (std::int32_t j = 0; j < 2; ++j) {
            dots.push_back({static_cast<double>(hexColumnX(row, p.spacing, j)),
                            static_cast<double>(hexRowY(row, p.spacing, 0)),
                            static_cast<double>(hexRadius(row, j, p)), 1.0});
        }
    }
    return dots;
}

std::vector<CellDot> squareCellDots(const PatternParameters& p) {
    const auto takesSize2 = squareSizeChoices(p);
    const double share2 = static_cast<double>(std::count(takesSize2.begin(), takesSize2.end(), 1)) /
                          static_cast<double>(kSquareChoices);
    return {cellDotOf(squareMainRow(p), 1.0),
            cellDotOf(squareShiftedRow(p.spacing, p.size1), 1 - share2),
            cellDotOf(squareShiftedRow(p.spacing, p.size2), share2)};
}

// Sub-row r lies on the line (s x r) / 2: the main lattice on even r, the shifted one, whose
// boxes are centred s / 2 after the main ones, on odd r. The sub-rows go in pairs, each pair s
// below the one before; only the shifted row draws, one value a column, so pair i's draws
// start columns x i values on.
void drawSquare(const PatternParameters& p, Canvas& frame2, RandomSource& random,
                DotCountDisplay& dots) {
    ClearFrame2(frame2);
    const std::int32_t s = p.spacing;
    const std::int32_t columns = frame2.width() / s + 1;
    const std::int32_t pairs = frame2.height() / s;
    random.Reseed();
    dots.ShowDotCount(columns);
    const auto takesSize2 = squareSizeChoices(p);
    const auto drawsPerPair = static_cast<std::uint64_t>(columns);
    frame2.ellipseRowPairs(squareMainRow(p), squareShiftedRow(s, p.size1),
                           squareShiftedRow(s, p.size2), s, pairs, columns,
                           [&](std::int32_t i, std::span<std::uint8_t> picks) {
                               pickSquareSizes(random, drawsPerPair * static_cast<std::uint64_t>(i),
                                               picks, takesSize2);
                           });
    random.skip(drawsPerPair * static_cast<std::uint64_t>(pairs));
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
