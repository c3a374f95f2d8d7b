#include "halvo/io/shape_vector_files.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "vector_renderings.h"

// Filled shapes written as SVG and PDF paths: the text of the paths, and the files rendered
// back, a hole left white by the even-odd rule.
namespace halvo {
namespace {

using ShapeVectorFilesTest = halvo::testing::TempFolderTest;

// On a 10 x 10 page: a square from 2 to 8 with a square hole from 4 to 6, a triangle reaching
// past the page's corner, and a shape with a point that is not a number.
std::vector<FilledShape> sampleShapes() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {
        {{{{2, 2}, {8, 2}, {8, 8}, {2, 8}}, {{4, 4}, {4, 6}, {6, 6}, {6, 4}}}},
        {{{{8, 8}, {14.25, 8}, {8, 14.0005}}}},
        {{{{1, 1}, {nan, 1}, {1, 2}}}},
    };
}

QString written(const Outcome<io::EncodedBytes>& bytes, const QString& path) {
    EXPECT_TRUE(bytes) << bytes.error();
    if (!bytes) {
        return path;
    }
    halvo::testing::writeFile(path, QByteArray(reinterpret_cast<const char*>(bytes.value().data()),
                                               static_cast<qsizetype>(bytes.value().size())));
    return path;
}

TEST_F(ShapeVectorFilesTest, SvgHoldsOneEvenOddPathAShapeClippedToThePage) {
    const auto bytes = io::encodeShapesSvg(sampleShapes(), 10, 10, 72, false);
    ASSERT_TRUE(bytes) << bytes.error();
    const std::string svg(bytes.value().begin(), bytes.value().end());
    EXPECT_NE(svg.find("<path d=\"M2 2L8 2L8 8L2 8ZM4 4L4 6L6 6L6 4Z\"/>"), std::string::npos)
        << svg;
    EXPECT_NE(svg.find("<path d=\"M8 8L14.25 8L8 14.001Z\"/>"), std::string::npos) << svg;
    std::size_t paths = 0;
    for (std::size_t at = svg.find("<path"); at != std::string::npos;
         at = svg.find("<path", at + 1)) {
        ++paths;
    }
    EXPECT_EQ(paths, 2U);
    EXPECT_NE(svg.find("<g clip-path=\"url(#page)\" fill=\"#000000\" fill-rule=\"evenodd\">"),
              std::string::npos);
}

// Rendered back at 72 dpi, a pixel a unit: the square black, its hole white, the triangle black
// up to the page's corner, the rest white.
TEST_F(ShapeVectorFilesTest, SvgAndPdfRenderTheShapesWithTheirHoles) {
    HALVO_REQUIRE_PROGRAM("rsvg-convert");
    HALVO_REQUIRE_PROGRAM("pdftoppm");
    const QString svg = written(io::encodeShapesSvg(sampleShapes(), 10, 10, 72, false),
                                path(QStringLiteral("shapes.svg")));
    const QString pdf = written(io::encodeShapesPdf(sampleShapes(), 10, 10, 72, false),
                                path(QStringLiteral("shapes.pdf")));
    for (const QImage& image :
         {halvo::testing::renderSvg(svg, 72), halvo::testing::renderPdf(pdf, 72, false)}) {
        const Picture ink = halvo::testing::inkOfRendering(image, false);
        ASSERT_EQ(ink.width(), 10);
        ASSERT_EQ(ink.height(), 10);
        for (std::int32_t y = 0; y < 10; ++y) {
            for (std::int32_t x = 0; x < 10; ++x) {
                const bool square = x >= 2 && x < 8 && y >= 2 && y < 8;
                const bool hole = x >= 4 && x < 6 && y >= 4 && y < 6;
                const bool triangle = x >= 8 && y >= 8;
                EXPECT_EQ(ink.pixel(x, y), (square && !hole) || triangle ? kBlack : kWhite)
                    << "at " << x << ", " << y;
            }
        }
    }
}

}  // namespace
}  // namespace halvo
