/*
 * Saves frames to files and checks that what comes back matches the frame. For PNG and BMP the
 * file is read again with QImage and compared pixel by pixel, resolution included. For SVG and PDF
 * a scene is drawn through a LoggingCanvas, which feeds a Frame and a ShapeLog together; saveFrame
 * writes the file from the picture and the log, a renderer turns it back into pixels, and its ink
 * is compared with the frame's own. Throughout, an empty optional from saveFrame means success and
 * a string is the reason for a refusal.
 */
#include "halvo/io/frame_export.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "halvo/io/image_io.h"
#include "halvo/patterns/frame.h"
#include "halvo/patterns/shape_log.h"
#include "picture_comparison.h"
#include "temp_folder.h"
#include "vector_renderings.h"

namespace halvo::io {
namespace {

using halvo::testing::colourfulPicture;
using halvo::testing::inkOfPicture;
using halvo::testing::inkOfRendering;
using halvo::testing::readFile;
using halvo::testing::sameInkOffEdges;
using halvo::testing::samePicture;

using FrameExportTest = halvo::testing::TempFolderTest;

// The second argument is the kind for a path without an extension, not for an unknown one: with
// Pdf as fallback "g" gives Pdf, but "e.jpg" still gives nothing. Only the last extension counts,
// so "dir.png/c.Svg" is an SVG despite its folder's name.
TEST(FileKinds, FollowTheExtensionInAnyCase) {
    struct Case {
        const char* path;
        std::optional<FileKind> kind;
    };
    for (const Case& c : std::vector<Case>{{"a.png", FileKind::Png},
                                           {"b.BMP", FileKind::Bmp},
                                           {"dir.png/c.Svg", FileKind::Svg},
                                           {"d.pdf", FileKind::Pdf},
                                           {"e.jpg", std::nullopt},
                                           {"f.svgz", std::nullopt},
                                           {"g", FileKind::Pdf}}) {
        EXPECT_EQ(fileKindForPath(QString::fromLatin1(c.path), FileKind::Pdf), c.kind) << c.path;
    }
    EXPECT_EQ(fileKindForPath(QStringLiteral("g")), std::nullopt);
    EXPECT_FALSE(holdsTransparency(FileKind::Bmp));
    EXPECT_TRUE(holdsTransparency(FileKind::Png));
}

// Pixels per metre are dpi / 0.0254 to the nearest whole number.
TEST(ExportImage, CarriesTheResolutionAndMakesOnlyWhiteTransparent) {
    // The values round both ways: 72 / 0.0254 is 2834.6 and goes up to 2835, while 4800 / 0.0254
    // is 188976.4 and goes down to 188976. Truncating would fail at 72 and 96 dpi.
    for (const auto& [dpi, perMetre] : std::vector<std::pair<std::int32_t, int>>{
             {72, 2835}, {96, 3780}, {300, 11811}, {600, 23622}, {4800, 188976}}) {
        const QImage image = exportImage(Picture(2, 2), {dpi, false});
        EXPECT_EQ(image.dotsPerMeterX(), perMetre) << dpi;
        EXPECT_EQ(image.dotsPerMeterY(), perMetre) << dpi;
    }
    Picture picture = colourfulPicture(5, 4);
    picture.setPixel(2, 1, kWhite);
    // One step of blue away from white, so a test for nearly white instead of exactly white would
    // wrongly clear this pixel.
    picture.setPixel(3, 1, opaque(0xFFFFFEU));
    // From here on this image hides the function opaque() used just above, so pixels that need
    // that call must be set before this line.
    const QImage opaque = exportImage(picture, {});
    const QImage clear = exportImage(picture, {kDefaultDpi, true});
    EXPECT_EQ(opaque.format(), QImage::Format_RGB32);
    EXPECT_EQ(clear.format(), QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            const Colour c = picture.pixel(x, y);
            EXPECT_EQ(opaque.pixel(x, y), 0xFF000000U | c);
            // A cleared white pixel loses only its alpha and keeps its colour bits, 0x00FFFFFF
            // rather than 0.
            EXPECT_EQ(clear.pixel(x, y), c == kWhite ? 0x00FFFFFFU : 0xFF000000U | c) << x << y;
        }
    }
}

TEST_F(FrameExportTest, PngAndBmpKeepEveryPixelAndTheirResolution) {
    const Picture picture = colourfulPicture(37, 23);
    for (const auto& [name, kind] : std::vector<std::pair<QString, FileKind>>{
             {QStringLiteral("a.png"), FileKind::Png}, {QStringLiteral("a.bmp"), FileKind::Bmp}}) {
        for (const std::int32_t dpi : {72, 600, 4800}) {
            SCOPED_TRACE(name.toStdString() + " " + std::to_string(dpi));
            ASSERT_EQ(saveFrame(picture, nullptr, path(name), kind, {dpi, false}), std::nullopt);
            const QImage back(path(name));
            // The expected figure comes from exportImage, so this checks only that the file keeps
            // the number; whether the number is right for the dpi is checked in the ExportImage
            // test.
            EXPECT_EQ(back.dotsPerMeterX(), exportImage(picture, {dpi, false}).dotsPerMeterX());
            EXPECT_EQ(back.dotsPerMeterY(), back.dotsPerMeterX());
            EXPECT_TRUE(samePicture(picture, fromQImage(back)));
        }
    }
}

TEST_F(FrameExportTest, ATransparentPngHoldsWhiteAsClearAndTheRestOpaque) {
    Picture picture(3, 2, kWhite);
    picture.setPixel(0, 0, kBlack);
    picture.setPixel(2, 1, opaque(0x3366CCU));
    ASSERT_EQ(saveFrame(picture, nullptr, path(QStringLiteral("t.png")), FileKind::Png,
                        {kDefaultDpi, true}),
              std::nullopt);
    const QImage back =
        QImage(path(QStringLiteral("t.png"))).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const Colour c = picture.pixel(x, y);
            EXPECT_EQ(qAlpha(back.pixel(x, y)), c == kWhite ? 0 : 255) << x << "," << y;
            // Under a clear pixel only the alpha is checked. The others are compared with c
            // unmasked, which requires a Colour to carry 255 in its top byte.
            if (c != kWhite) {
                EXPECT_EQ(back.pixel(x, y), c);
            }
        }
    }
}

