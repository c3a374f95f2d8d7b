#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "halvo/patterns/screen.h"
#include "local_tone.h"
#include "screens/floor_division.h"

// A flat tone seen as the eye sees it: every dot the same size, centred on its place, and no
// swing of the local tone, measured on the ranks and the drawn picture alone.
namespace halvo {
namespace {

using halvo::testing::localToneRange;
using halvo::testing::wholeDotCounts;
using screens::floorDiv;
using screens::floorMod;

ToneScreen screenFor(double dpi, double lpi, double angle, double value, SpotShape shape) {
    auto screen = ToneScreen::make({lpi, dpi, angle, value, shape});
    EXPECT_TRUE(screen.ok()) << screen.error();
    return std::move(screen).value();
}

// Every pixel of one super-cell with its rank, its dot among the super-cell's k^2 (the cell
// holding it) and its hole among the k^2 (the cell corner nearest it).
struct SuperCellPixel {
    std::int64_t rank;
    std::int64_t dot;
    std::int64_t hole;
};

std::vector<SuperCellPixel> superCellPixels(const ToneScreen& screen) {
    const std::int64_t k = screen.cellsPerSide();
    const std::int64_t n = screen.pixelCount();
    const auto [a, b] = screen.superCellSide();
    const std::int64_t columns = screen.latticeRepeat();
    std::vector<SuperCellPixel> pixels;
    for (std::int64_t y = 0; y < n / columns; ++y) {
        for (std::int64_t x = 0; x < columns; ++x) {
            const DotIndex dot = screen.dotOf(x, y);
            // Doubled cell coordinates of the pixel's centre: a cell is 2N of them.
            const std::int64_t u = k * (a * (2 * x + 1) + b * (2 * y + 1));
            const std::int64_t v = k * (a * (2 * y + 1) - b * (2 * x + 1));
            pixels.push_back(
                {screen.rank(x, y), floorMod(dot.i, k) + k * floorMod(dot.j, k),
                 floorMod(floorDiv(u, 2 * n), k) + k * floorMod(floorDiv(v, 2 * n), k)});
        }
    }
    std::sort(pixels.begin(), pixels.end(),
              [](const SuperCellPixel& p, const SuperCellPixel& q) { return p.rank < q.rank; });
    return pixels;
}

std::string described(double dpi, double lpi, double angle, SpotShape shape) {
    return std::to_string(dpi) + " dpi, " + std::to_string(lpi) + " lpi, " + std::to_string(angle) +
           " degrees, " + std::string(spotShapeName(shape));
}

struct ScreenCase {
    double dpi;
    double lpi;
    double angle;
    SpotShape shape;
};

constexpr ScreenCase kScreens[] = {
    {600, 60, 45, SpotShape::Round},     {600, 60, 15, SpotShape::Square},
    {1200, 85, 75, SpotShape::Diamond},  {600, 45, 0, SpotShape::Line},
    {300, 40, 30, SpotShape::Euclidean},
};

// Up to 45 % of the levels every dot of the super-cell holds the same number of black pixels to
// within one; the dots holding the extra pixel are never gathered in a row or column of dots.
TEST(BalancedScreen, DotsAreDealtTheirPixelsEvenlyAtEveryLevel) {
    for (const ScreenCase& c : kScreens) {
        const ToneScreen screen = screenFor(c.dpi, c.lpi, c.angle, 50, c.shape);
        const std::int64_t k = screen.cellsPerSide();
        const auto pixels = superCellPixels(screen);
        const auto n = static_cast<std::int64_t>(pixels.size());
        ASSERT_EQ(n, screen.pixelCount());
        std::vector<std::int64_t> black(static_cast<std::size_t>(k * k), 0);
        std::int64_t worstDots = 0;
        std::int64_t worstBands = 0;
        for (std::int64_t level = 1; level <= n * 45 / 100; ++level) {
            ASSERT_EQ(pixels[static_cast<std::size_t>(level - 1)].rank, level - 1);
            ++black[static_cast<std::size_t>(pixels[static_cast<std::size_t>(level - 1)].dot)];
            const auto [low, high] = std::minmax_element(black.begin(), black.end());
            worstDots = std::max(worstDots, *high - *low);
            // Dots with the extra pixel, by row and by column of the k x k dots.
            std::vector<std::int64_t> rows(static_cast<std::size_t>(k), 0);
            std::vector<std::int64_t> columns(static_cast<std::size_t>(k), 0);
            for (std::int64_t d = 0; d < k * k; ++d) {
                if (black[static_cast<std::size_t>(d)] > *low) {
                    ++rows[static_cast<std::size_t>(d / k)];
                    ++columns[static_cast<std::size_t>(d % k)];
                }
            }
            for (const auto* counts : {&rows, &columns}) {
                const auto [fewest, most] = std::minmax_element(counts->begin(), counts->end());
                worstBands = std::max(worstBands, *most - *fewest);
            }
        }
        const std::string what = described(c.dpi, c.lpi, c.angle, c.shape);
        EXPECT_LE(worstDots, 1) << what;
        EXPECT_LE(worstBands, 2) << what;
    }
}

// The white pixels of each whole hole of a drawn sheet: its 4-connected white pieces that do
// not touch the sheet's edge.
std::vector<std::int64_t> wholeHoleCounts(const BitPicture& sheet) {
    const std::int32_t width = sheet.width();
    const std::int32_t height = sheet.height();
    std::vector<bool> seen(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::vector<std::int64_t> counts;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const auto at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(x);
            if (sheet.black(x, y) || seen[at]) {
                continue;
            }
            seen[at] = true;
            std::vector<std::pair<std::int32_t, std::int32_t>> stack{{x, y}};
            std::int64_t count = 0;
            bool edge = false;
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                ++count;
                edge = edge || px == 0 || py == 0 || px + 1 == width || py + 1 == height;
                for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                    const std::int32_t nx = px + dx;
                    const std::int32_t ny = py + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height || sheet.black(nx, ny)) {
                        continue;
                    }
                    const auto next =
                        static_cast<std::size_t>(ny) * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(nx);
                    if (!seen[next]) {
                        seen[next] = true;
                        stack.emplace_back(nx, ny);
                    }
                }
            }
            if (!edge) {
                counts.push_back(count);
            }
        }
    }
    return counts;
}

