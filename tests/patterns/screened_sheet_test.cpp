#include <gtest/gtest.h>
#include <tbb/global_control.h>
#include <tbb/info.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "failed_pictures.h"
#include "halvo/patterns/screened_sheet.h"

namespace halvo {
namespace {

ToneScreen screenFor(double lpi, double angle, double value, SpotShape shape = SpotShape::Round,
                     double dpi = 600) {
    auto screen = ToneScreen::make({lpi, dpi, angle, value, shape});
    EXPECT_TRUE(screen.ok()) << screen.error();
    return std::move(screen).value();
}

ScreenedSheet sheetOf(const ToneScreen& screen, std::int32_t width, std::int32_t height,
                      SheetContent content = {}) {
    auto sheet = ScreenedSheet::make(screen, width, height, std::move(content));
    EXPECT_TRUE(sheet.ok()) << sheet.error();
    return std::move(sheet).value();
}

BitPicture drawn(const ScreenedSheet& sheet) {
    auto picture = sheet.render();
    EXPECT_TRUE(picture.ok()) << picture.error();
    return std::move(picture).value();
}

bool holdsBothColours(const BitPicture& picture) {
    const double share = blackPercent(picture);
    return share > 0 && share < 100;
}

// Art of one darkness (0 white to 65535 black) a pixel, given by where the pixel lies.
template <class DarknessAt>
std::shared_ptr<const ArtDarkness> artOf(std::int32_t width, std::int32_t height,
                                         DarknessAt darknessAt) {
    auto art = std::make_shared<ArtDarkness>();
    art->width = width;
    art->height = height;
    art->darkness.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            art->darkness[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(x)] = darknessAt(x, y);
        }
    }
    return art;
}

HalftoneArt halftone(std::shared_ptr<const ArtDarkness> art, double gain = 0, double keep = 0,
                     ArtFit fit = ArtFit::Fit) {
    HalftoneRequest how;
    how.dotGainPoints = gain;
    how.keepSolidPercent = keep;
    how.place.fit = fit;
    return HalftoneArt{std::move(art), how};
}

// The black share in percent of the pixels for which take(x, y) holds.
template <class Take>
double blackShareWhere(const BitPicture& picture, Take take) {
    std::int64_t black = 0;
    std::int64_t all = 0;
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        for (std::int32_t x = 0; x < picture.width(); ++x) {
            if (take(x, y)) {
                ++all;
                black += picture.black(x, y);
            }
        }
    }
    EXPECT_GT(all, 0);
    return all == 0 ? 0 : 100.0 * static_cast<double>(black) / static_cast<double>(all);
}

TEST(ScreenedSheet, EachPixelLiesInTheCellOfTheNearestDotCentre) {
    for (const double angle : {0.0, 15.0, 45.0, -30.0, 100.0}) {
        const ToneScreen screen = screenFor(53, angle, 30);
        const double side = screen.cellSide();
        for (std::int32_t y = -40; y < 40; y += 3) {
            for (std::int32_t x = -40; x < 40; ++x) {
                const DotIndex dot = screen.dotOf(x, y);
                const SheetPoint centre = screen.dotCentre(dot);
                const double own = std::hypot(x + 0.5 - centre.x, y + 0.5 - centre.y);
                EXPECT_LE(own, side * std::numbers::sqrt2 / 2 + 1e-9);
                for (const auto& [di, dj] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const SheetPoint other = screen.dotCentre({dot.i + di, dot.j + dj});
                    EXPECT_LE(own, std::hypot(x + 0.5 - other.x, y + 0.5 - other.y) + 1e-9)
                        << "pixel " << x << ", " << y << " at " << angle << " degrees";
                }
            }
        }
    }
}

TEST(ScreenedSheet, AFlatSheetIsTheTone) {
    const ToneScreen screen = screenFor(61.3, 15, 41);
    const BitPicture sheet = drawn(sheetOf(screen, 333, 217));
    ASSERT_TRUE(holdsBothColours(sheet));
    EXPECT_TRUE(sheet == renderTone(screen, 333, 217).value());
}

