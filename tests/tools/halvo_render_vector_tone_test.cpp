#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "every_shape.h"
#include "halvo/patterns/screen.h"
#include "halvo/patterns/tone_outline.h"
#include "picture_comparison.h"
#include "render_process.h"
#include "temp_folder.h"
#include "vector_renderings.h"

// Tones written as SVG and PDF vectors, rendered back at eight times their resolution by
// rsvg-convert and pdftoppm (at one bit renderers grow curves by up to half a pixel, which
// eight times the pixels make small) and compared with the asked value and the raster.
namespace halvo {
namespace {

using halvo::testing::Finished;
using halvo::testing::inkOfRendering;
using halvo::testing::loaded;
using halvo::testing::readFile;
using halvo::testing::runRender;

constexpr std::int32_t kDpi = 300;
constexpr std::int32_t kScale = 8;

// A screen whose cell vector (a, b) is whole pixels, so that it snaps to itself and a sheet of
// whole lattice repeats holds the tone's exact share: its ruling and angle as typed.
struct ExactScreen {
    std::int32_t a;
    std::int32_t b;  // upward on the page
    std::int32_t sheet;

    QString lpi() const { return QString::number(kDpi / std::hypot(a, b), 'g', 17); }
    QString angle() const {
        return QString::number(std::atan2(b, a) * 180 / std::numbers::pi, 'g', 17);
    }
};

// 0, 36.87, 45 and 67.38 degrees; the sheets are whole repeats of the lattice.
constexpr ExactScreen kScreens[] = {{15, 0, 150}, {12, 9, 150}, {11, 11, 154}, {5, 12, 169}};

constexpr auto kShapes = halvo::testing::kEveryShape;

QStringList toneArguments(const ExactScreen& screen, double value, SpotShape shape) {
    const QString side = QString::number(screen.sheet);
    return {"--sheet",
            side + "x" + side + "px",
            "--dpi",
            QString::number(kDpi),
            "tone",
            "--lpi",
            screen.lpi(),
            "--angle",
            screen.angle(),
            "--value",
            QString::number(value),
            "--shape",
            QString::fromLatin1(spotShapeName(shape).data())};
}

// The file rendered back at kScale times its resolution, on white.
QImage rendered(const QString& file) {
    if (file.endsWith(QLatin1String(".pdf"))) {
        return halvo::testing::renderPdf(file, kDpi * kScale, false);
    }
    QImage page = halvo::testing::renderSvg(file, kDpi * kScale);
    if (page.hasAlphaChannel()) {
        QImage flat(page.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, page);
        page = flat;
    }
    return page;
}

// The tone of a rendering: its mean darkness in percent, the renderer's edge coverage counted
// as the grey it paints.
double darknessPercent(const QImage& rendered) {
    const QImage grey = rendered.convertToFormat(QImage::Format_Grayscale8);
    double dark = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            dark += 255 - line[x];
        }
    }
    return 100 * dark / (255.0 * grey.width() * grey.height());
}

double blackPercentOf(const Picture& ink) {
    const auto& pixels = ink.pixels();
    const auto black = std::count(pixels.begin(), pixels.end(), kBlack);
    return 100.0 * static_cast<double>(black) / static_cast<double>(pixels.size());
}

bool holdsBothColours(const Picture& ink) {
    const double share = blackPercentOf(ink);
    return share > 0 && share < 100;
}

class HalvoRenderVectorToneTest : public halvo::testing::TempFolderTest {
  protected:
    // The tone written as name, rendered back at kScale times.
    QImage vectorTone(const QStringList& arguments, const QString& name) {
        const Finished run = runRender(arguments + QStringList{"--frame2", path(name)});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_FALSE(readFile(path(name)).contains("image")) << "the tone was embedded";
        return rendered(path(name));
    }
};