// Above the levels where the dots meet, wherever the white holes stand apart every whole hole
// holds the same number of white pixels to within one.
TEST(BalancedScreen, EveryWholeHoleHoldsTheSameWhiteWithinOne) {
    for (const ScreenCase& c : kScreens) {
        if (c.shape != SpotShape::Round && c.shape != SpotShape::Euclidean) {
            continue;  // white lines never stand apart, and square holes touch at their corners
        }
        std::int64_t levelsWithHoles = 0;
        for (const double value : {80.0, 85.0, 90.0, 95.0}) {
            const ToneScreen screen = screenFor(c.dpi, c.lpi, c.angle, value, c.shape);
            const std::vector<std::int64_t> holes =
                wholeHoleCounts(renderTone(screen, 300, 300).value());
            if (holes.size() < 20) {
                continue;  // the white still joins up across the sheet
            }
            ++levelsWithHoles;
            const auto [low, high] = std::minmax_element(holes.begin(), holes.end());
            EXPECT_LE(*high - *low, 1)
                << described(c.dpi, c.lpi, c.angle, c.shape) << ", " << value << " %";
        }
        EXPECT_GE(levelsWithHoles, 2) << described(c.dpi, c.lpi, c.angle, c.shape);
    }
}

// Every whole dot of a drawn sheet is one compact piece, no pixel of it standing alone or on a
// spike of its own, and its centre of mass lies near the dot's own centre.
TEST(BalancedScreen, EveryDotIsCompactAndCentredOnItsPlace) {
    for (const ScreenCase& c : kScreens) {
        for (const double value : {15.0, 40.0}) {
            const ToneScreen screen = screenFor(c.dpi, c.lpi, c.angle, value, c.shape);
            const BitPicture sheet = renderTone(screen, 400, 400).value();
            struct Sum {
                double x = 0;
                double y = 0;
                std::int64_t count = 0;
            };
            std::map<std::pair<std::int64_t, std::int64_t>, Sum> sums;
            std::int64_t spikes = 0;
            std::int64_t alone = 0;
            for (std::int32_t y = 0; y < sheet.height(); ++y) {
                for (std::int32_t x = 0; x < sheet.width(); ++x) {
                    if (sheet.black(x, y) && x > 0 && y > 0 && x + 1 < sheet.width() &&
                        y + 1 < sheet.height()) {
                        const int neighbours = sheet.black(x - 1, y) + sheet.black(x + 1, y) +
                                               sheet.black(x, y - 1) + sheet.black(x, y + 1);
                        spikes += neighbours <= 1 ? 1 : 0;
                        alone += neighbours == 0 ? 1 : 0;
                    }
                    if (sheet.black(x, y)) {
                        const DotIndex dot = screen.dotOf(x, y);
                        Sum& sum = sums[{dot.i, dot.j}];
                        sum.x += x + 0.5;
                        sum.y += y + 0.5;
                        ++sum.count;
                    }
                }
            }
            const double margin = 1.5 * screen.cellSide();
            double worst = 0;
            for (const auto& [dot, sum] : sums) {
                const SheetPoint centre = screen.dotCentre({dot.first, dot.second});
                if (centre.x > margin && centre.y > margin && centre.x < 400 - margin &&
                    centre.y < 400 - margin) {
                    worst = std::max(worst,
                                     std::hypot(sum.x / static_cast<double>(sum.count) - centre.x,
                                                sum.y / static_cast<double>(sum.count) - centre.y));
                }
            }
            EXPECT_LE(worst, c.shape == SpotShape::Line ? 0.5 : 0.3)
                << described(c.dpi, c.lpi, c.angle, c.shape) << " at " << value << " %";
            // No pixel stands alone, and fewer than one a dot (two a line's piece, which may
            // begin a row of its own) hangs on by one side.
            const double dots = 400.0 * 400.0 / (screen.cellSide() * screen.cellSide());
            EXPECT_EQ(alone, 0) << described(c.dpi, c.lpi, c.angle, c.shape) << " at " << value;
            EXPECT_LE(static_cast<double>(spikes), (c.shape == SpotShape::Line ? 2 : 1) * dots)
                << described(c.dpi, c.lpi, c.angle, c.shape) << " at " << value << " %";
        }
    }
}

