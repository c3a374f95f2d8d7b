#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "failed_pictures.h"
#include "halvo/patterns/screened_sheet.h"

namespace halvo {
namespace {

// A square art 1280 px a side, black in its left half and its bottom quarter, white elsewhere;
// laid on a sheet 640 x 160 px at 254 dpi (10 px a mm), every placement below puts whole art
// pixels on whole sheet pixels, so that where the black ends is known to the pixel.
constexpr std::int32_t kArtSide = 1280;
constexpr std::int32_t kSheetWidth = 640;
constexpr std::int32_t kSheetHeight = 160;
constexpr double kDpi = 254;

bool artBlack(std::int64_t x, std::int64_t y) {
    return x < kArtSide / 2 || y >= kArtSide * 3 / 4;
}

std::shared_ptr<const ArtDarkness> halvesArt() {
    ArtDarkness art{kArtSide, kArtSide, {}};
    art.darkness.resize(static_cast<std::size_t>(kArtSide) * kArtSide);
    for (std::int32_t y = 0; y < kArtSide; ++y) {
        for (std::int32_t x = 0; x < kArtSide; ++x) {
            art.darkness[static_cast<std::size_t>(y) * kArtSide + static_cast<std::size_t>(x)] =
                artBlack(x, y) ? 65535 : 0;
        }
    }
    return std::make_shared<const ArtDarkness>(std::move(art));
}

ToneScreen screenAt(double lpi, double dpi, double value = 20) {
    auto screen = ToneScreen::make({lpi, dpi, 45, value, SpotShape::Round});
    EXPECT_TRUE(screen.ok()) << screen.error();
    return std::move(screen).value();
}

BitPicture halftoned(const ToneScreen& screen, std::int32_t width, std::int32_t height,
                     std::shared_ptr<const ArtDarkness> art, const HalftoneRequest& how) {
    auto sheet = ScreenedSheet::make(screen, width, height, HalftoneArt{std::move(art), how});
    EXPECT_TRUE(sheet.ok()) << sheet.error();
    auto picture = std::move(sheet).value().render();
    EXPECT_TRUE(picture.ok());
    return std::move(picture).value();
}

// Where the art lies on the sheet, in whole sheet pixels.
struct Frame {
    std::int64_t left, top, width, height;
};

// The sheet as the art laid at frame must be: the art's colour over the frame, white beyond.
BitPicture expectedSheet(const Frame& frame) {
    BitPicture picture = BitPicture::blank(kSheetWidth, kSheetHeight).value();
    for (std::int32_t y = 0; y < kSheetHeight; ++y) {
        for (std::int32_t x = 0; x < kSheetWidth; ++x) {
            const std::int64_t fx = x - frame.left;
            const std::int64_t fy = y - frame.top;
            const bool inside = fx >= 0 && fy >= 0 && fx < frame.width && fy < frame.height;
            picture.setBlack(
                x, y,
                inside && artBlack(fx * kArtSide / frame.width, fy * kArtSide / frame.height));
        }
    }
    return picture;
}

// Whether every pixel within `reach` of (x, y) on the sheet has the colour of (x, y).
bool uniformAround(const BitPicture& picture, std::int32_t x, std::int32_t y, std::int32_t reach) {
    const bool colour = picture.black(x, y);
    for (std::int32_t v = std::max(0, y - reach); v <= std::min(kSheetHeight - 1, y + reach); ++v) {
        for (std::int32_t u = std::max(0, x - reach); u <= std::min(kSheetWidth - 1, x + reach);
             ++u) {
            if (picture.black(u, v) != colour) {
                return false;
            }
        }
    }
    return true;
}

ArtPlacement placed(ArtFit fit, double offsetX = 0, double offsetY = 0, double scale = 1) {
    return {fit, offsetX, offsetY, scale};
}

// Fit lays the whole art centred at the sheet's height (160 x 160 from x 240), fill covers the
// sheet's width and crops the top and bottom (640 x 640 from y -240, the bottom quarter cut
// off), stretch takes the sheet's own sides; offsets move the art by mm, scale shrinks or grows
// it about the sheet's centre. With solids kept, every pixel is the art's colour there; with
// dots only, every dot whose cell lies in one colour is that colour.
TEST(ArtPlacement, FitFillAndStretchLayTheArtWhereTheGeometrySays) {
    struct Case {
        const char* name;
        ArtPlacement place;
        Frame frame;
    };
    const std::vector<Case> cases{
        {"fit", placed(ArtFit::Fit), {240, 0, 160, 160}},
        {"fill", placed(ArtFit::Fill), {0, -240, 640, 640}},
        {"stretch", placed(ArtFit::Stretch), {0, 0, 640, 160}},
        {"fit moved right and down", placed(ArtFit::Fit, 0.8, 0.4), {248, 4, 160, 160}},
        {"fit moved off the left edge", placed(ArtFit::Fit, -30, 0), {-60, 0, 160, 160}},
        {"fill moved up", placed(ArtFit::Fill, 0, -12), {0, -360, 640, 640}},
        {"fit at half its size", placed(ArtFit::Fit, 0, 0, 0.5), {280, 40, 80, 80}},
        {"stretch at half its size", placed(ArtFit::Stretch, 0, 0, 0.5), {160, 40, 320, 80}},
        {"fit at twice its size", placed(ArtFit::Fit, 0, 0, 2), {160, -80, 320, 320}},
    };
    const auto art = halvesArt();
    const ToneScreen screen = screenAt(50, kDpi);
    const auto reach = static_cast<std::int32_t>(std::ceil(2 * screen.cellSide()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BitPicture expected = expectedSheet(c.frame);
        ASSERT_GT(blackPercent(expected), 0);
        ASSERT_LT(blackPercent(expected), 100);
        HalftoneRequest how;
        how.place = c.place;
        how.keepSolidPercent = 25;
        EXPECT_TRUE(testing::sameBits(halftoned(screen, kSheetWidth, kSheetHeight, art, how),
                                      expected, std::string("placed-") + c.name));
        how.keepSolidPercent = 0;
        const BitPicture dots = halftoned(screen, kSheetWidth, kSheetHeight, art, how);
        std::int64_t wrong = 0;
        for (std::int32_t y = 0; y < kSheetHeight; ++y) {
            for (std::int32_t x = 0; x < kSheetWidth; ++x) {
                if (uniformAround(expected, x, y, reach) &&
                    dots.black(x, y) != expected.black(x, y)) {
                    ++wrong;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "dots of the wrong colour inside one colour";
    }
}

// Art grown onto the sheet (each art pixel four sheet pixels, read bilinear between their
// centres) ends where its frame does: all black art fitted to the sheet is black over its
// 16 x 16 frame from x 24, white beyond.
TEST(ArtPlacement, GrownArtEndsAtItsFrame) {
    const auto black = std::make_shared<const ArtDarkness>(
        ArtDarkness{4, 4, std::vector<std::uint16_t>(16, 65535)});
    const ToneScreen screen = screenAt(20, kDpi);
    HalftoneRequest how;
    how.keepSolidPercent = 25;
    const BitPicture sheet = halftoned(screen, 64, 16, black, how);
    BitPicture expected = BitPicture::blank(64, 16).value();
    for (std::int32_t y = 0; y < 16; ++y) {
        for (std::int32_t x = 24; x < 40; ++x) {
            expected.setBlack(x, y, true);
        }
    }
    EXPECT_TRUE(testing::sameBits(sheet, expected, "grown-art"));
}

// The mean tone the sheet asks for counts the paper beyond the art as white: fit covers a
// quarter of the sheet, with five eighths of it black.
TEST(ArtPlacement, TheAskedToneCountsThePaperBeyondTheArtWhite) {
    const auto art = halvesArt();
    const ToneScreen screen = screenAt(50, kDpi);
    struct Case {
        ArtPlacement place;
        double percent;
    };
    for (const Case& c :
         {Case{placed(ArtFit::Fit), 100 * 0.25 * 0.625}, Case{placed(ArtFit::Stretch), 100 * 0.625},
          Case{placed(ArtFit::Fill), 50}}) {
        HalftoneRequest how;
        how.place = c.place;
        const auto sheet =
            ScreenedSheet::make(screen, kSheetWidth, kSheetHeight, HalftoneArt{art, how});
        ASSERT_TRUE(sheet.ok());
        EXPECT_NEAR(sheet.value().askedPercent(), c.percent, 1e-9);
    }
}

// Levels on grey of the usual 0 to 255 scale: the black point and below black, the white
// point and above white, the grey between spread over the range and raised to 1 / gamma.
TEST(ArtPlacement, LevelsMapAKnownGreyToAKnownTone) {
    struct Case {
        int grey;
        ArtLevels levels;
        double darkPercent;  // 100 - the grey after the levels, in percent
    };
    const std::vector<Case> cases{
        {128, {28, 228, 2}, 100 * (1 - std::sqrt(0.5))},
        {128, {0, 255, 0.5}, 100 * (1 - std::pow(128 / 255.0, 2))},
        {20, {28, 228, 1}, 100},
        {240, {28, 228, 1}, 0},
        {128, {0, 255, 1}, 100 * 127 / 255.0},
    };
    const ToneScreen screen = screenAt(60, 600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grey);
        ArtDarkness flat{97, 61, {}};
        flat.darkness.assign(97 * 61, static_cast<std::uint16_t>((255 - c.grey) * 257));
        HalftoneRequest how;
        how.levels = c.levels;
        auto sheet = ScreenedSheet::make(
            screen, 97, 61, HalftoneArt{std::make_shared<const ArtDarkness>(flat), how});
        ASSERT_TRUE(sheet.ok()) << sheet.error();
        // Within the 16 bits the art's darkness is kept at.
        EXPECT_NEAR(sheet.value().askedPercent(), c.darkPercent, 100 / 65535.0);
    }
    // The dots follow the levelled grey: 128 at gamma 2 between 28 and 228 is the flat tone of
    // the darkness it becomes.
    const double value = std::lround(65535 * (1 - std::sqrt(0.5))) / 65535.0 * 100;
    const ToneScreen toned = screenAt(60, 600, value);
    ArtDarkness flat{211, 157, {}};
    flat.darkness.assign(211 * 157, 127 * 257);
    HalftoneRequest how;
    how.levels = {28, 228, 2};
    const BitPicture tone = renderTone(toned, 211, 157).value();
    EXPECT_TRUE(testing::sameBits(
        halftoned(toned, 211, 157, std::make_shared<const ArtDarkness>(flat), how), tone,
        "levelled-grey"));
}

TEST(ArtPlacement, PlacementsAndLevelsOutOfRangeAreRefused) {
    const auto art = std::make_shared<const ArtDarkness>(ArtDarkness{2, 2, {0, 0, 0, 0}});
    const ToneScreen screen = screenAt(60, 600);
    struct Case {
        const char* name;
        HalftoneRequest how;
    };
    const auto with = [](auto change) {
        HalftoneRequest how;
        change(how);
        return how;
    };
    const std::vector<Case> cases{
        {"fit", with([](HalftoneRequest& h) { h.place.fit = static_cast<ArtFit>(7); })},
        {"offset", with([](HalftoneRequest& h) { h.place.offsetXMm = 1000.5; })},
        {"offset y", with([](HalftoneRequest& h) { h.place.offsetYMm = NAN; })},
        {"scale", with([](HalftoneRequest& h) { h.place.scale = 0; })},
        {"black", with([](HalftoneRequest& h) { h.levels.blackPoint = -1; })},
        {"white", with([](HalftoneRequest& h) { h.levels.whitePoint = 256; })},
        {"crossed", with([](HalftoneRequest& h) {
             h.levels = {200, 100, 1};
         })},
        {"gamma", with([](HalftoneRequest& h) { h.levels.gamma = 0; })},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(halftoneProblem(c.how).has_value()) << c.name;
        EXPECT_FALSE(ScreenedSheet::make(screen, 4, 4, HalftoneArt{art, c.how}).ok()) << c.name;
    }
}

}  // namespace
}  // namespace halvo
