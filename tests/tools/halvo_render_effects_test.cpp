#include <gtest/gtest.h>

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "halvo/patterns/effect_lines.h"
#include "pdf_streams.h"
#include "render_process.h"
#include "shape_measures.h"
#include "temp_folder.h"
#include "vector_renderings.h"

// halvo-render's effect lines end to end: seeds, the pictures' properties their definitions
// give, the vector files rendered back against the raster, and bad settings refused.
namespace halvo {
namespace {

using halvo::testing::Finished;
using halvo::testing::loaded;
using halvo::testing::perimeterOf;
using halvo::testing::readFile;
using halvo::testing::ringArea;
using halvo::testing::runRender;
using halvo::testing::shapeArea;

using HalvoRenderEffectsTest = halvo::testing::TempFolderTest;

// A small sheet at a low dpi: 80 x 60 mm at 100 dpi is 315 x 236 px.
const QStringList kSheet{QStringLiteral("--sheet"), QStringLiteral("80x60mm"),
                         QStringLiteral("--dpi"), QStringLiteral("100")};
constexpr double kDpi = 100;
constexpr double kMmPerInch = 25.4;

double pixels(double mm) {
    return mm * kDpi / kMmPerInch;
}

// The effect drawn with the settings into file; the run must succeed.
void draw(const QString& effect, const QStringList& settings, const QString& file) {
    const Finished run = runRender(QStringList{effect} + kSheet + settings +
                                   QStringList{QStringLiteral("--frame2"), file});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
}

struct EffectCase {
    const char* effect;
    QStringList settings;
};

const std::vector<EffectCase> kEffects{
    {"focus", {QStringLiteral("--count"), QStringLiteral("80")}},
    {"speed",
     {QStringLiteral("--speed-angle"), QStringLiteral("25"), QStringLiteral("--taper"),
      QStringLiteral("end")}},
    {"flash",
     {QStringLiteral("--fill-outside"), QStringLiteral("--inner"), QStringLiteral("30x20"),
      QStringLiteral("--outer"), QStringLiteral("60x45"), QStringLiteral("--count"),
      QStringLiteral("60")}},
};

TEST_F(HalvoRenderEffectsTest, OneSeedGivesTheSameBytesAndAnotherOthers) {
    const QString seed = QStringLiteral("--seed");
    for (const EffectCase& c : kEffects) {
        SCOPED_TRACE(c.effect);
        for (const char* extension : {"png", "svg"}) {
            const QString effect = QString::fromLatin1(c.effect);
            const QString first = path(effect + QStringLiteral("-a.") + extension);
            const QString again = path(effect + QStringLiteral("-b.") + extension);
            const QString other = path(effect + QStringLiteral("-c.") + extension);
            draw(effect, c.settings + QStringList{seed, QStringLiteral("11")}, first);
            draw(effect, c.settings + QStringList{seed, QStringLiteral("11")}, again);
            draw(effect, c.settings + QStringList{seed, QStringLiteral("12")}, other);
            EXPECT_EQ(readFile(first), readFile(again)) << extension;
            EXPECT_NE(readFile(first), readFile(other)) << extension;
        }
    }
}

// Whether the centre of pixel (x, y) lies inside the ellipse of half axes a, b (px) about
// (cx, cy), by a margin of a pixel.
bool wellInside(std::int32_t x, std::int32_t y, double cx, double cy, double a, double b) {
    const double dx = x + 0.5 - cx;
    const double dy = y + 0.5 - cy;
    return std::hypot(dx / (a - 1), dy / (b - 1)) < 1;
}

// The number of black runs met going once round the picture's border.
int blackRunsRoundTheBorder(const Picture& picture) {
    std::vector<Colour> border;
    const std::int32_t w = picture.width();
    const std::int32_t h = picture.height();
    for (std::int32_t x = 0; x < w; ++x) {
        border.push_back(picture.pixel(x, 0));
    }
    for (std::int32_t y = 1; y < h; ++y) {
        border.push_back(picture.pixel(w - 1, y));
    }
    for (std::int32_t x = w - 2; x >= 0; --x) {
        border.push_back(picture.pixel(x, h - 1));
    }
    for (std::int32_t y = h - 2; y > 0; --y) {
        border.push_back(picture.pixel(0, y));
    }
    int runs = 0;
    for (std::size_t i = 0; i < border.size(); ++i) {
        const Colour before = border[(i + border.size() - 1) % border.size()];
        runs += border[i] == kBlack && before != kBlack ? 1 : 0;
    }
    return runs;
}

// Focus lines stop at the inner ellipse, which stays white however far the lengths jitter
// outward, and every one of them runs out to the sheet's edge: going round the border meets
// each line once (evenly spread and narrow enough that none touch there).
TEST_F(HalvoRenderEffectsTest, FocusKeepsItsInnerEllipseWhiteAndRunsEachLineToTheEdge) {
    const QString file = path(QStringLiteral("focus.png"));
    draw(QStringLiteral("focus"),
         {QStringLiteral("--centre"), QStringLiteral("35,28"), QStringLiteral("--inner"),
          QStringLiteral("30x20"), QStringLiteral("--count"), QStringLiteral("48"),
          QStringLiteral("--spacing-jitter"), QStringLiteral("0"),
          QStringLiteral("--length-jitter"), QStringLiteral("100"), QStringLiteral("--width"),
          QStringLiteral("1"), QStringLiteral("--seed"), QStringLiteral("3")},
         file);
    const Picture picture = loaded(file);
    ASSERT_EQ(picture.width(), 315);
    std::int64_t inside = 0;
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        for (std::int32_t x = 0; x < picture.width(); ++x) {
            if (wellInside(x, y, pixels(35), pixels(28), pixels(15), pixels(10))) {
                ++inside;
                ASSERT_EQ(picture.pixel(x, y), kWhite) << "at " << x << ", " << y;
            }
        }
    }
    EXPECT_GT(inside, 1000);
    EXPECT_EQ(blackRunsRoundTheBorder(picture), 48);
}

// A flash filled outside is black in the sheet's corners, beyond the outer ellipse, and white
// in its middle; without the fill the corners are white.
TEST_F(HalvoRenderEffectsTest, FlashFilledOutsideHasBlackCornersAndAWhiteCentre) {
    for (const bool filled : {true, false}) {
        SCOPED_TRACE(filled ? "filled outside" : "white outside");
        const QString file = path(QStringLiteral("flash-%1.png").arg(filled));
        QStringList settings{QStringLiteral("--inner"), QStringLiteral("30x20"),
                             QStringLiteral("--outer"), QStringLiteral("60x45")};
        if (filled) {
            settings << QStringLiteral("--fill-outside");
        }
        draw(QStringLiteral("flash"), settings, file);
        const Picture picture = loaded(file);
        ASSERT_GT(picture.width(), 2);
        const std::int32_t w = picture.width() - 1;
        const std::int32_t h = picture.height() - 1;
        const Colour corner = filled ? kBlack : kWhite;
        for (const auto& [x, y] : {std::pair{0, 0}, {w, 0}, {0, h}, {w, h}}) {
            EXPECT_EQ(picture.pixel(x, y), corner) << "corner " << x << ", " << y;
        }
        for (std::int32_t y = 0; y <= h; ++y) {
            for (std::int32_t x = 0; x <= w; ++x) {
                if (wellInside(x, y, pixels(40), pixels(30), pixels(15), pixels(10))) {
                    ASSERT_EQ(picture.pixel(x, y), kWhite) << "at " << x << ", " << y;
                }
            }
        }
    }
}

// --report gives the share of black the written sheet holds, to a tenth of a percent.
TEST_F(HalvoRenderEffectsTest, TheReportGivesTheSheetsBlackShare) {
    const QString file = path(QStringLiteral("report.png"));
    const Finished run = runRender(
        QStringList{"flash", "--fill-outside", "--seed", "2", "--report", "--frame2", file} +
        kSheet);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const Picture picture = loaded(file);
    const auto& p = picture.pixels();
    const double percent = 100.0 * static_cast<double>(std::count(p.begin(), p.end(), kBlack)) /
                           static_cast<double>(p.size());
    ASSERT_GT(percent, 10);
    ASSERT_LT(percent, 90);
    EXPECT_TRUE(run.out.contains(
        QStringLiteral("tone: %1 %\n").arg(std::floor(percent * 10 + 0.5) / 10, 0, 'f', 1)))
        << run.out.toStdString();
}

// The SVG and PDF paths, rendered back at the file's dpi, cover the pixels the PNG does,
// differing only along the shapes' edges. (The flash has spikes few enough that their tips lie
// pixels apart: where many tips crowd together their thin ends share a pixel, which a
// renderer's coverage may blacken though none holds the pixels' centres.)
TEST_F(HalvoRenderEffectsTest, VectorFilesRenderAsTheRasterDoesOffTheEdges) {
    HALVO_REQUIRE_PROGRAM("rsvg-convert");
    HALVO_REQUIRE_PROGRAM("pdftoppm");
    for (const EffectCase& c : kEffects) {
        SCOPED_TRACE(c.effect);
        const QString effect = QString::fromLatin1(c.effect);
        const QStringList settings = c.settings + QStringList{"--seed", "5"};
        const QString png = path(effect + QStringLiteral(".png"));
        const QString svg = path(effect + QStringLiteral(".svg"));
        const QString pdf = path(effect + QStringLiteral(".pdf"));
        draw(effect, settings, png);
        draw(effect, settings, svg);
        draw(effect, settings, pdf);
        const Picture raster = halvo::testing::inkOfPicture(loaded(png));
        const auto& p = raster.pixels();
        ASSERT_NE(std::count(p.begin(), p.end(), kBlack), 0);
        ASSERT_NE(std::count(p.begin(), p.end(), kWhite), 0);
        EXPECT_TRUE(halvo::testing::sameInkOffEdges(
            raster, halvo::testing::inkOfRendering(halvo::testing::renderSvg(svg, 100), false)));
        EXPECT_TRUE(halvo::testing::sameInkOffEdges(
            raster,
            halvo::testing::inkOfRendering(halvo::testing::renderPdf(pdf, 100, false), false)));
    }
}

// The shapes of the paths written as words: `move` starts a ring at the two numbers before
// it (PDF) or after it (SVG), `line` adds a point, `fill` ends a shape.
std::vector<FilledShape> pathsOf(const QList<QByteArray>& words, const QByteArray& move,
                                 const QByteArray& line, const QByteArray& fill,
                                 bool numbersFirst) {
    std::vector<FilledShape> shapes(1);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QByteArray& word = words[i];
        if (word == fill) {
            shapes.emplace_back();
        } else if (word == move || word == line) {
            const qsizetype at = numbersFirst ? i - 2 : i + 1;
            if (word == move) {
                shapes.back().rings.emplace_back();
            }
            shapes.back().rings.back().push_back(
                {words.value(at).toDouble(), words.value(at + 1).toDouble()});
        }
    }
    shapes.pop_back();
    return shapes;
}