TEST(ScreenedSheet, AnyRegionIsThatPartOfTheWholeSheetAndWhiteBeyondIt) {
    // Cells of 12.8 pixels, and of 3.5, whose gradations are counted run by run, not tabled.
    for (const auto& [lpi, angle] : {std::pair{47.0, 30.0}, {47.0, -60.0}, {171.0, 20.0}}) {
        const ToneScreen screen = screenFor(lpi, angle, 35, SpotShape::Euclidean);
        const auto art = artOf(150, 90, [](std::int32_t x, std::int32_t y) {
            return static_cast<std::uint16_t>((x * 400 + y * 300) % 65536);
        });
        const std::int32_t width = 301;
        const std::int32_t height = 203;
        const std::vector<SheetContent> contents{
            std::monostate{}, GradationRequest{10, 90, 30, false},
            GradationRequest{0, 100, 0, true}, halftone(art), halftone(art, 12, 20)};
        struct Region {
            std::int64_t left, top, width, height;
        };
        const std::vector<Region> regions{{0, 0, width, height},    {17, 5, 64, 31},
                                          {width - 9, 100, 9, 103}, {-13, -7, 40, 30},
                                          {290, 190, 50, 40},       {-5, 50, width + 10, 1}};
        for (std::size_t c = 0; c < contents.size(); ++c) {
            const ScreenedSheet sheet = sheetOf(screen, width, height, contents[c]);
            const BitPicture whole = drawn(sheet);
            ASSERT_TRUE(holdsBothColours(whole)) << "content " << c;
            for (const Region& region : regions) {
                BitPicture part = BitPicture::blank(region.width, region.height).value();
                // A region drawn over a black picture still comes out as the sheet.
                for (std::int32_t y = 0; y < part.height(); ++y) {
                    for (std::int32_t x = 0; x < part.width(); ++x) {
                        part.setBlack(x, y, true);
                    }
                }
                sheet.drawRegion(part, region.left, region.top);
                std::int64_t wrong = 0;
                for (std::int32_t y = 0; y < part.height(); ++y) {
                    for (std::int32_t x = 0; x < part.width(); ++x) {
                        const std::int64_t sx = region.left + x;
                        const std::int64_t sy = region.top + y;
                        const bool onSheet = sx >= 0 && sy >= 0 && sx < width && sy < height;
                        const bool expected = onSheet && whole.black(static_cast<std::int32_t>(sx),
                                                                     static_cast<std::int32_t>(sy));
                        wrong += part.black(x, y) != expected;
                    }
                }
                EXPECT_EQ(wrong, 0)
                    << "content " << c << ", region at " << region.left << ", " << region.top
                    << ", " << lpi << " lpi at " << angle << " degrees";
            }
        }
    }
}

TEST(ScreenedSheet, GradationFromAValueToItselfAndFlatArtAreTheToneDotForDot) {
    for (const SpotShape shape : {SpotShape::Round, SpotShape::Line}) {
        // Darkness 20560 of 65535 is an 8-bit grey of 175 (80 of 255 dark).
        const std::uint16_t darkness = 20560;
        const double value = darkness / 65535.0 * 100;
        const ToneScreen screen = screenFor(60, 45, value, shape);
        const BitPicture tone = renderTone(screen, 257, 190).value();
        ASSERT_TRUE(holdsBothColours(tone));
        const auto grey = artOf(257, 190, [&](std::int32_t, std::int32_t) { return darkness; });
        EXPECT_TRUE(drawn(sheetOf(screen, 257, 190, halftone(grey))) == tone);
        const auto smallGrey = artOf(31, 17, [&](std::int32_t, std::int32_t) { return darkness; });
        EXPECT_TRUE(drawn(sheetOf(screen, 257, 190, halftone(smallGrey, 0, 0, ArtFit::Stretch))) ==
                    tone)
            << "stretched art";
        EXPECT_TRUE(drawn(sheetOf(screen, 257, 190, GradationRequest{value, value, 33, false})) ==
                    tone);
        EXPECT_TRUE(drawn(sheetOf(screen, 257, 190, GradationRequest{value, value, 0, true})) ==
                    tone);
        const ToneScreen fine = screenFor(171, 45, value, shape);
        EXPECT_TRUE(drawn(sheetOf(fine, 257, 190, GradationRequest{value, value, 33, false})) ==
                    renderTone(fine, 257, 190).value())
            << "cells under 4 pixels";
    }
}