// How many 8-connected pieces the black of the picture makes.
std::int64_t blackPieces(const BitPicture& picture) {
    const std::int32_t w = picture.width();
    const std::int32_t h = picture.height();
    std::vector<bool> seen(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), false);
    const auto at = [w](std::int32_t x, std::int32_t y) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
               static_cast<std::size_t>(x);
    };
    std::int64_t pieces = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> stack;
    for (std::int32_t y0 = 0; y0 < h; ++y0) {
        for (std::int32_t x0 = 0; x0 < w; ++x0) {
            if (!picture.black(x0, y0) || seen[at(x0, y0)]) {
                continue;
            }
            ++pieces;
            seen[at(x0, y0)] = true;
            stack.emplace_back(x0, y0);
            while (!stack.empty()) {
                const auto [x, y] = stack.back();
                stack.pop_back();
                for (std::int32_t dy = -1; dy <= 1; ++dy) {
                    for (std::int32_t dx = -1; dx <= 1; ++dx) {
                        const std::int32_t nx = x + dx;
                        const std::int32_t ny = y + dy;
                        if (nx >= 0 && nx < w && ny >= 0 && ny < h && picture.black(nx, ny) &&
                            !seen[at(nx, ny)]) {
                            seen[at(nx, ny)] = true;
                            stack.emplace_back(nx, ny);
                        }
                    }
                }
            }
        }
    }
    return pieces;
}