// The shapes an SVG's paths draw, one a path, from their path data (M, L and Z).
std::vector<FilledShape> svgPaths(const QByteArray& svg) {
    QList<QByteArray> words;
    for (qsizetype at = svg.indexOf("<path d=\""); at >= 0;
         at = svg.indexOf("<path d=\"", at + 1)) {
        const qsizetype start = at + 9;
        QByteArray data = svg.mid(start, svg.indexOf('"', start) - start);
        data.replace('M', " M ").replace('L', " L ").replace('Z', " ");
        words += data.simplified().split(' ');
        words += "fill";
    }
    return pathsOf(words, "M", "L", "fill", false);
}

// The shapes a PDF's content fills, one each f*, from its path operators (m, l, h).
std::vector<FilledShape> pdfPaths(const QByteArray& pdf) {
    QList<QByteArray> words;
    for (const QByteArray& stream : halvo::testing::pdfStreams(pdf)) {
        words += stream.simplified().split(' ');
    }
    return pathsOf(words, "m", "l", "f*", true);
}

// Each path of an effect's SVG and PDF encloses the exact area of its line, spike or the
// filled outside: the area read from the written path data against that of the shape the
// engine makes of the same settings, within what rounding its points to a thousandth of a pixel
// moves.
TEST_F(HalvoRenderEffectsTest, EachWrittenPathEnclosesItsShapesExactArea) {
    const EffectSheet sheet{315, 236, kDpi};
    FocusSettings focus = focusDefaults(sheet);
    focus.count = 80;
    SpeedSettings speed = speedDefaults(sheet);
    speed.angle = 25;
    speed.taper = Taper::End;
    FlashSettings flash = flashDefaults(sheet);
    flash.fillOutside = true;
    flash.innerWidth = 30;
    flash.innerHeight = 20;
    flash.outerWidth = 60;
    flash.outerHeight = 45;
    flash.count = 60;
    const std::vector<std::vector<FilledShape>> exact{focusShapes(focus, sheet, 5).value(),
                                                      speedShapes(speed, sheet, 5).value(),
                                                      flashShapes(flash, sheet, 5).value()};
    for (std::size_t e = 0; e < kEffects.size(); ++e) {
        const QString effect = QString::fromLatin1(kEffects[e].effect);
        const QStringList settings = kEffects[e].settings + QStringList{"--seed", "5"};
        draw(effect, settings, path(effect + QStringLiteral(".svg")));
        draw(effect, settings, path(effect + QStringLiteral(".pdf")));
        for (const auto& [name, written] :
             {std::pair{"svg", svgPaths(readFile(path(effect + QStringLiteral(".svg"))))},
              std::pair{"pdf", pdfPaths(readFile(path(effect + QStringLiteral(".pdf"))))}}) {
            SCOPED_TRACE(std::string(kEffects[e].effect) + " " + name);
            ASSERT_EQ(written.size(), exact[e].size());
            for (std::size_t n = 0; n < written.size(); ++n) {
                ASSERT_EQ(written[n].rings.size(), exact[e][n].rings.size()) << "path " << n;
                EXPECT_NEAR(shapeArea(written[n]), shapeArea(exact[e][n]),
                            1e-3 * perimeterOf(exact[e][n]))
                    << "path " << n;
            }
        }
    }
}