TEST_F(FrameExportTest, BadOptionsAreRefusedAndWriteNothing) {
    const Picture picture(4, 4);
    struct Case {
        QString name;
        FileKind kind;
        ExportOptions options;
        const char* named;
    };
    // 71 and 4801 lie just outside the range, as 72 and 4800 are saved successfully above. All
    // cases share one folder, so a file left behind by one would also fail the cases after it.
    for (const Case& c : std::vector<Case>{
             {QStringLiteral("a.bmp"), FileKind::Bmp, {kDefaultDpi, true}, "transparency"},
             {QStringLiteral("a.png"), FileKind::Png, {71, false}, "71 dpi is out of range"},
             {QStringLiteral("a.svg"), FileKind::Svg, {4801, false}, "4801 dpi"},
             {QStringLiteral("a.pdf"), FileKind::Pdf, {0, true}, "0 dpi"},
             {QStringLiteral("no/such/a.svg"), FileKind::Svg, {}, "no/such/a.svg"},
             {QStringLiteral("empty.pdf"), FileKind::Pdf, {}, "no pixels"},
         }) {
        // The empty picture is chosen by the file's name: rename that case alone and it would save
        // the 4 x 4 picture, and the expected refusal would not come.
        const std::optional<QString> error =
            saveFrame(c.name == QLatin1String("empty.pdf") ? Picture() : picture, nullptr,
                      path(c.name), c.kind, c.options);
        ASSERT_TRUE(error.has_value()) << c.named;
        EXPECT_TRUE(error->contains(QLatin1String(c.named))) << error->toStdString();
        EXPECT_TRUE(entries().isEmpty());
    }
}

// The physical size: 1600 pixels at 600 dpi are 67.73 mm, 2.667 inches, 192 points.
TEST_F(FrameExportTest, VectorPagesTakeTheirSizeFromTheResolution) {
    const Picture picture(1600, 800);
    ASSERT_EQ(saveFrame(picture, nullptr, path("p.svg"), FileKind::Svg, {600, false}),
              std::nullopt);
    ASSERT_EQ(saveFrame(picture, nullptr, path("p.pdf"), FileKind::Pdf, {600, false}),
              std::nullopt);
    // The viewBox stays in pixels whatever the resolution; only the millimetres follow the dpi.
    // The height sought is cut, not rounded, to four decimals: 800 / 600 * 25.4 is 33.86666...,
    // written 33.8666.
    const QByteArray svg = readFile(path("p.svg"));
    EXPECT_TRUE(
        svg.contains("width=\"67.7333mm\" height=\"33.8666mm\" "
                     "viewBox=\"0 0 1600 800\""))
        << svg.left(400).toStdString();
    EXPECT_TRUE(readFile(path("p.pdf")).contains("/MediaBox [0 0 192.000000 96.000000]"));
}

