#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <vector>

#include "picture_comparison.h"
#include "render_process.h"
#include "temp_folder.h"

namespace halvo {
namespace {

using halvo::testing::Finished;
using halvo::testing::loaded;
using halvo::testing::runRender;

using HalvoRenderArtTest = halvo::testing::TempFolderTest;

// A square picture 800 px a side, black in its left half and its bottom quarter; on a sheet of
// 400 x 200 px at 254 dpi (10 px a mm) every placement below puts whole art pixels on whole
// sheet pixels.
constexpr int kArtSide = 800;
constexpr int kSheetWidth = 400;
constexpr int kSheetHeight = 200;

bool artBlack(std::int64_t x, std::int64_t y) {
    return x < kArtSide / 2 || y >= kArtSide * 3 / 4;
}

QImage halvesArt() {
    QImage art(kArtSide, kArtSide, QImage::Format_Grayscale8);
    for (int y = 0; y < kArtSide; ++y) {
        for (int x = 0; x < kArtSide; ++x) {
            art.setPixel(x, y, artBlack(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    return art;
}

// Where the art lies, in whole sheet pixels.
struct Frame {
    std::int64_t left, top, width, height;
};

// The pixels of the sheet that are not the art's colour laid at frame (white beyond it).
std::int64_t pixelsOffTheGeometry(const Picture& sheet, const Frame& frame) {
    if (sheet.width() != kSheetWidth || sheet.height() != kSheetHeight) {
        return -1;
    }
    std::int64_t wrong = 0;
    for (int y = 0; y < kSheetHeight; ++y) {
        for (int x = 0; x < kSheetWidth; ++x) {
            const std::int64_t fx = x - frame.left;
            const std::int64_t fy = y - frame.top;
            const bool inside = fx >= 0 && fy >= 0 && fx < frame.width && fy < frame.height;
            const bool black =
                inside && artBlack(fx * kArtSide / frame.width, fy * kArtSide / frame.height);
            wrong += (sheet.pixel(x, y) == kBlack) == black ? 0 : 1;
        }
    }
    return wrong;
}

// --art-fit lays the art whole (fit, the default), covering the sheet (fill) or on the sheet's
// sides (stretch); --art-offset moves it by mm and --art-scale scales it about the centre; a
// recipe's art_fit, art_offset and art_scale do the same. Solids kept, each pixel is the art's
// colour there.
TEST_F(HalvoRenderArtTest, ArtLiesWhereItsPlacementSays) {
    ASSERT_TRUE(halvesArt().save(path("art.png")));
    struct Case {
        QStringList options;
        QJsonObject keys;
        Frame frame;
    };
    const std::vector<Case> cases{
        {{}, {}, {100, 0, 200, 200}},
        {{"--art-fit", "FILL"}, {{"art_fit", "fill"}}, {0, -100, 400, 400}},
        {{"--art-fit", "stretch"}, {{"art_fit", "stretch"}}, {0, 0, 400, 200}},
        {{"--art-offset", "-2.5,1"}, {{"art_offset", QJsonArray{-2.5, 1}}}, {75, 10, 200, 200}},
        {{"--art-scale", "0.5", "--art-fit", "stretch"},
         {{"art_scale", 0.5}, {"art_fit", "stretch"}},
         {100, 50, 200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const Finished run =
            runRender(QStringList{"halftone", "--art", path("art.png"), "--dpi", "254", "--sheet",
                                  "400x200px", "--keep-solid", "25", "--frame2", path("s.png")} +
                      c.options);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(pixelsOffTheGeometry(loaded(path("s.png")), c.frame), 0);

        QJsonObject recipe{
            {"dpi", 254}, {"sheet", "400x200px"}, {"art", "art.png"}, {"keep_solid", 25}};
        for (auto key = c.keys.begin(); key != c.keys.end(); ++key) {
            recipe.insert(key.key(), key.value());
        }
        halvo::testing::writeFile(path("r.json"), QJsonDocument(recipe).toJson());
        const Finished drawn = runRender({"--recipe", path("r.json"), "--frame2", path("r.png")});
        ASSERT_EQ(drawn.exitCode, 0) << drawn.err.toStdString();
        EXPECT_EQ(pixelsOffTheGeometry(loaded(path("r.png")), c.frame), 0) << "the recipe";
    }
}

// --levels and a recipe's levels take the grey to a known tone: 128 between 28 and 228 at
// gamma 2 becomes the darkness 1 - sqrt(0.5), 29.3 %, the tone --report gives as asked.
TEST_F(HalvoRenderArtTest, LevelsTakeTheGreyToAKnownTone) {
    QImage grey(300, 300, QImage::Format_Grayscale8);
    grey.fill(qRgb(128, 128, 128));
    ASSERT_TRUE(grey.save(path("grey.png")));
    const Finished run =
        runRender({"halftone", "--art", path("grey.png"), "--levels", "28,228,2", "--report"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("29.3 % asked")) << run.out.toStdString();
    const Finished plain = runRender({"halftone", "--art", path("grey.png"), "--report"});
    EXPECT_TRUE(plain.out.contains("49.8 % asked")) << plain.out.toStdString();
}

// A value the options or a recipe cannot take is refused with one line, exit 2 for the
// options.
TEST_F(HalvoRenderArtTest, BadPlacementsAndLevelsAreRefusedWithOneLine) {
    ASSERT_TRUE(halvesArt().save(path("art.png")));
    struct Case {
        QStringList options;
        const char* error;
    };
    const std::vector<Case> cases{
        {{"--art-fit", "tile"},
         "halvo-render: --art-fit: unknown placement 'tile' (choose from fit, fill, stretch)\n"},
        {{"--art-offset", "3"}, "halvo-render: --art-offset: '3': give X,Y in mm\n"},
        {{"--art-offset", "3,1001"},
         "halvo-render: --art-offset: 1001 is out of range (-1000 to 1000)\n"},
        {{"--art-scale", "0"}, "halvo-render: --art-scale: 0 is out of range (0.01 to 100)\n"},
        {{"--levels", "0,255"},
         "halvo-render: --levels: '0,255': give B,W,G: the black point, the white point and "
         "gamma\n"},
        {{"--levels", "0,255,x"}, "halvo-render: --levels: 'x' is not a number\n"},
        {{"--levels", "128,128,1"},
         "halvo-render: --levels: the black point 128 must lie below the white point 128\n"},
        {{"--levels", "0,255,11"}, "halvo-render: --levels: 11 is out of range (0.1 to 10)\n"},
    };
    for (const Case& c : cases) {
        const Finished run =
            runRender(QStringList{"halftone", "--art", path("art.png"), "--frame2", path("s.png")} +
                      c.options);
        EXPECT_EQ(run.exitCode, 2) << c.options.join(' ').toStdString();
        EXPECT_EQ(run.err.toStdString(), c.error);
    }
    halvo::testing::writeFile(path("r.json"), R"({"art": "art.png", "levels": [200, 100, 1]})");
    const Finished recipe = runRender({"--recipe", path("r.json"), "--frame2", path("r.png")});
    EXPECT_NE(recipe.exitCode, 0);
    EXPECT_EQ(recipe.err,
              QStringLiteral("halvo-render: %1: levels: the black point 200 must lie below the "
                             "white point 100\n")
                  .arg(path("r.json")));
    halvo::testing::writeFile(path("r.json"), R"({"value": 20, "art_fit": "fill"})");
    const Finished alone = runRender({"--recipe", path("r.json"), "--frame2", path("r.png")});
    EXPECT_EQ(alone.err,
              QStringLiteral("halvo-render: %1: \"art_fit\" needs \"art\"\n").arg(path("r.json")));
}

}  // namespace
}  // namespace halvo