// Below half, a line screen's lines run whole across the sheet, as the vector outputs draw
// them, not as dashes: the black makes hardly more pieces than the lines crossing the sheet.
TEST(BalancedScreen, LinesBelowHalfAreWholeStrips) {
    struct LineCase {
        double angle;
        double value;
    };
    constexpr double kDpi = 600;
    constexpr double kLpi = 60;
    constexpr std::int32_t kSide = 300;
    const LineCase cases[] = {{45, 10}, {45, 30}, {0, 10}, {0, 30}};
    for (const LineCase& c : cases) {
        const ToneScreen screen = screenFor(kDpi, kLpi, c.angle, c.value, SpotShape::Line);
        const BitPicture sheet = renderTone(screen, kSide, kSide).value();
        const double radians = c.angle * std::numbers::pi / 180;
        const double crossing =
            kSide * (std::abs(std::cos(radians)) + std::abs(std::sin(radians))) / (kDpi / kLpi);
        EXPECT_LE(static_cast<double>(blackPieces(sheet)), std::ceil(crossing) + 2)
            << described(kDpi, kLpi, c.angle, SpotShape::Line) << " at " << c.value << " %";
    }
}

// Seen through a blur of 0.3 mm, a flat tone keeps within a fraction of a point of its value,
// where its dots meet its holes too (every shape, and lines past where they join), and round,
// square and diamond dots up to 40 % are all the same size to within a pixel.
TEST(BalancedScreen, TheLocalToneHardlySwingsAndTheDotsAreAlike) {
    struct EvenCase {
        double dpi;
        double lpi;
        double angle;
        double value;
        SpotShape shape;
        double largestRange;
    };
    const EvenCase cases[] = {
        {600, 60, 45, 10, SpotShape::Round, 0.75},   {600, 60, 45, 30, SpotShape::Square, 0.75},
        {600, 60, 15, 20, SpotShape::Diamond, 0.75}, {600, 85, 0, 40, SpotShape::Round, 0.75},
        {600, 60, 45, 80, SpotShape::Square, 0.75},  {600, 60, 75, 90, SpotShape::Euclidean, 0.75},
        {600, 85, 15, 70, SpotShape::Line, 0.75},    {1200, 60, 45, 20, SpotShape::Round, 0.4},
        {1200, 85, 15, 85, SpotShape::Square, 0.4},  {600, 60, 45, 51, SpotShape::Round, 0.75},
        {600, 85, 0, 50, SpotShape::Round, 0.75},    {600, 85, 0, 51, SpotShape::Round, 0.75},
        {600, 85, 0, 51, SpotShape::Diamond, 0.75},  {600, 60, 75, 51, SpotShape::Euclidean, 0.75},
        {600, 85, 15, 51, SpotShape::Square, 0.75},  {600, 85, 0, 50, SpotShape::Line, 0.75},
        {600, 60, 45, 51, SpotShape::Line, 0.75},    {600, 85, 0, 60, SpotShape::Line, 0.75},
    };
    for (const EvenCase& c : cases) {
        const ToneScreen screen = screenFor(c.dpi, c.lpi, c.angle, c.value, c.shape);
        const auto side = static_cast<std::int32_t>(c.dpi * 1.5);
        const BitPicture sheet = renderTone(screen, side, side).value();
        const std::string what =
            described(c.dpi, c.lpi, c.angle, c.shape) + " at " + std::to_string(c.value) + " %";
        EXPECT_LE(localToneRange(sheet, c.dpi), c.largestRange) << what;
        if (c.value <= 40 && c.shape != SpotShape::Line) {
            const auto counts = wholeDotCounts(screen, sheet);
            const auto [low, high] = std::minmax_element(counts.begin(), counts.end());
            EXPECT_LE(*high - *low, 1) << what;
        }
    }
}

}  // namespace
}  // namespace halvo