// A frame drawn through a logging canvas, so that its picture and its shapes agree.
struct Scene {
    std::string name;
    std::int32_t width;
    std::int32_t height;
    // Shapes go through the canvas. The log and the frame are passed as well for a scene that
    // swaps the whole picture, which has to be done in both.
    std::function<void(Canvas&, ShapeLog&, Frame&)> draw;
    std::size_t capacity = ShapeLog::kDefaultCapacity;
};

struct Drawn {
    Frame frame;
    ShapeLog log;
};

// Fills drawn in place; the caller must have made its frame and log of the scene's size. The
// canvas lasts only for this call, while the frame and log live on for saving and comparing.
void drawScene(const Scene& scene, Drawn& drawn) {
    LoggingCanvas canvas(drawn.frame, drawn.log);
    scene.draw(canvas, drawn.log, drawn.frame);
}

// Ellipses of every awkward size (all outline, or one pixel of inside), outlines in another
// colour than the fill, white over black and black over white, shapes cut by the page's
// edges, a picture underneath, and a log that overflowed.
std::vector<Scene> scenes() {
    const auto blackOnWhite = [](Canvas& c) {
        c.setBrushColour(kWhite);
        c.FillRect({0, 0, c.width(), c.height()});
        c.setBrushColour(kBlack);
    };
    // The scenes that use blackOnWhite capture it by value, because their functions run after this
    // one has returned and a reference would dangle.
    return {
        {"sizes", 120, 88,
         [=](Canvas& c, ShapeLog&, Frame&) {
             blackOnWhite(c);
             // Widths run from 1 to 9, first as circles, then with the odd heights 3 to 19, so
             // that odd and even widths both meet an odd height. Columns are 12 apart, which
             // leaves 3 pixels between the widest and the page column after it.
             for (std::int32_t s = 1; s <= 9; ++s) {
                 c.Ellipse(12 * s - 10, 4, 12 * s - 10 + s, 4 + s);
                 c.Ellipse(12 * s - 10, 20, 12 * s - 10 + s, 20 + 2 * s + 1);
             }
             c.Ellipse(-6, 50, 6, 62);
             c.Ellipse(112, 80, 128, 96);
             c.setBrushColour(kWhite);
             c.Ellipse(20, 45, 90, 85);
             c.setBrushColour(kBlack);
             c.Ellipse(40, 55, 70, 75);
         }},
        {"rings over ink", 112, 100,
         [=](Canvas& c, ShapeLog&, Frame&) {
             blackOnWhite(c);
             // From here each shape overlaps earlier ones in alternating colours, so the rendering
             // matches only if the file paints them in the order drawn.
             c.FillRect({10, 10, 110, 80});
             c.setBrushColour(kWhite);
             c.Ellipse(20, 15, 100, 75);
             c.FillRect({0, 40, 60, 46});
             c.setBrushColour(kBlack);
             c.Ellipse(45, 30, 75, 60);
             c.Ellipse(70, 70, 100, 98);
         }},
        {"picture underneath", 96, 80,
         [](Canvas& c, ShapeLog& log, Frame& frame) {
             Picture checks(96, 80, kWhite);
             for (std::int32_t y = 0; y < 80; ++y) {
                 for (std::int32_t x = 0; x < 96; ++x) {
                     checks.setPixel(x, y, ((x / 8 + y / 8) % 2 == 0) ? kBlack : kWhite);
                 }
             }
             // Replacing the frame's picture does not pass through the canvas, so the log is given
             // the same picture by hand. Both come before the ellipses, which must lie on top.
             frame.replacePicture(checks);
             log.setPicture(checks);
             c.Ellipse(10, 10, 60, 50);
             c.setBrushColour(kWhite);
             c.Ellipse(50, 20, 94, 78);
         }},
        {"overflowed", 64, 64,
         [](Canvas& c, ShapeLog&, Frame&) {
             // Five ellipses against the capacity of 3 given below, so the log overflows while the
             // frame still shows all five; the last spans 48 to 63 by 40 to 60 and stays on the
             // page.
             for (std::int32_t i = 0; i < 5; ++i) {
                 c.Ellipse(12 * i, 10 * i, 12 * i + 15, 10 * i + 20);
             }
         },
         3},
    };
}

enum class Look { Opaque, Transparent };

