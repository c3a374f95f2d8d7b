#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "pdf_streams.h"
#include "picture_comparison.h"
#include "render_process.h"
#include "temp_folder.h"
#include "vector_renderings.h"

// halvo-render's vector sheets read as print programs read them: a tone's PDF and SVG hold one
// path a dot, a PDF without a saved state around each, an SVG clipped to its page; any other
// sheet is embedded at one bit; every page is the sheet's size.
namespace halvo {
namespace {

using halvo::testing::Finished;
using halvo::testing::inkOfRendering;
using halvo::testing::loaded;
using halvo::testing::pdfStreams;
using halvo::testing::readFile;
using halvo::testing::runRender;
using halvo::testing::samePicture;

class SheetFilesTest : public halvo::testing::TempFolderTest {
  protected:
    // halvo-render writing Frame2 to `name` after the arguments; the file's bytes.
    QByteArray written(QStringList arguments, const QString& name) {
        arguments << QStringLiteral("--frame2") << path(name);
        const Finished run = runRender(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return readFile(path(name));
    }
};

// The PNG an SVG embeds, decoded from its base64 data.
QByteArray embeddedPng(const QByteArray& svg) {
    const qsizetype start = svg.indexOf("base64,") + 7;
    return QByteArray::fromBase64(svg.mid(start, svg.indexOf('"', start) - start));
}

bool holdsBothColours(const Picture& picture) {
    bool black = false;
    bool white = false;
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        for (const Colour c : picture.row(y)) {
            black = black || c == kBlack;
            white = white || c == kWhite;
        }
    }
    return black && white;
}

// The PDF drawn by Cairo at dpi without antialiasing, which draws a 1:1 image's pixels as they
// are (pdftoppm smooths their edges), alpha kept when transparent.
QImage renderedPdf(const QString& pdf, std::int32_t dpi, bool transparent) {
    const QString base = pdf + QStringLiteral(".rendered");
    QStringList arguments{"-png", "-singlefile", "-antialias", "none", "-r", QString::number(dpi)};
    if (transparent) {
        arguments << QStringLiteral("-transp");
    }
    return testing::renderedPng(QStringLiteral("pdftocairo"), arguments << pdf << base,
                                base + QStringLiteral(".png"));
}

qsizetype occurrences(const QByteArray& text, const char* what) {
    return text.count(what);
}

// A 20 lpi tone at 300 dpi and 0 degrees: cells of 15 pixels, 10 x 10 of them whole on the page.
const QStringList kTone{"--sheet", "150x150px", "--dpi",   "300", "--lpi", "20",
                        "--angle", "0",         "--value", "30",  "tone"};

TEST_F(SheetFilesTest, AToneInPdfIsOnePathADotWithoutASavedStateAroundEach) {
    const QByteArray pdf = written(kTone, QStringLiteral("tone.pdf"));
    EXPECT_FALSE(pdf.contains("/Image"));
    const std::vector<QByteArray> streams = pdfStreams(pdf);
    ASSERT_EQ(streams.size(), 1U);
    const QByteArray& content = streams.front();
    const qsizetype dots = occurrences(content, " f\n");
    EXPECT_GE(dots, 100);
    EXPECT_LE(dots, 121);
    EXPECT_EQ(occurrences(content, " c "), 4 * dots) << "each dot four curves";
    EXPECT_LE(occurrences(content, "q\n") + occurrences(content, "q "), 2);
}

TEST_F(SheetFilesTest, AToneInSvgClipsItsDotsToThePage) {
    QStringList turned = kTone;
    turned[7] = QStringLiteral("30");
    const QByteArray svg = written(turned, QStringLiteral("tone.svg"));
    const qsizetype clip = svg.indexOf("<clipPath id=\"page\"><rect width=\"150\" height=\"150\"");
    const qsizetype group = svg.indexOf("<g clip-path=\"url(#page)\">");
    ASSERT_GE(clip, 0);
    ASSERT_GT(group, clip);
    EXPECT_GT(svg.indexOf("<path"), group);
    EXPECT_EQ(svg.lastIndexOf("</g>\n</g>\n</svg>"), svg.size() - 17);
    EXPECT_FALSE(svg.contains("<image"));
}

// A gradation in SVG or PDF is the same one-bit sheet as its PNG: embedded at one bit, a
// transparent PDF as an image mask; rendered back, pixel for pixel the sheet.
TEST_F(SheetFilesTest, AGradationInVectorFilesIsItsSheetAtOneBit) {
    HALVO_REQUIRE_PROGRAM("rsvg-convert");
    HALVO_REQUIRE_PROGRAM("pdftocairo");
    const QStringList gradation{"--sheet", "130x90px",    "--dpi", "300",      "--lpi",
                                "30",      "--direction", "0",     "gradation"};
    written(gradation, QStringLiteral("sheet.png"));
    const Picture sheet = loaded(path(QStringLiteral("sheet.png")));
    ASSERT_TRUE(holdsBothColours(sheet));
    for (const bool transparent : {false, true}) {
        SCOPED_TRACE(transparent ? "transparent" : "opaque");
        QStringList arguments = gradation;
        if (transparent) {
            arguments << QStringLiteral("--transparent");
        }
        const QByteArray svg = written(arguments, QStringLiteral("sheet.svg"));
        const QByteArray png = embeddedPng(svg);
        ASSERT_GT(png.size(), 26);
        EXPECT_EQ(png.at(24), 1) << "bit depth";
        EXPECT_EQ(png.at(25), 0) << "grey";
        EXPECT_TRUE(samePicture(
            sheet, inkOfRendering(testing::renderSvg(path("sheet.svg"), 300), transparent)));

        const QByteArray pdf = written(arguments, QStringLiteral("sheet.pdf"));
        EXPECT_TRUE(pdf.contains("/BitsPerComponent 1"));
        EXPECT_EQ(pdf.contains("/ImageMask true"), transparent);
        EXPECT_FALSE(pdf.contains("/DeviceRGB"));
        EXPECT_FALSE(pdf.contains("/SMask"));
        EXPECT_TRUE(samePicture(
            sheet, inkOfRendering(renderedPdf(path("sheet.pdf"), 300, transparent), transparent)));
    }
}

// A pattern's shapes in PDF are pure black on white: grey levels, never RGB.
TEST_F(SheetFilesTest, APatternsShapesInPdfAreGreyLevels) {
    const QByteArray pdf =
        written({"--sheet", "300x200px", "--seed", "1", "hex"}, QStringLiteral("hex.pdf"));
    const std::vector<QByteArray> streams = pdfStreams(pdf);
    ASSERT_EQ(streams.size(), 1U);
    EXPECT_GT(occurrences(streams.front(), "0 g "), 0);
    EXPECT_EQ(occurrences(streams.front(), "rg "), 0);
    EXPECT_EQ(occurrences(streams.front(), "RG "), 0);
}

// Every vector page is the sheet's size by one rule: PDF pages exact in points, SVG pages
// 0.1 micrometre short in millimetres, so that renderers give the sheet's pixel count.
TEST_F(SheetFilesTest, EveryVectorPageIsTheSheetsSize) {
    struct Case {
        const char* name;
        QStringList arguments;
        const char* file;
        const char* size;
    };
    const QStringList toneOf1001{"--sheet", "1001x1001px", "--dpi", "600", "tone"};
    const QStringList gradationOf1001{"--sheet", "1001x1001px", "--dpi", "600", "gradation"};
    const QStringList transparentOf1001{"--sheet", "1001x1001px",   "--dpi",
                                        "600",     "--transparent", "gradation"};
    const QStringList simpleOf744{"--sheet", "744x744px", "--seed", "1", "simple"};
    const QStringList simpleOf1001{"--sheet", "1001x1001px", "--dpi", "600",
                                   "--seed",  "1",           "simple"};
    const std::vector<Case> cases{
        {"a tone in PDF", toneOf1001, "a.pdf", "/MediaBox [0 0 120.120000 120.120000]"},
        {"a gradation in PDF", gradationOf1001, "b.pdf", "/MediaBox [0 0 120.120000 120.120000]"},
        {"a transparent gradation in PDF", transparentOf1001, "c.pdf",
         "/MediaBox [0 0 120.120000 120.120000]"},
        {"a tone in SVG", toneOf1001, "a.svg", "width=\"42.3756mm\" height=\"42.3756mm\""},
        {"a gradation in SVG", gradationOf1001, "b.svg",
         "width=\"42.3756mm\" height=\"42.3756mm\""},
        {"a pattern's shapes in PDF", simpleOf1001, "d.pdf",
         "/MediaBox [0 0 120.120000 120.120000]"},
        {"a pattern's shapes in SVG", simpleOf744, "d.svg",
         "width=\"196.8499mm\" height=\"196.8499mm\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(written(c.arguments, QString::fromLatin1(c.file)).contains(c.size));
    }
    if (testing::hasProgram(QStringLiteral("rsvg-convert"))) {
        EXPECT_EQ(testing::renderSvg(path("d.svg"), 96).size(), QSize(744, 744));
        EXPECT_EQ(testing::renderSvg(path("a.svg"), 600).size(), QSize(1001, 1001));
    }
}

}  // namespace
}  // namespace halvo