// On strips a few pixels across, whose rows are drawn a run at a time and whose gradations go
// without a table of counts, a gradation from a value to itself and flat art are still the
// tone, dot for dot.
TEST(ScreenedSheet, OneValueOnStripsIsTheToneDotForDot) {
    struct Size {
        std::int32_t width;
        std::int32_t height;
    };
    const std::uint16_t darkness = 20560;
    const double value = darkness / 65535.0 * 100;
    const ToneScreen screen = screenFor(60, 45, value);
    const auto grey = artOf(7, 3, [&](std::int32_t, std::int32_t) { return darkness; });
    for (const Size size : {Size{40000, 1}, Size{33001, 3}, Size{1, 3000}, Size{5, 2000}}) {
        SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height);
        const BitPicture tone = renderTone(screen, size.width, size.height).value();
        ASSERT_TRUE(holdsBothColours(tone));
        EXPECT_TRUE(drawn(sheetOf(screen, size.width, size.height,
                                  GradationRequest{value, value, 33, false})) == tone);
        EXPECT_TRUE(drawn(sheetOf(screen, size.width, size.height,
                                  halftone(grey, 0, 5, ArtFit::Stretch))) == tone)
            << "flat art, solids kept";
    }
}

// The ramp's value at distance `along` of `length` from its start.
double rampAt(double from, double to, double along, double length) {
    return from + (to - from) * std::clamp(along / length, 0.0, 1.0);
}

TEST(ScreenedSheet, LinearGradationStripsMeasureTheRampAlongItsDirection) {
    const std::int32_t width = 640;
    const std::int32_t height = 480;
    struct Case {
        double from, to, direction;
    };
    for (const Case ramp : {Case{0, 100, 0}, Case{0, 100, 90}, Case{80, 10, 30}, Case{5, 95, 135},
                            Case{100, 0, 200}}) {
        const ToneScreen screen = screenFor(60, 45, 50);
        const BitPicture sheet = drawn(sheetOf(
            screen, width, height, {GradationRequest{ramp.from, ramp.to, ramp.direction, false}}));
        const double radians = ramp.direction * std::numbers::pi / 180;
        const double dx = std::cos(radians);
        const double dy = std::sin(radians);
        const double corners[] = {0, dx * width, dy * height, dx * width + dy * height};
        const double start = *std::min_element(std::begin(corners), std::end(corners));
        const double length = *std::max_element(std::begin(corners), std::end(corners)) - start;
        const double strip = 40;
        for (double along = 0; along + strip <= length; along += strip) {
            const double measured = blackShareWhere(sheet, [&](std::int32_t x, std::int32_t y) {
                const double t = (x + 0.5) * dx + (y + 0.5) * dy - start;
                return t >= along && t < along + strip;
            });
            EXPECT_NEAR(measured, rampAt(ramp.from, ramp.to, along + strip / 2, length), 1.5)
                << "direction " << ramp.direction << ", strip at " << along;
        }
    }
}

TEST(ScreenedSheet, RadialGradationRingsMeasureTheRampFromTheCentre) {
    const std::int32_t width = 600;
    const std::int32_t height = 440;
    const ToneScreen screen = screenFor(60, 45, 50);
    const BitPicture sheet =
        drawn(sheetOf(screen, width, height, {GradationRequest{10, 90, 90, true}}));
    const double farthest = std::hypot(width / 2.0, height / 2.0);
    const double ring = 40;
    for (double r = 40; r + ring <= farthest; r += ring) {
        const double measured = blackShareWhere(sheet, [&](std::int32_t x, std::int32_t y) {
            const double d = std::hypot(x + 0.5 - width / 2.0, y + 0.5 - height / 2.0);
            return d >= r && d < r + ring;
        });
        EXPECT_NEAR(measured, rampAt(10, 90, r + ring / 2, farthest), 1.5) << "ring at " << r;
    }
}

