#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "halvo/patterns/picture.h"
#include "render_process.h"
#include "temp_folder.h"
#include "vector_renderings.h"

namespace halvo {
namespace {

using halvo::testing::Finished;
using halvo::testing::inkOfPicture;
using halvo::testing::inkOfRendering;
using halvo::testing::loaded;
using halvo::testing::readFile;
using halvo::testing::renderPdf;
using halvo::testing::renderSvg;
using halvo::testing::runRender;
using halvo::testing::sameInkOffEdges;

using HalvoRenderExportTest = halvo::testing::TempFolderTest;

// Runs the actions with --frame2 file (and any more arguments); expects success.
void render(const QStringList& actions, const QString& file, const QStringList& more = {}) {
    const Finished run = runRender(actions + QStringList{QStringLiteral("--frame2"), file} + more);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
}

// What is compared: every pattern at its defaults, and Frame2 after a transfer (a picture,
// which the vector files embed), opaque; Circle, whose white rings must hide the black
// beneath them, and the transfer again, transparent.
struct Run {
    QStringList actions;
    bool transparent;
};

const std::vector<Run> kRuns = {
    {{"simple"}, false}, {{"hex"}, false},    {{"square"}, false},
    {{"slit"}, false},   {{"circle"}, false}, {{"square", "f2-to-f1", "f1-to-f2"}, false},
    {{"circle"}, true},  {{"hex"}, true},     {{"hex", "f2-to-f1", "f1-to-f2"}, true},
};

// Frame2 as a vector file, rendered at one pixel a unit, shows the bitmap's ink off its edges.
void compareWithBitmap(const QString& extension, const QString& folder) {
    for (const Run& run : kRuns) {
        SCOPED_TRACE(run.actions.join(QLatin1Char(' ')).toStdString() +
                     (run.transparent ? " transparent" : ""));
        const QStringList more =
            run.transparent ? QStringList{QStringLiteral("--transparent")} : QStringList{};
        const QString png = folder + QStringLiteral("/f2.png");
        const QString vector = folder + QStringLiteral("/f2.") + extension;
        render(run.actions, png, more);
        render(run.actions, vector, more);
        const QImage rendered = extension == QLatin1String("svg")
                                    ? renderSvg(vector, 96)
                                    : renderPdf(vector, 96, run.transparent);
        EXPECT_TRUE(
            sameInkOffEdges(inkOfPicture(loaded(png)), inkOfRendering(rendered, run.transparent)));
    }
}

TEST_F(HalvoRenderExportTest, SvgOfFrame2RendersAsTheBitmap) {
    HALVO_REQUIRE_PROGRAM("rsvg-convert");
    compareWithBitmap(QStringLiteral("svg"), folder());
}

TEST_F(HalvoRenderExportTest, PdfOfFrame2RendersAsTheBitmap) {
    HALVO_REQUIRE_PROGRAM("pdftoppm");
    HALVO_REQUIRE_PROGRAM("pdftocairo");
    compareWithBitmap(QStringLiteral("pdf"), folder());
}

// At 600 dpi the page is 1600 / 600 inches across, so a renderer at 600 dpi gives 1600 pixels;
// Frame1 as SVG embeds its picture on a 200-unit page.
TEST_F(HalvoRenderExportTest, VectorPagesHaveThePhysicalSizeOfTheDpi) {
    HALVO_REQUIRE_PROGRAM("rsvg-convert");
    HALVO_REQUIRE_PROGRAM("pdftoppm");
    const QStringList actions{"hex", "f2-to-f1"};
    const QStringList more{"--dpi", "600", "--frame1", path("f1.svg")};
    render(actions, path("f2.png"), {"--frame1", path("f1.png")});
    render(actions, path("f2.svg"), more);
    EXPECT_TRUE(sameInkOffEdges(inkOfPicture(loaded(path("f2.png"))),
                                inkOfRendering(renderSvg(path("f2.svg"), 600), false)));
    EXPECT_TRUE(sameInkOffEdges(inkOfPicture(loaded(path("f1.png"))),
                                inkOfRendering(renderSvg(path("f1.svg"), 600), false)));
    render(actions, path("f2.pdf"), {"--dpi", "600"});
    EXPECT_TRUE(sameInkOffEdges(inkOfPicture(loaded(path("f2.png"))),
                                inkOfRendering(renderPdf(path("f2.pdf"), 600, false), false)));
}

TEST_F(HalvoRenderExportTest, DpiIsWrittenIntoPngAndBmp) {
    for (const auto& [dpi, perMetre] : std::vector<std::pair<QString, int>>{
             {QString(), 3780}, {"600", 23622}, {"4800", 188976}}) {
        SCOPED_TRACE(dpi.toStdString());
        QStringList arguments{"slit", "--frame1", path("f1.bmp"), "--frame2", path("f2.png")};
        if (!dpi.isEmpty()) {
            arguments << "--dpi" << dpi;
        }
        const Finished run = runRender(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        for (const QString& file : {path("f1.bmp"), path("f2.png")}) {
            const QImage image(file);
            EXPECT_EQ(image.dotsPerMeterX(), perMetre) << file.toStdString();
            EXPECT_EQ(image.dotsPerMeterY(), perMetre) << file.toStdString();
        }
    }
}

// Only the white of the frame turns clear: black stays opaque black, in both frames.
TEST_F(HalvoRenderExportTest, TransparentPngKeepsTheBlackAndClearsTheWhite) {
    render({"square"}, path("opaque.png"));
    render({"square", "f2-to-f1"}, path("clear.png"),
           {"--transparent", "--frame1", path("f1.png")});
    const Picture opaque = loaded(path("opaque.png"));
    const QImage clear = QImage(path("clear.png")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(clear.size(), QSize(1600, 1600));
    std::int64_t wrong = 0;
    for (int y = 0; y < 1600; ++y) {
        for (int x = 0; x < 1600; ++x) {
            const QRgb expected = opaque.pixel(x, y) == kWhite ? 0x00FFFFFFU : 0xFF000000U;
            wrong += clear.pixel(x, y) != expected ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);
    const QImage frame1 = QImage(path("f1.png")).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(frame1.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(frame1.pixel(199, 199)), 0);
}

struct ReportCase {
    QStringList arguments;
    const char* line;
};

// The figures by hand. Slit at Random 0 draws full-height bars Size1 wide and full-width bars
// Size2 tall, one spacing apart; black = (columns + rows) x 1600 - columns x rows of 1600^2.
// - defaults: 40 bars of 5 columns and 40 of 10 rows: 200 + 400 - 200 x 400 / 1600 -> 34.375 %;
// - spacing 30: 54 bars each way, all inside: 270 columns, 540 rows -> 1,150,200 -> 44.93 %;
// - spacing 50, Size1 10, Size2 0: 32 bars of 10 columns -> 20 %;
// - Size1 0 draws nothing; a transfer of a fresh Frame1 leaves Frame2 white.
// The ruling is dpi / spacing at 0 degrees for Slit and Simple: 600 / 40 = 15 lpi = 5.91
// lines/cm, 300 / 30 = 10 lpi = 3.94, 600 / 50 = 12 lpi = 4.72, 1200 / 16 = 75 lpi = 29.53.
// Square's two lattices make one at 45 degrees, sqrt(2) x 600 / 10 = 84.85 lpi = 33.41
// lines/cm; Circle's rings repeat every two spacings, 600 / 20 = 30 lpi = 11.81 lines/cm
// (its share is measured: black rings with their outlines).
TEST_F(HalvoRenderExportTest, ReportPrintsTheToneOfFrame2) {
    const std::vector<ReportCase> cases = {
        {{"slit"}, "tone: 34.4 %"},
        {{"slit", "--random", "1", "--dpi", "600"},
         "tone: 34.4 % at 15.0 lpi (5.9 lines/cm), 0.0 degrees, 600 dpi"},
        {{"--spacing", "30", "slit", "--dpi", "300"},
         "tone: 44.9 % at 10.0 lpi (3.9 lines/cm), 0.0 degrees, 300 dpi"},
        {{"slit", "--spacing", "50", "--size1", "10", "--size2", "0", "--dpi", "600"},
         "tone: 20.0 % at 12.0 lpi (4.7 lines/cm), 0.0 degrees, 600 dpi"},
        {{"simple", "--size1", "0", "--spacing", "16", "--dpi", "1200"},
         "tone: 0.0 % at 75.0 lpi (29.5 lines/cm), 0.0 degrees, 1200 dpi"},
        {{"square", "--size1", "0", "--size2", "0", "--spacing", "10", "--dpi", "600"},
         "tone: 0.0 % at 84.9 lpi (33.4 lines/cm), 45.0 degrees, 600 dpi"},
        {{"circle", "--spacing", "10", "--dpi", "600"},
         "tone: 43.3 % at 30.0 lpi (11.8 lines/cm), in rings, 600 dpi"},
        {{"f1-to-f2", "--dpi", "600"}, "tone: 0.0 %"},
        {{"slit", "f2-to-f1", "--dpi", "72"},
         "tone: 34.4 % at 1.8 lpi (0.7 lines/cm), 0.0 degrees, 72 dpi"},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const Finished run = runRender(c.arguments + QStringList{"--report"});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QStringList lines = run.out.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 3) << run.out.toStdString();
        EXPECT_TRUE(lines[0].startsWith(QLatin1String("dot count: ")));
        EXPECT_EQ(lines[1], QLatin1String(c.line));
    }
}

// With random displacements the share is counted from the written picture itself.
TEST_F(HalvoRenderExportTest, ReportCountsTheBlackOfTheFrameWritten) {
    const Finished run = runRender({"square", "--random", "7", "--seed", "5", "--size2", "17",
                                    "--report", "--frame2", path("f2.png")});
    const Picture picture = loaded(path("f2.png"));
    const auto black = std::count(picture.pixels().begin(), picture.pixels().end(), kBlack);
    const std::int64_t tenths = (black * 2000 + 2'560'000) / (2 * 2'560'000);
    EXPECT_EQ(run.out,
              QStringLiteral("dot count: 41\ntone: %1.%2 %\n").arg(tenths / 10).arg(tenths % 10));
}

// Simple at spacing 1 draws 2,563,201 dots: more than the log keeps, so the SVG embeds the
// picture and halvo-render says so, still succeeding.
TEST_F(HalvoRenderExportTest, TooManyShapesEmbedThePictureWithANote) {
    const Finished run =
        runRender({"simple", "--spacing", "1", "--size1", "1", "--frame2", path("dense.svg")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QStringLiteral("dot count: 1601\n"));
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("halvo-render: note: --frame2: more than ")))
        << run.err.toStdString();
    const QByteArray svg = readFile(path("dense.svg"));
    EXPECT_TRUE(svg.contains("<image "));
    EXPECT_FALSE(svg.contains("<ellipse"));
}

}  // namespace
}  // namespace halvo
