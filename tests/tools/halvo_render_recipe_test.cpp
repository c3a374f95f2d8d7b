/*
 * Runs halvo-render as a separate process on recipe files written into a temporary folder, then
 * judges it by exit status, output text and the pictures left there. Expected pages are worked out
 * in the test from the line geometry and from flat tones rendered through the library, and
 * compared pixel by pixel with what the tool wrote. The drawn page and the predicate that says
 * where its lines are describe one geometry and must change together. Coordinates in the recipes
 * and error texts depend on that geometry too.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

#include "halvo/io/image_io.h"
#include "halvo/io/line_art.h"
#include "halvo/patterns/screen.h"
#include "render_process.h"
#include "temp_folder.h"

namespace halvo {
namespace {

using halvo::testing::Finished;
using halvo::testing::runRender;
using halvo::testing::writeFile;

using HalvoRenderRecipeTest = halvo::testing::TempFolderTest;

constexpr int kWidth = 120;
constexpr int kHeight = 80;
// 600 dots per inch / 0.0254 m per inch = 23622.05, rounded because QImage keeps whole dots per
// metre.
constexpr int kDotsPerMetreAt600 = 23622;

// Line art in grey at 600 dpi: a frame of 3 px (mid-grey 100, darker than half grey, on its
// inner edge) round the page, a wall down its middle at x 60 to 62 and a light grey 200
// smudge at x 30, which is no line.
QImage lineArt() {
    QImage image(kWidth, kHeight, QImage::Format_Grayscale8);
    // A new QImage holds uninitialised pixels, so the white ground has to be laid before the
    // lines.
    image.fill(255);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool frame = x < 3 || y < 3 || x >= kWidth - 3 || y >= kHeight - 3;
            if (frame || (x >= 60 && x < 63)) {
                // Only the left and top sides of the frame get the grey edge; the right and bottom
                // sides and the wall are pure black below row 2.
                const bool innerEdge = x == 2 || y == 2;
                image.setPixel(x, y, innerEdge ? qRgb(100, 100, 100) : qRgb(0, 0, 0));
            }
        }
        // Stopping short of the frame keeps the smudge from painting light grey over its rows.
        if (y >= 3 && y < kHeight - 3) {
            image.setPixel(30, y, qRgb(200, 200, 200));
        }
    }
    image.setDotsPerMeterX(kDotsPerMetreAt600);
    image.setDotsPerMeterY(kDotsPerMetreAt600);
    return image;
}

// Must match the shapes drawn in lineArt(). The smudge at x 30 is left out on purpose: a fill is
// expected to cover it like blank paper.
bool isLine(int x, int y) {
    return x < 3 || y < 3 || x >= kWidth - 3 || y >= kHeight - 3 || (x >= 60 && x < 63);
}

// A load error is recorded as a failure and yields a default picture, so a caller that reads
// pixels has to check the size first.
BitPicture bitsOf(const QString& path) {
    auto loaded = io::loadLineArt(path);
    if (const auto* error = std::get_if<io::LoadError>(&loaded)) {
        ADD_FAILURE() << error->message.toStdString();
        return {};
    }
    return std::get<io::LineArt>(std::move(loaded)).bits;
}

// Renders at 300 dpi over the whole page, so the screen's phase counts from the page corner, not
// from the edge of a filled area. A value-returning function cannot use ASSERT_, hence EXPECT_.
BitPicture toneOf(double lpi, double angle, double value, SpotShape shape) {
    const auto screen = ToneScreen::make({lpi, 300, angle, value, shape});
    EXPECT_TRUE(screen.ok()) << screen.error();
    return std::move(renderTone(screen.value(), kWidth, kHeight)).value();
}

// A recipe at 300 dpi: the left half from a point, a rectangle in the right half scraped
// white over a flat tone there; written as a one-bit PNG and as a G4 TIFF, both the page it
// must be: the lines black, each area the flat tone of its settings on the whole page.
TEST_F(HalvoRenderRecipeTest, FillsAreasWithTheFlatToneOfTheirSettings) {
    ASSERT_TRUE(lineArt().save(path("lines.png")));
    // The recipe asks for 300 dpi although the line art is marked 600; the expected tones are
    // built at 300, so the recipe's figure has to win.
    writeFile(path("page.json"), R"({
        "lines": "lines.png", "dpi": 300, "close_gap": 4,
        "fills": [
            {"at": [20, 40], "lpi": 50, "value": 40, "angle": 30, "shape": "square"},
            {"at": [90, 40], "lpcm": 25, "value": 55},
            {"rect": [80, 20, 20, 10], "value": 0}
        ]})");
    const BitPicture left = toneOf(50, 30, 40, SpotShape::Square);
    // 25 lines per cm x 2.54 = 63.5 lpi. The second fill names no angle or shape, so 45 degrees
    // and round are the defaults it must get.
    const BitPicture right = toneOf(25 * 2.54, 45, 55, SpotShape::Round);
    for (const QString& name : {QStringLiteral("page.png"), QStringLiteral("page.tif")}) {
        const Finished run =
            runRender({"--recipe", path("page.json"), "--frame2", path(name), "--report"});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // The left area is x 3 to 59 by y 3 to 76: 57 x 74 = 4218 pixels, smudge included.
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("fills[0]: 4218 px, ")))
            << run.out.toStdString();
        // One report line for each of the three fills.
        EXPECT_EQ(run.out.count(QLatin1Char('\n')), 3);
        const BitPicture page = bitsOf(path(name));
        // Stops the test before the pixel loop if the page failed to load or has another width.
        ASSERT_EQ(page.width(), kWidth);
        // Mismatches are counted and checked once, since a check per pixel could print up to 9600
        // failures.
        std::int64_t wrong = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const bool scraped = x >= 80 && x < 100 && y >= 20 && y < 30;
                // Lines come first, so no fill may change them. The scraping belongs to the right
                // half alone, as && binds tighter than ?:. At (85, 25) the pixel must be white
                // whatever the tone there says.
                const bool expected =
                    isLine(x, y) || (x < 60 ? left.black(x, y) : right.black(x, y) && !scraped);
                wrong += page.black(x, y) == expected ? 0 : 1;
            }
        }
        EXPECT_EQ(wrong, 0) << name.toStdString();
    }
}

// A recipe without lines and fills is a flat sheet: the tone of its settings over its sheet,
// and a gradation as `gradation` draws it with the same options.
TEST_F(HalvoRenderRecipeTest, ARecipeWithoutLinesIsAFlatSheet) {
    // The sheet equals kWidth x kHeight, which lets the result be compared with toneOf() directly.
    writeFile(path("flat.json"), R"({"dpi": 300, "sheet": "120x80px", "value": 35, "lpi": 40,
                                     "angle": 15, "shape": "euclidean"})");
    const Finished flat = runRender({"--recipe", path("flat.json"), "--frame2", path("flat.png")});
    ASSERT_EQ(flat.exitCode, 0) << flat.err.toStdString();
    EXPECT_TRUE(bitsOf(path("flat.png")) == toneOf(40, 15, 35, SpotShape::Euclidean));
    writeFile(path("ramp.json"), R"({"dpi": 300, "sheet": "240x100px", "lpi": 40,
                                     "gradation": {"from": 10, "to": 90, "direction": 0}})");
    const Finished ramp = runRender({"--recipe", path("ramp.json"), "--frame2", path("ramp.png")});
    ASSERT_EQ(ramp.exitCode, 0) << ramp.err.toStdString();
    const Finished drawn =
        runRender({"--dpi", "300", "--sheet", "240x100px", "--lpi", "40", "gradation", "--from",
                   "10", "--to", "90", "--direction", "0", "--frame2", path("gradation.png")});
    ASSERT_EQ(drawn.exitCode, 0) << drawn.err.toStdString();
    const BitPicture recipe = bitsOf(path("ramp.png"));
    EXPECT_TRUE(recipe == bitsOf(path("gradation.png")));
    // Two blank or two solid sheets would also compare equal; these bounds rule that out.
    EXPECT_GT(blackPercent(recipe), 20);
    EXPECT_LT(blackPercent(recipe), 80);
}

// Every page of a batch is written beside its recipe but the bad one, which is reported; the
// status says not all were written.
TEST_F(HalvoRenderRecipeTest, ABatchWritesEveryGoodPage) {
    ASSERT_TRUE(lineArt().save(path("lines.png")));
    for (const char* name : {"a", "b", "c"}) {
        // x 61 is inside the wall at 60 to 62, so b is the one recipe whose point hits a line.
        const std::string at = std::string(name) == "b" ? "[61, 40]" : "[20, 40]";
        writeFile(
            path(QStringLiteral("%1.json").arg(name)),
            QByteArray::fromStdString(R"({"lines": "lines.png", "fills": [{"at": )" + at + "}]}"));
    }
    const Finished run = runRender({"--recipe-batch", folder()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(QFile::exists(path("a.tif")));
    EXPECT_FALSE(QFile::exists(path("b.tif")));
    EXPECT_TRUE(QFile::exists(path("c.tif")));
    // Written pages and refused ones both report on stderr, one line each.
    EXPECT_EQ(run.err.count(QLatin1Char('\n')), 3) << run.err.toStdString();
    // The match starts at "/3]", leaving out the page's number so that the check does not hang on
    // the order of the batch.
    EXPECT_TRUE(run.err.contains(QStringLiteral("/3] %1: fills[0]: at (61, 40) lies on a line "
                                                "pixel\n")
                                     .arg(path("b.json"))))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(
        QStringLiteral("/3] %1: %2 written\n").arg(path("a.json"), path("a.tif"))));
}

// Each bad recipe: one line naming what is wrong, status 2, nothing written.
TEST_F(HalvoRenderRecipeTest, RefusesABadRecipeWithOneLine) {
    ASSERT_TRUE(lineArt().save(path("lines.png")));
    // Half the page's size each way, for the mask that does not fit.
    ASSERT_TRUE(lineArt().scaled(60, 40).save(path("small.png")));
    struct Case {
        const char* recipe;
        // The start of the message after the folder and slash; it may stop early, as "r.json:
        // lines: " does.
        const char* error;
    };
    // Most cases sit at an edge of the rule they break. x 120 is one past the last column, 129 one
    // past the largest gap, and (2, 40) is on the grey 100 edge, which must count as line. The
    // rectangle at x 60 to 62 covers nothing but wall. In the syntax error, column 28, counted
    // from 1, is the v of "value", just past the quote found where a comma is due.
    const std::vector<Case> cases{
        {"{\n  \"lines\": \"lines.png\",\n  \"fills\": [{\"at\": [5, 5] \"value\": 3}]\n}",
         "r.json:3:28: unterminated object"},
        {R"({"lines": "lines.png", "fills": [{"at": [20, 40], "colour": 3}]})",
         "r.json: unknown key 'colour' in fills[0] (choose from at, mask, rect, lpi, lpcm, value, "
         "angle, shape, snap, gradation, art, dot_gain, keep_solid, art_fit, art_offset, "
         "art_scale, levels)"},
        {R"({"lines": "lines.png", "page": 1, "fills": [{"at": [20, 40]}]})",
         "r.json: unknown key 'page' (choose from lines, dpi, close_gap, fills)"},
        {R"({"lines": "lines.png", "fills": [{"at": [120, 40]}]})",
         "r.json: fills[0]: at (120, 40) lies outside the 120 x 80 px page"},
        {R"({"lines": "lines.png", "fills": [{"at": [20, 40]}, {"at": [2, 40]}]})",
         "r.json: fills[1]: at (2, 40) lies on a line pixel"},
        {R"({"lines": "lines.png", "fills": [{"mask": "small.png"}]})",
         "r.json: fills[0]: the mask is 60 x 40 px, not the 120 x 80 px page"},
        {R"({"lines": "lines.png", "fills": [{"rect": [60, 10, 3, 10]}]})",
         "r.json: fills[0]: its area is empty (every pixel of it is a line pixel)"},
        {R"({"lines": "lines.png", "fills": [{"at": [20, 40], "value": 150}]})",
         "r.json: fills[0].value: 150 is out of range (0 to 100)"},
        {R"({"lines": "lines.png", "fills": [{"at": [20, 40], "shape": "oval"}]})",
         "r.json: fills[0].shape: unknown shape 'oval' (choose from round, euclidean, square, "
         "diamond, line, cross, wave)"},
        {R"({"lines": "lines.png", "close_gap": 129, "fills": [{"at": [20, 40]}]})",
         "r.json: close_gap: 129 is out of range (0 to 128)"},
        {R"({"lines": "none.png", "fills": [{"at": [20, 40]}]})", "r.json: lines: "},
        {R"({"lines": "lines.png", "fills": [{"at": [20, 40], "rect": [1, 1, 2, 2]}]})",
         "r.json: fills[0]: give one of \"at\", \"mask\" and \"rect\""},
    };
    for (const Case& c : cases) {
        writeFile(path("r.json"), c.recipe);
        const Finished run = runRender({"--recipe", path("r.json"), "--frame2", path("out.png")});
        EXPECT_EQ(run.exitCode, 2) << c.error;
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("halvo-render: ") + folder() + "/" + c.error))
            << run.err.toStdString();
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
        // All cases share this output name, so a page written by one would also fail those after
        // it.
        EXPECT_FALSE(QFile::exists(path("out.png"))) << c.error;
    }
    // A good recipe again, so that the refusal can only come from the output path naming the
    // recipe's own line art.
    writeFile(path("r.json"), R"({"lines": "lines.png", "fills": [{"at": [20, 40]}]})");
    // Raw bytes are kept from before the run, so even a re-encoding with equal pixels would show.
    const QByteArray lines = halvo::testing::readFile(path("lines.png"));
    const Finished own = runRender({"--recipe", path("r.json"), "--frame2", path("lines.png")});
    EXPECT_EQ(own.exitCode, 2);
    EXPECT_TRUE(own.err.contains(QStringLiteral("would replace the picture it reads")))
        << own.err.toStdString();
    EXPECT_EQ(halvo::testing::readFile(path("lines.png")), lines);
    const Finished missing =
        runRender({"--recipe", path("missing.json"), "--frame2", path("out.png")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.startsWith(QStringLiteral("halvo-render: ") + path("missing.json") +
                                       ": cannot read"))
        << missing.err.toStdString();
}

}  // namespace
}  // namespace halvo