struct BadSetting {
    QStringList arguments;
    const char* reason;
};

// Each setting outside what the engine takes is refused with its one-line reason, exit status
// 2, and no file.
TEST_F(HalvoRenderEffectsTest, BadSettingsAreRefusedWithTheEnginesReason) {
    const std::vector<BadSetting> cases{
        {{"focus", "--count", "0"}, "focus: count must be from 1 to 5000, not 0"},
        {{"focus", "--length-jitter", "101"}, "focus: length-jitter must be from 0 to 100 %"},
        {{"focus", "--centre", "90,10"}, "focus: centre x must be from 0 to "},
        {{"focus", "--width", "0.01"}, "focus: width must be from 0.05 to 50 mm, not 0.01"},
        {{"speed", "--count", "2.5"}, "speed: count must be a whole number, not 2.5"},
        {{"speed", "--speed-angle", "400"}, "speed: angle must be from -360 to 360 degrees"},
        {{"speed", "--taper", "round"}, "--taper: unknown taper 'round'"},
        {{"flash", "--inner", "70x20", "--outer", "60x45"},
         "flash: the outer ellipse must be larger than the inner one both ways"},
        {{"flash", "--inner", "30"}, "--inner: '30' is not two numbers WxH"},
        {{"flash", "--spacing-jitter", "5", "--count", "x"}, "--count: 'x' is not a number"},
    };
    for (const BadSetting& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const QString file = path(QStringLiteral("refused.png"));
        const Finished run =
            runRender(c.arguments + kSheet + QStringList{QStringLiteral("--frame2"), file});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QString::fromLatin1(c.reason))) << run.err.toStdString();
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(file));
    }
}

}  // namespace
}  // namespace halvo