TEST_F(HalvoRenderVectorToneTest, RenderedAtEightTimesTheBlackShareIsTheAskedValue) {
    HALVO_REQUIRE_PROGRAM("rsvg-convert");
    HALVO_REQUIRE_PROGRAM("pdftoppm");
    const double values[] = {3, 20, 50, 78.5, 90};
    std::size_t turn = 0;
    for (const SpotShape shape : kShapes) {
        for (const double value : values) {
            const ExactScreen& screen = kScreens[turn++ % std::size(kScreens)];
            for (const char* name : {"t.svg", "t.pdf"}) {
                SCOPED_TRACE(std::string(spotShapeName(shape)) + " " + std::to_string(value) +
                             " % at " + screen.angle().toStdString() + " degrees, " + name);
                const QImage page =
                    vectorTone(toneArguments(screen, value, shape), QString::fromLatin1(name));
                ASSERT_EQ(page.width(), screen.sheet * kScale);
                ASSERT_EQ(page.height(), screen.sheet * kScale);
                ASSERT_TRUE(holdsBothColours(inkOfRendering(page, false)));
                EXPECT_NEAR(darknessPercent(page), value, 0.5);
            }
        }
    }
}

// The mean position of the ink (or with white of the paper) within radius of centre, in the
// picture's pixels over `scale`.
SheetPoint centroid(const Picture& ink, SheetPoint centre, double radius, std::int32_t scale,
                    bool white) {
    double sumX = 0;
    double sumY = 0;
    double count = 0;
    for (std::int32_t y = 0; y < ink.height(); ++y) {
        for (std::int32_t x = 0; x < ink.width(); ++x) {
            const double px = (x + 0.5) / scale;
            const double py = (y + 0.5) / scale;
            const bool black = ink.row(y)[static_cast<std::size_t>(x)] == kBlack;
            if (black != white && std::hypot(px - centre.x, py - centre.y) < radius) {
                sumX += px;
                sumY += py;
                count += 1;
            }
        }
    }
    EXPECT_GT(count, 0);
    return {sumX / count, sumY / count};
}

// Each file's dots sit where the raster of the same run has its dots: the ink about the dot
// (or the paper about the hole) nearest the sheet's middle has one centre in both, the one the
// lattice gives.
TEST_F(HalvoRenderVectorToneTest, DotsLineUpWithTheRasterOfTheSameRun) {
    HALVO_REQUIRE_PROGRAM("rsvg-convert");
    HALVO_REQUIRE_PROGRAM("pdftoppm");
    for (const ExactScreen& screen : kScreens) {
        for (const auto& [shape, value] :
             {std::pair{SpotShape::Round, 20.0}, std::pair{SpotShape::Euclidean, 85.0},
              std::pair{SpotShape::Square, 30.0}}) {
            SCOPED_TRACE(std::string(spotShapeName(shape)) + " at " + screen.angle().toStdString() +
                         " degrees");
            const QStringList arguments = toneArguments(screen, value, shape);
            ASSERT_EQ(runRender(arguments + QStringList{"--frame2", path("t.png")}).exitCode, 0);
            const Picture raster = loaded(path("t.png"));
            ASSERT_TRUE(holdsBothColours(raster));
            const double cell = std::hypot(screen.a, screen.b);
            const auto tone = ToneScreen::make(
                {kDpi / cell, kDpi, std::atan2(screen.b, screen.a) * 180 / std::numbers::pi, value,
                 shape});
            ASSERT_TRUE(tone.ok()) << tone.error();
            const ToneMarks marks = toneMarks(tone.value(), screen.sheet, screen.sheet);
            SheetPoint middle{1e9, 1e9};
            const double half = screen.sheet / 2.0;
            for (const SheetPoint p : marks.places) {
                if (std::hypot(p.x - half, p.y - half) <
                    std::hypot(middle.x - half, middle.y - half)) {
                    middle = p;
                }
            }
            const double radius = 0.45 * cell;
            const SheetPoint expected = centroid(raster, middle, radius, 1, marks.blackGround);
            EXPECT_NEAR(expected.x, middle.x, 0.3);
            EXPECT_NEAR(expected.y, middle.y, 0.3);
            for (const char* name : {"t.svg", "t.pdf"}) {
                const Picture ink =
                    inkOfRendering(vectorTone(arguments, QString::fromLatin1(name)), false);
                const SheetPoint drawn = centroid(ink, middle, radius, kScale, marks.blackGround);
                EXPECT_NEAR(drawn.x, expected.x, 0.3) << name;
                EXPECT_NEAR(drawn.y, expected.y, 0.3) << name;
            }
        }
    }
}