TEST(ScreenedSheet, HalftonedRampMeasuresEachBandsDarknessOwnSizeAndStretched) {
    // A horizontal ramp from white to black, at the sheet's size and at a third of it.
    for (const std::int32_t artWidth : {1200, 400}) {
        const auto ramp = artOf(artWidth, artWidth / 4, [&](std::int32_t x, std::int32_t) {
            return static_cast<std::uint16_t>(std::lround(65535.0 * (x + 0.5) / artWidth));
        });
        const ToneScreen screen = screenFor(60, 45, 0);
        const BitPicture sheet = drawn(sheetOf(screen, 1200, 300, halftone(ramp)));
        for (int band = 0; band < 10; ++band) {
            const double measured = blackShareWhere(sheet, [&](std::int32_t x, std::int32_t) {
                return x >= band * 120 && x < (band + 1) * 120;
            });
            EXPECT_NEAR(measured, band * 10 + 5, 1.5) << "band " << band << ", art " << artWidth;
        }
    }
}

TEST(ScreenedSheet, SolidBlackAndWhiteAreasStaySolidAndDotGainLowersTheMiddle) {
    // Left third black, middle third white, right third mid grey.
    const auto art = artOf(600, 200, [](std::int32_t x, std::int32_t) {
        return static_cast<std::uint16_t>(x < 200 ? 65535 : x < 400 ? 0 : 32768);
    });
    const ToneScreen screen = screenFor(60, 45, 0);
    const std::int32_t margin = 12;  // past the cells that straddle an edge
    const auto inside = [&](std::int32_t x, std::int32_t from, std::int32_t to) {
        return x >= from + margin && x < to - margin;
    };
    const BitPicture plain = drawn(sheetOf(screen, 600, 200, halftone(art)));
    EXPECT_EQ(
        blackShareWhere(plain, [&](std::int32_t x, std::int32_t) { return inside(x, 0, 200); }),
        100);
    EXPECT_EQ(
        blackShareWhere(plain, [&](std::int32_t x, std::int32_t) { return inside(x, 200, 400); }),
        0);
    EXPECT_NEAR(
        blackShareWhere(plain, [&](std::int32_t x, std::int32_t) { return inside(x, 400, 600); }),
        50, 1);
    const BitPicture gained = drawn(sheetOf(screen, 600, 200, halftone(art, 12)));
    EXPECT_EQ(
        blackShareWhere(gained, [&](std::int32_t x, std::int32_t) { return inside(x, 0, 200); }),
        100);
    EXPECT_NEAR(
        blackShareWhere(gained, [&](std::int32_t x, std::int32_t) { return inside(x, 400, 600); }),
        38, 1);
}

TEST(ScreenedSheet, KeptSolidsKeepAOnePixelLineAndLightPixelsWhite) {
    // 40 % grey art crossed by a one-pixel black line along row 57 and column 91, with a white
    // pixel at (30, 30).
    const auto art = artOf(240, 160, [](std::int32_t x, std::int32_t y) {
        if (x == 91 || y == 57) {
            return std::uint16_t{65535};
        }
        return static_cast<std::uint16_t>(x == 30 && y == 30 ? 0 : 26214);
    });
    const ToneScreen screen = screenFor(60, 45, 0);
    const auto linePixels = [](const BitPicture& picture) {
        std::int64_t black = 0;
        for (std::int32_t x = 0; x < picture.width(); ++x) {
            black += picture.black(x, 57);
        }
        for (std::int32_t y = 0; y < picture.height(); ++y) {
            black += picture.black(91, y);
        }
        return black - picture.black(91, 57);
    };
    const std::int64_t line = 240 + 160 - 1;
    const BitPicture dotsOnly = drawn(sheetOf(screen, 240, 160, halftone(art)));
    ASSERT_LT(linePixels(dotsOnly), line) << "the dots alone must break the line";
    const BitPicture kept = drawn(sheetOf(screen, 240, 160, halftone(art, 0, 10)));
    EXPECT_EQ(linePixels(kept), line);
    EXPECT_FALSE(kept.black(30, 30));
    // Away from the line and the white pixel, the dots are those of the art without kept solids.
    for (std::int32_t y = 0; y < 160; ++y) {
        for (std::int32_t x = 0; x < 240; ++x) {
            if (x != 91 && y != 57 && !(x == 30 && y == 30)) {
                ASSERT_EQ(kept.black(x, y), dotsOnly.black(x, y)) << x << ", " << y;
            }
        }
    }
}

