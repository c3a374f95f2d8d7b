#include <gtest/gtest.h>

#include <QFile>
#include <QProcessEnvironment>

#include <cmath>
#include <cstdint>

#include "halvo/patterns/picture.h"
#include "render_process.h"
#include "temp_folder.h"

namespace halvo {
namespace {

using halvo::testing::Finished;
using halvo::testing::loaded;
using halvo::testing::readFile;
using halvo::testing::runRender;
using halvo::testing::writeFile;

using HalvoRenderSandTest = halvo::testing::TempFolderTest;

// The cells of a sand array and the pixels of its tile at grain 1.
constexpr std::int64_t kArrayCells = 256 * 256;
constexpr std::int32_t kArraySide = 256;

std::int64_t blackIn(const Picture& picture, std::int32_t x0, std::int32_t y0, std::int32_t width,
                     std::int32_t height) {
    std::int64_t count = 0;
    for (std::int32_t y = y0; y < y0 + height; ++y) {
        for (std::int32_t x = x0; x < x0 + width; ++x) {
            count += picture.pixel(x, y) == kBlack ? 1 : 0;
        }
    }
    return count;
}

Finished ran(const QStringList& arguments,
             const QProcessEnvironment& extra = QProcessEnvironment()) {
    Finished run = runRender(arguments, extra);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return run;
}

// A grey art of one darkness: 8-bit PGM of the grey level, 0 black to 255 white.
QByteArray flatGrey(std::int32_t side, std::uint8_t level) {
    QByteArray bytes =
        QByteArray("P5 ") + QByteArray::number(side) + ' ' + QByteArray::number(side) + " 255\n";
    bytes.append(QByteArray(side * side, static_cast<char>(level)));
    return bytes;
}

// Each whole tile of a flat sand tone holds exactly round(P / 100 x cells) black cells of
// grain x grain pixels; the sheet runs on past its last whole tile on either axis. The tile
// --tile writes is the sheet's every tile, seam included.
TEST_F(HalvoRenderSandTest, EveryTileHoldsTheExactCountAndRepeatsTheTile) {
    const struct {
        double value;
        std::int32_t grain;
    } cases[] = {{2, 1}, {37.5, 1}, {50, 2}, {97.3, 3}, {64, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value << " % at grain " << c.grain);
        const std::int32_t tile = kArraySide * c.grain;
        const QString size = QStringLiteral("%1x%2px").arg(2 * tile + 37).arg(tile + 101);
        const QStringList tone{"tone",
                               "--shape",
                               "sand",
                               "--value",
                               QString::number(c.value),
                               "--grain",
                               QString::number(c.grain),
                               "--seed",
                               "3",
                               "--sheet",
                               size};
        ran(tone + QStringList{"--frame2", path("sheet.png")});
        ran(tone + QStringList{"--tile", "--frame2", path("tile.png")});
        const Picture sheet = loaded(path("sheet.png"));
        const Picture written = loaded(path("tile.png"));
        ASSERT_EQ(written.width(), tile);
        ASSERT_EQ(written.height(), tile);
        const std::int64_t cells = std::llround(c.value / 100 * kArrayCells);
        EXPECT_EQ(blackIn(sheet, 0, 0, tile, tile), cells * c.grain * c.grain);
        EXPECT_EQ(blackIn(sheet, tile, 0, tile, tile), cells * c.grain * c.grain);
        std::int64_t astray = 0;
        for (std::int32_t y = 0; y < sheet.height(); ++y) {
            for (std::int32_t x = 0; x < sheet.width(); ++x) {
                astray += sheet.pixel(x, y) != written.pixel(x % tile, y % tile) ? 1 : 0;
            }
        }
        EXPECT_EQ(astray, 0);
    }
}

// One seed gives the same bytes every time; another seed another sand.
TEST_F(HalvoRenderSandTest, TheSeedPicksTheSand) {
    const QStringList tone{"tone", "--shape", "sand", "--value", "40", "--sheet", "300x300px"};
    ran(tone + QStringList{"--seed", "11", "--frame2", path("a.png")});
    ran(tone + QStringList{"--seed", "11", "--frame2", path("b.png")});
    ran(tone + QStringList{"--seed", "12", "--frame2", path("c.png")});
    EXPECT_EQ(readFile(path("a.png")), readFile(path("b.png")));
    const Picture a = loaded(path("a.png"));
    const Picture c = loaded(path("c.png"));
    std::int64_t differ = 0;
    for (std::int32_t y = 0; y < a.height(); ++y) {
        for (std::int32_t x = 0; x < a.width(); ++x) {
            differ += a.pixel(x, y) != c.pixel(x, y) ? 1 : 0;
        }
    }
    // Two unrelated 40 % sands differ at about 2 x 0.4 x 0.6 of the pixels.
    EXPECT_GT(differ, a.width() * a.height() / 3);
}

// A flat grey art through the sand screen holds, in each tile, the cells its darkness asks
// for, as a flat sand tone of that value would; a gradation's grain cells stay whole.
TEST_F(HalvoRenderSandTest, HalftoneAndGradationFollowTheArrayCellByCell) {
    writeFile(path("grey.pgm"), flatGrey(16, 179));
    ran({"halftone", "--shape", "sand", "--art", path("grey.pgm"), "--sheet", "256x256px",
         "--frame2", path("h.png")});
    const std::int64_t cells = std::llround((1 - 179.0 / 255) * kArrayCells);
    EXPECT_EQ(blackIn(loaded(path("h.png")), 0, 0, kArraySide, kArraySide), cells);

    ran({"gradation", "--shape", "sand", "--grain", "3", "--direction", "30", "--sheet", "600x90px",
         "--frame2", path("g.png")});
    const Picture ramp = loaded(path("g.png"));
    std::int64_t split = 0;
    for (std::int32_t y = 0; y + 3 <= ramp.height(); y += 3) {
        for (std::int32_t x = 0; x + 3 <= ramp.width(); x += 3) {
            const std::int64_t black = blackIn(ramp, x, y, 3, 3);
            split += black != 0 && black != 9 ? 1 : 0;
        }
    }
    EXPECT_EQ(split, 0);
    // From white on the left to black on the right.
    EXPECT_LT(blackIn(ramp, 0, 0, 60, 90), 60 * 90 / 5);
    EXPECT_GT(blackIn(ramp, 540, 0, 60, 90), 60 * 90 * 4 / 5);
}

// Error diffusion keeps a flat grey's share of black pixels, and draws the same bits on one
// worker as on all of them.
TEST_F(HalvoRenderSandTest, DiffusionKeepsTheGreyOnAnyWorkerCount) {
    for (const int level : {250, 230, 179, 128, 60, 8}) {
        SCOPED_TRACE(level);
        writeFile(path("grey.pgm"), flatGrey(32, static_cast<std::uint8_t>(level)));
        const QStringList halftone{"halftone",       "--screen", "diffusion", "--art",
                                   path("grey.pgm"), "--sheet",  "400x400px"};
        ran(halftone + QStringList{"--frame2", path("all.png")});
        QProcessEnvironment one;
        one.insert(QStringLiteral("HALVO_THREADS"), QStringLiteral("1"));
        ran(halftone + QStringList{"--frame2", path("one.png")}, one);
        EXPECT_EQ(readFile(path("all.png")), readFile(path("one.png")));
        const Picture sheet = loaded(path("all.png"));
        const double share = static_cast<double>(blackIn(sheet, 0, 0, 400, 400)) / (400 * 400);
        EXPECT_NEAR(share, 1 - level / 255.0, 0.003);
    }
}

// Diffusion follows the art pixel for pixel: the art's solid black stays black with
// --keep-solid, and --dot-gain lightens the middle tones.
TEST_F(HalvoRenderSandTest, DiffusionKeepsSolidsAndTakesOffTheGain) {
    writeFile(path("grey.pgm"), flatGrey(32, 128));
    const QStringList halftone{"halftone",       "--screen", "diffusion", "--art",
                               path("grey.pgm"), "--sheet",  "300x300px"};
    ran(halftone + QStringList{"--dot-gain", "10", "--frame2", path("gain.png")});
    const double share =
        static_cast<double>(blackIn(loaded(path("gain.png")), 0, 0, 300, 300)) / (300 * 300);
    // 127/255 of darkness less 10 points at 50 %: about 40 %.
    EXPECT_NEAR(share, 0.40, 0.01);

    writeFile(path("dark.pgm"), flatGrey(32, 20));
    ran({"halftone", "--screen", "diffusion", "--keep-solid", "10", "--art", path("dark.pgm"),
         "--sheet", "300x300px", "--frame2", path("solid.png")});
    EXPECT_EQ(blackIn(loaded(path("solid.png")), 0, 0, 300, 300), 300 * 300);
}

// Each bad input is refused with one line and exit status 2, and writes nothing.
TEST_F(HalvoRenderSandTest, BadInputIsRefusedWithOneLine) {
    const QStringList cases[] = {
        {"tone", "--shape", "sand", "--grain", "0"},
        {"tone", "--shape", "sand", "--grain", "5"},
        {"tone", "--grain", "2"},
        {"gradation", "--shape", "sand", "--lpi", "80"},
        {"halftone", "--shape", "sand", "--angle", "10", "--art", "a.pgm"},
        {"halftone", "--screen", "diffusion", "--snap", "identical", "--art", "a.pgm"},
        {"halftone", "--screen", "sand", "--art", "a.pgm"},
        {"gradation", "--shape", "sand", "--tile"},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Finished run = runRender(arguments + QStringList{"--frame2", path("out.png")});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(path("out.png")));
    }
}

// --report gives the sand's array, grain, seed and exact share instead of a ruling.
TEST_F(HalvoRenderSandTest, ReportSaysTheSandsExactValue) {
    const Finished run = ran({"tone", "--shape", "sand", "--value", "20", "--grain", "2", "--seed",
                              "9", "--sheet", "512x512px", "--report"});
    EXPECT_TRUE(run.out.contains(
        "tone: 20.0 % measured, 20.0 % asked, sand of seed 9, grain 2 px, a 256 x 256 array "
        "tiling every 512 px, 600 dpi, 512 x 512 px (21.7 x 21.7 mm), exactly 13107 of 65536 "
        "cells black in each tile (19.9997 %)"))
        << run.out.toStdString();
}

}  // namespace
}  // namespace halvo
