#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "halvo/patterns/page_fills.h"

namespace halvo {
namespace {

using PixelTest = std::function<bool(std::int32_t x, std::int32_t y)>;

ToneScreen screenOf(double value, double angle = 45, double lpi = 85) {
    auto screen = ToneScreen::make({lpi, 600, angle, value, SpotShape::Round});
    EXPECT_TRUE(screen.ok()) << screen.error();
    return std::move(screen).value();
}

BitPicture blankOf(std::int32_t width, std::int32_t height) {
    return std::move(BitPicture::blank(width, height)).value();
}

void fillRect(BitPicture& picture, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    for (std::int32_t row = y; row < y + h; ++row) {
        for (std::int32_t column = x; column < x + w; ++column) {
            picture.setBlack(column, row, true);
        }
    }
}

// The outline of the rectangle [x, x + w) x [y, y + h), `line` pixels thick, drawn inside it;
// with a break of `gap` pixels in its right side, centred on its height.
void drawBox(BitPicture& picture, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
             std::int32_t line, std::int32_t gap = 0) {
    fillRect(picture, x, y, w, line);
    fillRect(picture, x, y + h - line, w, line);
    fillRect(picture, x, y, line, h);
    const std::int32_t breakTop = y + (h - gap) / 2;
    fillRect(picture, x + w - line, y, line, breakTop - y);
    fillRect(picture, x + w - line, breakTop + gap, line, y + h - breakTop - gap);
}

// What a page must be: the lines black, each pixel that `inside` takes for fill f the flat
// tone of f's screen over the whole page (the last such fill winning), the rest white.
BitPicture expectedPage(const BitPicture& lines, const std::vector<ToneScreen>& screens,
                        const std::vector<PixelTest>& inside) {
    BitPicture page = lines;
    std::vector<BitPicture> tones;
    for (const ToneScreen& screen : screens) {
        tones.push_back(std::move(renderTone(screen, lines.width(), lines.height())).value());
    }
    for (std::int32_t y = 0; y < lines.height(); ++y) {
        for (std::int32_t x = 0; x < lines.width(); ++x) {
            if (lines.black(x, y)) {
                continue;
            }
            for (std::size_t f = inside.size(); f-- > 0;) {
                if (inside[f](x, y)) {
                    page.setBlack(x, y, tones[f].black(x, y));
                    break;
                }
            }
        }
    }
    return page;
}

std::string firstDifference(const BitPicture& a, const BitPicture& b) {
    std::int64_t count = 0;
    std::string first;
    for (std::int32_t y = 0; y < a.height(); ++y) {
        for (std::int32_t x = 0; x < a.width(); ++x) {
            if (a.black(x, y) != b.black(x, y) && count++ == 0) {
                first = std::to_string(x) + "," + std::to_string(y);
            }
        }
    }
    return std::to_string(count) + " pixels differ, first at " + first;
}

FilledPage filled(const BitPicture& lines, std::int32_t closeGap,
                  const std::vector<PageFill>& fills) {
    auto page = fillPage(lines, closeGap, fills);
    EXPECT_TRUE(page.ok()) << page.error();
    return std::move(page).value();
}

PixelTest within(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    return [=](std::int32_t px, std::int32_t py) {
        return px >= x && px < x + w && py >= y && py < y + h;
    };
}

// Eight tall boxes with lines 1 to 8 pixels wide, taller than the bands the page is worked in;
// each filled from a point inside with a tone of its own. Every line pixel stays black, every
// pixel inside a box is its tone up to the lines, with or without a close gap, outside white.
TEST(PageFills, ClosedShapesTakeTheirFlatToneUpToTheLines) {
    BitPicture lines = blankOf(420, 700);
    std::vector<PageFill> fills;
    std::vector<ToneScreen> screens;
    std::vector<PixelTest> inside;
    for (std::int32_t line = 1; line <= 8; ++line) {
        const std::int32_t x = 4 + (line - 1) * 52;
        drawBox(lines, x, 10 + line, 48, 600 + 7 * line, line);
        screens.push_back(screenOf(30 + 5 * line, 15 * line));
        fills.push_back({PagePoint{x + 24, 300}, screens.back(), {}});
        inside.push_back(within(x + line, 10 + 2 * line, 48 - 2 * line, 600 + 5 * line));
    }
    const BitPicture expected = expectedPage(lines, screens, inside);
    for (const std::int32_t closeGap : {0, 16}) {
        const FilledPage page = filled(lines, closeGap, fills);
        EXPECT_TRUE(page.picture == expected)
            << "close gap " << closeGap << ": " << firstDifference(page.picture, expected);
        EXPECT_EQ(page.counts[0].areaPixels, 46 * 605);
    }
}

// A box with a break in its right side, filled from inside with a close gap of 12: breaks of
// 0 and 8 pixels hold the fill in (its tone reaching the lines away from the break), one of 32
// lets it out over the page.
TEST(PageFills, ABreakNarrowerThanTheCloseGapHoldsTheFillIn) {
    const ToneScreen screen = screenOf(50);
    struct Case {
        std::int32_t gap;
        bool leaks;
    };
    for (const Case c : {Case{0, false}, Case{8, false}, Case{32, true}}) {
        BitPicture lines = blankOf(240, 160);
        drawBox(lines, 20, 20, 120, 120, 3, c.gap);
        const BitPicture page = filled(lines, 12, {{PagePoint{60, 80}, screen, {}}}).picture;
        const BitPicture tone = std::move(renderTone(screen, 240, 160)).value();
        const PixelTest box = within(23, 23, 114, 114);
        const PixelTest nearBreak = within(110, 40, 60, 80);
        std::int64_t wrong = 0;
        for (std::int32_t y = 0; y < 160; ++y) {
            for (std::int32_t x = 0; x < 240; ++x) {
                if (lines.black(x, y)) {
                    wrong += page.black(x, y) ? 0 : 1;
                } else if (!nearBreak(x, y)) {
                    const bool toned = box(x, y) || c.leaks;
                    wrong += page.black(x, y) == (toned && tone.black(x, y)) ? 0 : 1;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "a break of " << c.gap << " px";
    }
}

// Masks and rectangles cover their pixels less the lines; a later fill lies over an earlier
// one; value 0 scrapes white.
TEST(PageFills, MasksRectanglesAndLaterFillsOverEarlierOnes) {
    BitPicture lines = blankOf(200, 150);
    drawBox(lines, 10, 10, 180, 130, 2);
    fillRect(lines, 100, 0, 3, 150);
    auto mask = std::make_shared<BitPicture>(blankOf(200, 150));
    for (std::int32_t y = 0; y < 150; ++y) {
        for (std::int32_t x = 0; x < 200; ++x) {
            mask->setBlack(x, y, (x - 80) * (x - 80) + (y - 70) * (y - 70) < 40 * 40);
        }
    }
    const std::vector<ToneScreen> screens{screenOf(40), screenOf(60, 0), screenOf(0),
                                          screenOf(25, 30)};
    const std::vector<PageFill> fills{
        {PagePoint{50, 50}, screens[0], {}},
        {PageMask(mask), screens[1], {}},
        {PageRect{60, 60, 20, 10}, screens[2], {}},
        {PageRect{90, 100, 40, 30}, screens[3], {}},
    };
    const std::vector<PixelTest> inside{
        within(12, 12, 88, 126),
        [&](std::int32_t x, std::int32_t y) { return mask->black(x, y); },
        within(60, 60, 20, 10),
        within(90, 100, 40, 30),
    };
    const FilledPage page = filled(lines, 4, fills);
    const BitPicture expected = expectedPage(lines, screens, inside);
    EXPECT_TRUE(page.picture == expected) << firstDifference(page.picture, expected);
    EXPECT_EQ(page.counts[2].blackPixels, 0);
    EXPECT_EQ(page.counts[2].areaPixels, 200);
}

// Fills added one at a time over the page drawn so far, on areas labelled once, make the same
// page as all of them drawn together: each over the ones before, lines black, the rest white.
TEST(PageFills, FillsAddedOneByOneOverThePageDrawTheWholePage) {
    BitPicture lines = blankOf(200, 150);
    drawBox(lines, 10, 10, 180, 130, 2);
    fillRect(lines, 100, 0, 3, 150);
    const std::vector<ToneScreen> screens{screenOf(40), screenOf(60, 0), screenOf(25, 30),
                                          screenOf(70, 15)};
    const std::vector<PageFill> fills{
        {PagePoint{50, 50}, screens[0], {}},
        {PagePoint{150, 50}, screens[1], {}},
        {PageRect{90, 100, 40, 30}, screens[2], {}},
        {PagePoint{30, 120}, screens[3], {}},
    };
    const std::vector<PixelTest> inside{within(12, 12, 88, 126), within(103, 12, 85, 126),
                                        within(90, 100, 40, 30), within(12, 12, 88, 126)};
    const auto areas = PageAreas::label(lines, 4);
    ASSERT_TRUE(areas.ok()) << areas.error();
    auto blank = fillPage(areas.value(), {});
    ASSERT_TRUE(blank.ok()) << blank.error();
    BitPicture page = std::move(blank).value().picture;
    EXPECT_TRUE(page == lines);
    for (std::size_t f = 0; f < fills.size(); ++f) {
        const auto count = addFill(areas.value(), page, fills[f], f);
        ASSERT_TRUE(count.ok()) << count.error();
    }
    const BitPicture expected = expectedPage(lines, screens, inside);
    EXPECT_TRUE(page == expected) << firstDifference(page, expected);

    const BitPicture before = page;
    const auto refused = addFill(areas.value(), page, {PagePoint{101, 50}, screens[0], {}}, 4);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "fills[4]: at (101, 50) lies on a line pixel");
    EXPECT_TRUE(page == before);
}

// A gradation of one value draws the flat tone's dots in place, wherever its area lies.
TEST(PageFills, AGradationKeepsThePagesDots) {
    BitPicture lines = blankOf(160, 120);
    drawBox(lines, 37, 23, 100, 80, 2);
    const ToneScreen screen = screenOf(45, 30);
    const FilledPage page =
        filled(lines, 0, {{PagePoint{80, 60}, screen, GradationRequest{45, 45, 0, false}}});
    const BitPicture expected = expectedPage(lines, {screen}, {within(39, 25, 96, 76)});
    EXPECT_TRUE(page.picture == expected) << firstDifference(page.picture, expected);
}

// A place narrower than the close gap, closed all round, is an area of its own, apart from
// another such place beside it.
TEST(PageFills, ANarrowClosedPlaceIsItsOwnArea) {
    BitPicture lines = blankOf(120, 80);
    drawBox(lines, 10, 10, 100, 60, 2);
    drawBox(lines, 30, 30, 10, 30, 2);
    drawBox(lines, 60, 30, 10, 30, 2);
    const ToneScreen screen = screenOf(50, 0, 150);
    const FilledPage page = filled(lines, 16, {{PagePoint{35, 45}, screen, {}}});
    const BitPicture expected = expectedPage(lines, {screen}, {within(32, 32, 6, 26)});
    EXPECT_TRUE(page.picture == expected) << firstDifference(page.picture, expected);
}

TEST(PageFills, TheSamePageForOneWorkerAndForAll) {
    BitPicture lines = blankOf(300, 900);
    for (std::int32_t i = 0; i < 12; ++i) {
        drawBox(lines, 5 + (i % 3) * 95, 5 + (i / 3) * 220, 90, 210, 1 + i % 4, (i * 5) % 20);
    }
    std::vector<PageFill> fills;
    for (std::int32_t i = 0; i < 12; ++i) {
        fills.push_back(
            {PagePoint{50 + (i % 3) * 95, 100 + (i / 3) * 220}, screenOf(10 + 6 * i), {}});
    }
    const FilledPage all = filled(lines, 16, fills);
    const tbb::global_control oneWorker(tbb::global_control::max_allowed_parallelism, 1);
    const FilledPage one = filled(lines, 16, fills);
    EXPECT_TRUE(all.picture == one.picture) << firstDifference(all.picture, one.picture);
}

TEST(PageFills, RefusesFillsThatDoNotFitThePage) {
    BitPicture lines = blankOf(50, 40);
    drawBox(lines, 0, 0, 50, 40, 2);
    fillRect(lines, 20, 10, 10, 10);
    const ToneScreen screen = screenOf(30);
    struct Case {
        FillPlace place;
        std::int32_t closeGap;
        std::string error;
    };
    const std::vector<Case> cases{
        {PagePoint{50, 10}, 0, "fills[1]: at (50, 10) lies outside the 50 x 40 px page"},
        {PagePoint{-1, 10}, 0, "fills[1]: at (-1, 10) lies outside the 50 x 40 px page"},
        {PagePoint{1, 10}, 0, "fills[1]: at (1, 10) lies on a line pixel"},
        {PageRect{40, 30, 11, 5}, 0,
         "fills[1]: rect [40, 30, 11, 5] is not inside the 50 x 40 "
         "px page"},
        {PageRect{5, 5, 0, 5}, 0, "fills[1]: rect [5, 5, 0, 5] is not inside the 50 x 40 px page"},
        {PageRect{20, 10, 10, 10}, 0,
         "fills[1]: its area is empty (every pixel of it is a line pixel)"},
        {PageMask(std::make_shared<BitPicture>(blankOf(50, 40))), 0,
         "fills[1]: its area is empty (every pixel of it is a line pixel)"},
        {PageMask(std::make_shared<BitPicture>(blankOf(40, 50))), 0,
         "fills[1]: the mask is 40 x 50 px, not the 50 x 40 px page"},
        {PagePoint{10, 10}, 129, "close_gap 129 is out of range (0 to 128)"},
    };
    for (const Case& c : cases) {
        const auto page =
            fillPage(lines, c.closeGap, {{PagePoint{10, 10}, screen, {}}, {c.place, screen, {}}});
        ASSERT_FALSE(page.ok()) << c.error;
        EXPECT_EQ(page.error(), c.error);
    }
}

}  // namespace
}  // namespace halvo