// The dot holding pixel (x, y): the cell coordinates of its centre, u = k (a x + b y) / N and
// v = k (a y - b x) / N, rounded to the nearest whole numbers, halves to the lower one.
DotIndex dotHolding(const ToneScreen& screen, std::int64_t x, std::int64_t y) {
    const std::int64_t k = screen.cellsPerSide();
    const PixelStep side = screen.superCellSide();
    const std::int64_t n = screen.pixelCount();
    // 2 N u and 2 N v at the pixel's centre; the dot is ceil(u - 1/2).
    const std::int64_t u = k * (side.x * (2 * x + 1) + side.y * (2 * y + 1));
    const std::int64_t v = k * (side.x * (2 * y + 1) - side.y * (2 * x + 1));
    const auto nearest = [n](std::int64_t doubled) {
        const std::int64_t above = doubled - n;  // 2 N (u - 1/2)
        const std::int64_t whole = above / (2 * n);
        return whole * 2 * n < above ? whole + 1 : whole;  // ceil
    };
    return {nearest(u), nearest(v)};
}

// The black pixels of a super-cell of N pixels at valuePercent: round(value / 100 x N), as
// the lowest and highest count a value this near a half may round to.
std::pair<std::int64_t, std::int64_t> countsFor(double valuePercent, std::int64_t n) {
    const double exact = valuePercent / 100 * static_cast<double>(n);
    return {std::llround(exact - 1e-7), std::llround(exact + 1e-7)};
}

// The mean darkness over the box [x0, x1] x [y0, y1] of a width x height sheet that the art is
// stretched over, each art pixel weighed by the share of it the box covers.
double meanDarkness(const ArtDarkness& art, std::int32_t width, std::int32_t height, double x0,
                    double y0, double x1, double y1) {
    const double sx = static_cast<double>(art.width) / width;
    const double sy = static_cast<double>(art.height) / height;
    const double ax0 = x0 * sx;
    const double ax1 = x1 * sx;
    const double ay0 = y0 * sy;
    const double ay1 = y1 * sy;
    const auto overlap = [](double low, double high, std::int32_t pixel) {
        return std::max(0.0,
                        std::min(high, pixel + 1.0) - std::max(low, static_cast<double>(pixel)));
    };
    double sum = 0;
    for (auto y = static_cast<std::int32_t>(ay0); y < std::min<double>(ay1, art.height); ++y) {
        for (auto x = static_cast<std::int32_t>(ax0); x < std::min<double>(ax1, art.width); ++x) {
            sum += overlap(ax0, ax1, x) * overlap(ay0, ay1, y) *
                   art.darkness[static_cast<std::size_t>(y) * static_cast<std::size_t>(art.width) +
                                static_cast<std::size_t>(x)];
        }
    }
    return sum / ((ax1 - ax0) * (ay1 - ay0));
}

// The value in percent that content asks of a dot whose centre lies at (cx, cy) of a
// width x height sheet: the ramp there, or the mean darkness of the art over a box of the
// cell's side about the centre (held to the sheet's pixel centres, cut at its edges), less the
// dot gain: share^g with 0.5^g = 0.5 - gain / 100.
double askedValue(const SheetContent& content, double cellSide, std::int32_t width,
                  std::int32_t height, double cx, double cy) {
    if (const auto* ramp = std::get_if<GradationRequest>(&content)) {
        double along = 0;
        double length = 0;
        if (ramp->radial) {
            along = std::hypot(cx - width / 2.0, cy - height / 2.0);
            length = std::hypot(width / 2.0, height / 2.0);
        } else {
            const double radians = ramp->directionDegrees * std::numbers::pi / 180;
            const double dx = std::cos(radians);
            const double dy = std::sin(radians);
            const double corners[] = {0, dx * width, dy * height, dx * width + dy * height};
            const double start = *std::min_element(std::begin(corners), std::end(corners));
            along = cx * dx + cy * dy - start;
            length = *std::max_element(std::begin(corners), std::end(corners)) - start;
        }
        return rampAt(ramp->fromPercent, ramp->toPercent, along, length);
    }
    const auto& halftone = std::get<HalftoneArt>(content);
    const double x = std::clamp(cx, 0.5, width - 0.5);
    const double y = std::clamp(cy, 0.5, height - 0.5);
    const double half = std::max(cellSide / 2, 0.5);
    const double share =
        meanDarkness(*halftone.art, width, height, std::max(0.0, x - half), std::max(0.0, y - half),
                     std::min<double>(width, x + half), std::min<double>(height, y + half)) /
        65535;
    const double gain = halftone.how.dotGainPoints;
    const double exponent = std::log(0.5 - gain / 100) / std::log(0.5);
    return 100 * (share <= 0 || share >= 1 ? share : std::pow(share, exponent));
}