// Writes the scene as kind and compares the renderer's ink with the frame's, off the edges.
void checkScene(const Scene& scene, FileKind kind, Look look, const QString& file) {
    Drawn drawn{Frame(scene.width, scene.height),
                ShapeLog(scene.width, scene.height, scene.capacity)};
    drawScene(scene, drawn);
    const bool clear = look == Look::Transparent;
    const Picture& picture = drawn.frame.picture();
    // A failed assertion leaves this function only, and checkScenes goes on with the next scene.
    // Stopping here matters because the file name is reused: otherwise the previous scene's file
    // could be compared instead.
    ASSERT_EQ(saveFrame(picture, &drawn.log, file, kind, {kDefaultDpi, clear}), std::nullopt);
    // Rendering at the resolution the file was saved with makes one pixel of the rendering stand
    // for one pixel of the frame, which the comparison relies on.
    const QImage rendered = kind == FileKind::Svg
                                ? halvo::testing::renderSvg(file, kDefaultDpi)
                                : halvo::testing::renderPdf(file, kDefaultDpi, clear);
    EXPECT_TRUE(sameInkOffEdges(inkOfPicture(picture), inkOfRendering(rendered, clear)));
}

void checkScenes(FileKind kind, const QString& folder) {
    for (const Scene& scene : scenes()) {
        for (const Look look : {Look::Opaque, Look::Transparent}) {
            SCOPED_TRACE(scene.name + (look == Look::Opaque ? " opaque" : " transparent"));
            const QString file =
                folder + QStringLiteral("/scene.") +
                (kind == FileKind::Svg ? QStringLiteral("svg") : QStringLiteral("pdf"));
            checkScene(scene, kind, look, file);
        }
    }
}

TEST_F(FrameExportTest, SvgScenesRenderAsTheFrameShowsThem) {
    HALVO_REQUIRE_PROGRAM("rsvg-convert");
    checkScenes(FileKind::Svg, folder());
}

TEST_F(FrameExportTest, PdfScenesRenderAsTheFrameShowsThem) {
    HALVO_REQUIRE_PROGRAM("pdftoppm");
    // Needed here but not in the thin ellipse test below, which renders no transparent pages.
    HALVO_REQUIRE_PROGRAM("pdftocairo");
    checkScenes(FileKind::Pdf, folder());
}

// Boxes of width or height 1 or 2 are all outline on the frame: whole rectangles that lie on
// pixel boundaries, which a renderer draws exactly.
TEST_F(FrameExportTest, ThinEllipsesRenderPixelForPixel) {
    HALVO_REQUIRE_PROGRAM("rsvg-convert");
    HALVO_REQUIRE_PROGRAM("pdftoppm");
    Frame frame(60, 40);
    ShapeLog log(60, 40);
    LoggingCanvas canvas(frame, log);
    // The first ellipse of each pair is 1 or 2 wide and 6 to 31 high, the second 6 wide and 2 or 1
    // high. The tallest ends at 33, above the second row's top at 36, so none overlap.
    for (std::int32_t i = 0; i < 6; ++i) {
        canvas.Ellipse(2 + 9 * i, 2, 3 + 9 * i + i % 2, 8 + 5 * i);
        canvas.Ellipse(2 + 9 * i, 36 + i % 2, 8 + 9 * i, 38);
    }
    ASSERT_EQ(saveFrame(frame.picture(), &log, path("thin.svg"), FileKind::Svg), std::nullopt);
    ASSERT_EQ(saveFrame(frame.picture(), &log, path("thin.pdf"), FileKind::Pdf), std::nullopt);
    const Picture ink = inkOfPicture(frame.picture());
    // The 96 must equal the resolution saveFrame uses when no options are given, or the rendering
    // would differ in size. Edges are compared too, unlike in the scenes.
    EXPECT_TRUE(
        samePicture(ink, inkOfRendering(halvo::testing::renderSvg(path("thin.svg"), 96), false)));
    EXPECT_TRUE(samePicture(
        ink, inkOfRendering(halvo::testing::renderPdf(path("thin.pdf"), 96, false), false)));
}

TEST_F(FrameExportTest, AnOverflowedLogEmbedsThePictureAndSaysSo) {
    Frame frame(64, 64);
    // With room for a single shape, the second ellipse overflows the log.
    ShapeLog log(64, 64, 1);
    LoggingCanvas canvas(frame, log);
    canvas.Ellipse(0, 0, 10, 10);
    canvas.Ellipse(20, 20, 40, 40);
    ASSERT_TRUE(log.overflowed());
    ASSERT_EQ(saveFrame(frame.picture(), &log, path("o.svg"), FileKind::Svg), std::nullopt);
    const QByteArray svg = readFile(path("o.svg"));
    EXPECT_TRUE(svg.contains("<image ")) << svg.toStdString();
    // Not even the first ellipse, which did fit, may appear as a shape: after an overflow the
    // picture stands in for the whole log.
    EXPECT_FALSE(svg.contains("<ellipse"));
    EXPECT_TRUE(svg.contains("embedded in their place"));
}

}  // namespace
}  // namespace halvo::io