// 0 % is a white page, 100 % a black one, both the sheet's physical size; a sheet that is no
// whole number of cells clips the dots cut by its edges.
TEST_F(HalvoRenderVectorToneTest, EmptyAndFullTonesArePlainPagesOfTheSheetsSize) {
    HALVO_REQUIRE_PROGRAM("rsvg-convert");
    HALVO_REQUIRE_PROGRAM("pdftoppm");
    for (const char* name : {"t.svg", "t.pdf"}) {
        const QString file = path(QString::fromLatin1(name));
        for (const double value : {0.0, 100.0}) {
            const QStringList arguments = {
                "--sheet",  "60x45px", "--dpi", "300", "tone", "--value", QString::number(value),
                "--frame2", file};
            ASSERT_EQ(runRender(arguments).exitCode, 0);
            const QImage page = rendered(file);
            EXPECT_EQ(page.width(), 60 * kScale);
            EXPECT_EQ(page.height(), 45 * kScale);
            EXPECT_EQ(blackPercentOf(inkOfRendering(page, false)), value) << name;
        }
        EXPECT_FALSE(readFile(file).contains("image"));
    }
    ASSERT_EQ(runRender({"--sheet", "600x450px", "--dpi", "300", "tone", "--frame2", path("t.pdf")})
                  .exitCode,
              0);
    EXPECT_TRUE(readFile(path("t.pdf")).contains("/MediaBox [0 0 144.000000 108.000000]"));
    ASSERT_EQ(runRender({"--sheet", "600x450px", "--dpi", "300", "tone", "--frame2", path("t.svg")})
                  .exitCode,
              0);
    EXPECT_TRUE(readFile(path("t.svg")).contains("width=\"50.7999mm\" height=\"38.0999mm\""));
}

// Past the dot cap (2-pixel cells over 2100 x 2100 px give over a million) both files embed
// the sheet at one bit, say so on stderr, and render back to the raster pixel for pixel.
TEST_F(HalvoRenderVectorToneTest, PastTheDotCapTheSheetIsEmbeddedAtOneBitWithANote) {
    HALVO_REQUIRE_PROGRAM("rsvg-convert");
    HALVO_REQUIRE_PROGRAM("pdftocairo");
    const QStringList arguments = {"--sheet", "2100x2100px", "--dpi",   "600", "tone",
                                   "--lpi",   "300",         "--value", "40"};
    ASSERT_EQ(runRender(arguments + QStringList{"--frame2", path("t.png")}).exitCode, 0);
    const Picture raster = loaded(path("t.png"));
    ASSERT_TRUE(holdsBothColours(raster));
    for (const char* name : {"t.svg", "t.pdf"}) {
        const QString file = path(QString::fromLatin1(name));
        const Finished run = runRender(arguments + QStringList{"--frame2", file});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("note: --frame2: '%1': the tone has more "
                                                    "than 1048576 dots")
                                         .arg(file)))
            << run.err.toStdString();
        QImage image;
        if (QString::fromLatin1(name).endsWith("svg")) {
            EXPECT_TRUE(readFile(file).contains("data:image/png;base64,"));
            image = halvo::testing::renderSvg(file, 600);
        } else {
            EXPECT_TRUE(readFile(file).contains("/BitsPerComponent 1"));
            const QString base = path("t.rendered");
            image = halvo::testing::renderedPng(
                QStringLiteral("pdftocairo"),
                {"-png", "-singlefile", "-antialias", "none", "-r", "600", file, base},
                base + QStringLiteral(".png"));
        }
        EXPECT_TRUE(halvo::testing::samePicture(raster, inkOfRendering(image, false))) << name;
    }
}

}  // namespace
}  // namespace halvo