// Each pixel of a gradation or a halftone is black exactly when its rank lies below its dot's
// count, round(v / 100 x N) for the value v the content asks at the dot's centre; so each whole
// dot holds the black pixels its own value gives it. With solids kept, art of the sheet's own
// size darker than 100 - keep % is black and lighter than keep % white, pixel for pixel. Drawn
// from a region that starts left of the sheet (its first bits set one at a time), the sheet is
// the same. Cells of whole pixels (every dot alike) put pixel centres on the cells' edges.
TEST(ScreenedSheet, EachDotHoldsTheBlackPixelsItsRanksAndItsOwnValueGive) {
    const std::int32_t width = 241;
    const std::int32_t height = 163;
    const auto wavy = [](std::int32_t x, std::int32_t y) {
        return static_cast<std::uint16_t>(
            std::lround(65535 * (0.5 + 0.5 * std::sin(x / 13.0) * std::cos(y / 9.0 + x / 41.0))));
    };
    const auto art = artOf(width, height, wavy);
    const auto smallArt = artOf(37, 23, wavy);
    constexpr ToneSnap kExact = ToneSnap::Exact;
    constexpr ToneSnap kAlike = ToneSnap::Identical;
    struct Case {
        double lpi, angle;
        SpotShape shape;
        ToneSnap snap;
        SheetContent content;
    };
    const std::vector<Case> cases{
        {47, 30, SpotShape::Euclidean, kExact, GradationRequest{10, 90, 30, false}},
        {60, 45, SpotShape::Round, kExact, GradationRequest{0, 100, 135, false}},
        {53, -60, SpotShape::Line, kExact, GradationRequest{100, 0, 90, true}},
        // Cells of 3.5 pixels, counted run by run.
        {171, 20, SpotShape::Square, kExact, GradationRequest{5, 95, 200, false}},
        {60, 45, SpotShape::Round, kAlike, GradationRequest{0, 100, 20, false}},
        {600 / 7.0, 0, SpotShape::Square, kAlike, GradationRequest{0, 100, 0, true}},
        {47, 30, SpotShape::Euclidean, kExact, halftone(art)},
        // Rows of dots all but along the sheet's edges.
        {60, 2, SpotShape::Round, kExact, halftone(art)},
        {60, 15, SpotShape::Round, kExact, halftone(art, 12)},
        {53, -60, SpotShape::Diamond, kExact, halftone(smallArt, 5, 0, ArtFit::Stretch)},
        {171, 20, SpotShape::Round, kExact, halftone(art)},
        {60, 45, SpotShape::Round, kAlike, halftone(art)},
        {60, 45, SpotShape::Round, kExact, halftone(art, 0, 10)},
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        auto made =
            ToneScreen::make({cases[c].lpi, 600, cases[c].angle, 0, cases[c].shape, cases[c].snap});
        ASSERT_TRUE(made.ok()) << made.error();
        const ToneScreen& screen = made.value();
        const ScreenedSheet screened = sheetOf(screen, width, height, cases[c].content);
        const BitPicture sheet = drawn(screened);
        ASSERT_TRUE(holdsBothColours(sheet)) << "case " << c;
        const auto* kept = std::get_if<HalftoneArt>(&cases[c].content);
        const double keep = kept != nullptr ? kept->how.keepSolidPercent : 0;
        BitPicture expected = BitPicture::blank(width, height).value();
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                const SheetPoint centre = screen.dotCentre(dotHolding(screen, x, y));
                const auto [low, high] = countsFor(askedValue(cases[c].content, screen.cellSide(),
                                                              width, height, centre.x, centre.y),
                                                   screen.pixelCount());
                const std::int64_t rank = screen.rank(x, y);
                // A rank between two counts the value may round to may go either way.
                bool black = rank < low || (rank < high && sheet.black(x, y));
                if (keep > 0) {
                    const double dark = wavy(x, y);
                    black =
                        dark > (100 - keep) / 100 * 65535 || (dark >= keep / 100 * 65535 && black);
                }
                expected.setBlack(x, y, black);
            }
        }
        EXPECT_TRUE(halvo::testing::sameBits(sheet, expected, "case" + std::to_string(c)));
        constexpr std::int32_t kLeftOfSheet = 3;
        BitPicture shifted = BitPicture::blank(width + kLeftOfSheet, height).value();
        screened.drawRegion(shifted, -kLeftOfSheet, 0);
        BitPicture expectedShifted = BitPicture::blank(width + kLeftOfSheet, height).value();
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                expectedShifted.setBlack(x + kLeftOfSheet, y, expected.black(x, y));
            }
        }
        EXPECT_TRUE(halvo::testing::sameBits(shifted, expectedShifted,
                                             "case" + std::to_string(c) + "-shifted"));
    }
}

TEST(ScreenedSheet, BadContentAndSheetSizesAreRefused) {
    const ToneScreen screen = screenFor(60, 45, 20);
    const auto art = artOf(4, 4, [](std::int32_t, std::int32_t) { return std::uint16_t{0}; });
    struct Case {
        SheetContent content;
        std::int32_t width;
        std::int32_t height;
    };
    const std::vector<Case> refused{
        {GradationRequest{-1, 100, 90, false}, 10, 10},
        {GradationRequest{0, 100.5, 90, false}, 10, 10},
        {GradationRequest{0, NAN, 90, false}, 10, 10},
        {GradationRequest{0, 100, INFINITY, false}, 10, 10},
        {halftone(art, 30.5), 10, 10},
        {halftone(art, -1), 10, 10},
        {halftone(art, 0, 25.5), 10, 10},
        {halftone(nullptr), 10, 10},
        {std::monostate{}, 0, 10},
        {std::monostate{}, 10, -1},
        {std::monostate{}, 40000, 40000},
    };
    for (std::size_t n = 0; n < refused.size(); ++n) {
        const auto sheet =
            ScreenedSheet::make(screen, refused[n].width, refused[n].height, refused[n].content);
        EXPECT_FALSE(sheet.ok()) << "case " << n;
        EXPECT_FALSE(sheet.error().empty());
    }
    EXPECT_FALSE(gradationProblem({0, 100, 90, false}).has_value());
    HalftoneRequest highest;
    highest.dotGainPoints = 30;
    highest.keepSolidPercent = 25;
    EXPECT_FALSE(halftoneProblem(highest).has_value());
}

TEST(ScreenedSheet, GradationsAndHalftonesAreTheSameForAnyNumberOfWorkers) {
    if (tbb::info::default_concurrency() < 2) {
        GTEST_SKIP() << "one core: nothing to compare";
    }
    const ToneScreen screen = screenFor(61.3, 15, 41);
    const auto art = artOf(700, 900, [](std::int32_t x, std::int32_t y) {
        return static_cast<std::uint16_t>((x * 97 + y * 61) % 65536);
    });
    const std::vector<SheetContent> contents{GradationRequest{0, 100, 70, false},
                                             halftone(art, 8, 15)};
    for (const SheetContent& content : contents) {
        const ScreenedSheet sheet = sheetOf(screen, 2100, 2970, content);
        const BitPicture everyCore = drawn(sheet);
        ASSERT_TRUE(holdsBothColours(everyCore));
        const tbb::global_control oneWorker(tbb::global_control::max_allowed_parallelism, 1);
        EXPECT_TRUE(drawn(sheet) == everyCore);
    }
}

}  // namespace
}  // namespace halvo
