#include <gtest/gtest.h>
#include <tiffio.h>

#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "blurred_range.h"
#include "halvo/io/frame_export.h"
#include "halvo/io/image_io.h"
#include "halvo/patterns/bilevel_conversion.h"
#include "halvo/patterns/frame.h"
#include "halvo/patterns/generators.h"
#include "halvo/patterns/random.h"
#include "halvo/patterns/screen.h"
#include "halvo/patterns/transfers.h"
#include "picture_comparison.h"
#include "render_process.h"
#include "strongest_frequency.h"
#include "temp_folder.h"
#include "vector_renderings.h"

namespace halvo {
namespace {

using halvo::testing::colourfulPicture;
using halvo::testing::Finished;
using halvo::testing::loaded;
using halvo::testing::readFile;
using halvo::testing::runRender;
using halvo::testing::samePicture;

class NoDotCount final : public DotCountDisplay {
  public:
    void ShowDotCount(std::int32_t /*n*/) override {}
};

// halvo-render with HALVO_THREADS set to threads.
Finished runWithThreads(const QStringList& arguments, const QString& threads) {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HALVO_THREADS"), threads);
    return runRender(arguments, environment);
}

// A TIFF read back through libtiff: its picture and its tags.
struct TiffFile {
    Picture picture;
    std::uint16_t compression = 0;
    float xResolution = 0;
    float yResolution = 0;
};

TiffFile readTiff(const QString& path) {
    TiffFile file;
    const std::unique_ptr<TIFF, void (*)(TIFF*)> reader(
        TIFFOpen(path.toLocal8Bit().constData(), "r"), TIFFClose);
    if (reader == nullptr) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return file;
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    TIFFGetField(reader.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(reader.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(reader.get(), TIFFTAG_COMPRESSION, &file.compression);
    TIFFGetField(reader.get(), TIFFTAG_XRESOLUTION, &file.xResolution);
    TIFFGetField(reader.get(), TIFFTAG_YRESOLUTION, &file.yResolution);
    auto bits = BitPicture::blank(width, height).value();
    std::vector<std::uint8_t> line(static_cast<std::size_t>(TIFFScanlineSize(reader.get())));
    for (std::uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(reader.get(), line.data(), y) != 1) {
            ADD_FAILURE() << "row " << y << " of " << path.toStdString() << " cannot be read";
            return file;
        }
        std::memcpy(bits.row(static_cast<std::int32_t>(y)).data(), line.data(), bits.rowBytes());
    }
    file.picture = pictureOf(bits);
    return file;
}

// The bit depth in a PNG's header, and the bits a pixel in a BMP's.
int pngBitDepth(const QString& path) {
    return static_cast<unsigned char>(readFile(path).at(24));
}
int bmpBitsPerPixel(const QString& path) {
    return static_cast<unsigned char>(readFile(path).at(28));
}

bool holdsBothColours(const Picture& picture) {
    const auto& p = picture.pixels();
    return std::find(p.begin(), p.end(), kBlack) != p.end() &&
           std::find(p.begin(), p.end(), kWhite) != p.end();
}

ToneScreen screenFor(double dpi, double lpi, double angle, double value, SpotShape shape) {
    return ToneScreen::make({lpi, dpi, angle, value, shape}).value();
}

// The numbers of a report line, in order ("tone: 30.0 % measured, ..." gives 30.0, ...).
std::vector<double> numbersIn(const QString& line) {
    std::vector<double> numbers;
    static const QRegularExpression number(QStringLiteral("-?[0-9]+(\\.[0-9]+)?"));
    for (const auto& match : number.globalMatch(line)) {
        numbers.push_back(match.captured().toDouble());
    }
    return numbers;
}

// How far apart two angles lie, counting angles period apart as the same.
double angleApart(double a, double b, double period) {
    const double d = std::fmod(std::abs(a - b), period);
    return std::min(d, period - d);
}

// A colourful width x height picture saved as a PNG to load.
void saveColourful(const QString& file, std::int32_t width, std::int32_t height) {
    ASSERT_EQ(io::saveFrame(colourfulPicture(width, height), nullptr, file, io::FileKind::Png),
              std::nullopt);
}

using HalvoRenderPrintTest = halvo::testing::TempFolderTest;

// The five patterns and f1-to-f2 read Frame2's size from the sheet: 3200 / 40 + 1 = 81 columns.
TEST_F(HalvoRenderPrintTest, SheetSizesFrame2ForThePatternsAndTheTransfers) {
    const Finished simple =
        runRender({"--sheet", "3200x1600px", "simple", "--frame2", path("s.png")});
    EXPECT_EQ(simple.exitCode, 0) << simple.err.toStdString();
    EXPECT_EQ(simple.out, QStringLiteral("dot count: 81\n"));
    RandomSource random([] { return 0; });
    NoDotCount dots;
    Frame wide(3200, 1600);
    drawSimple(PatternParameters{}, wide, random, dots);
    EXPECT_TRUE(samePicture(wide.picture(), loaded(path("s.png"))));

    // A5 at 96 dpi: 148 x 210 mm = 559 x 794 px.
    const Finished square =
        runRender({"--sheet", "a5", "square", "--spacing", "9", "--frame2", path("q.bmp")});
    EXPECT_EQ(square.exitCode, 0) << square.err.toStdString();
    Frame a5(559, 794);
    drawSquare(PatternParameters{.spacing = 9}, a5, random, dots);
    EXPECT_TRUE(samePicture(a5.picture(), loaded(path("q.bmp"))));

    saveColourful(path("in.png"), 30, 20);
    const Finished tiled = runRender(
        {"--sheet", "500x300px", "--load", path("in.png"), "f1-to-f2", "--frame2", path("t.png")});
    EXPECT_EQ(tiled.exitCode, 0) << tiled.err.toStdString();
    Frame frame1(kFrame1Side, kFrame1Side);
    frame1.replacePicture(colourfulPicture(30, 20));
    Frame sheet(500, 300);
    tileAcross(frame1, sheet, kTileRatioRange.start);
    EXPECT_TRUE(samePicture(sheet.picture(), loaded(path("t.png"))));
    EXPECT_EQ(pngBitDepth(path("t.png")), 8);  // colours stay in a colour file
}

// Lengths become pixels at the run's dpi (600 with tone unless --dpi), which the files carry.
TEST_F(HalvoRenderPrintTest, SheetSizesInPixelsAndInTheFilesResolution) {
    const Finished b4 = runRender({"--sheet", "b4", "tone", "--frame2", path("b4.tif")});
    ASSERT_EQ(b4.exitCode, 0) << b4.err.toStdString();
    const TiffFile tiff = readTiff(path("b4.tif"));
    EXPECT_EQ(tiff.picture.width(), 6071);
    EXPECT_EQ(tiff.picture.height(), 8598);
    EXPECT_EQ(tiff.compression, COMPRESSION_CCITTFAX4);
    EXPECT_FLOAT_EQ(tiff.xResolution, 600);
    EXPECT_FLOAT_EQ(tiff.yResolution, 600);

    const Finished a4 =
        runRender({"--sheet", "a4-landscape", "--dpi", "300", "tone", "--frame2", path("a4.png")});
    ASSERT_EQ(a4.exitCode, 0) << a4.err.toStdString();
    const QImage png(path("a4.png"));
    EXPECT_EQ(png.size(), QSize(3508, 2480));
    EXPECT_EQ(png.dotsPerMeterX(), 11811);
    EXPECT_EQ(png.depth(), 1);

    const Finished letter =
        runRender({"--sheet", "8.5x11in", "--dpi", "72", "hex", "--frame2", path("l.bmp")});
    ASSERT_EQ(letter.exitCode, 0) << letter.err.toStdString();
    EXPECT_EQ(QImageReader(path("l.bmp")).size(), QSize(612, 792));
}

// A black-and-white frame of the window's size goes out at one bit a pixel, every pixel kept.
TEST_F(HalvoRenderPrintTest, BlackAndWhiteFramesAreOneBitFilesWithEveryPixelKept) {
    const QStringList simple{"simple", "--size1", "7", "--spacing", "23", "--dpi", "300"};
    for (const char* name : {"f.png", "f.bmp", "f.tif", "f.tiff"}) {
        const Finished run = runRender(simple + QStringList{"--frame2", path(name)});
        ASSERT_EQ(run.exitCode, 0) << name << run.err.toStdString();
    }
    RandomSource random([] { return 0; });
    NoDotCount dots;
    Frame window(kFrame2Side, kFrame2Side);
    drawSimple(PatternParameters{.size1 = 7, .spacing = 23}, window, random, dots);
    ASSERT_TRUE(holdsBothColours(window.picture()));
    EXPECT_EQ(pngBitDepth(path("f.png")), 1);
    EXPECT_EQ(bmpBitsPerPixel(path("f.bmp")), 1);
    EXPECT_TRUE(samePicture(window.picture(), loaded(path("f.png"))));
    EXPECT_TRUE(samePicture(window.picture(), loaded(path("f.bmp"))));
    for (const char* name : {"f.tif", "f.tiff"}) {
        const TiffFile tiff = readTiff(path(name));
        EXPECT_TRUE(samePicture(window.picture(), tiff.picture)) << name;
        EXPECT_FLOAT_EQ(tiff.xResolution, 300);
    }
    EXPECT_EQ(QImage(path("f.png")).dotsPerMeterX(), 11811);

    // White through the PNG's transparency entry.
    const Finished clear =
        runRender(simple + QStringList{"--transparent", "--frame2", path("clear.png")});
    ASSERT_EQ(clear.exitCode, 0);
    EXPECT_EQ(pngBitDepth(path("clear.png")), 1);
    const QImage image = QImage(path("clear.png")).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 255);  // a dot's centre
    EXPECT_EQ(qAlpha(image.pixel(11, 11)), 0);  // between dots
}

TEST_F(HalvoRenderPrintTest, ColourFramesStayColourAndTiffRefusesThem) {
    saveColourful(path("in.png"), 40, 40);
    const Finished run =
        runRender({"--load", path("in.png"), "f1-to-f2", "--frame2", path("c.tif")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QLatin1String("black-and-white pictures only")))
        << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("c.tif")));
}

// The tone drawn by halvo-render is the engine's, pixel for pixel, and its measured share is the
// asked one within half a level or 0.5 points.
TEST_F(HalvoRenderPrintTest, ToneIsTheEnginesScreenAndMeasuresAsAsked) {
    const struct {
        double lpi;
        double angle;
        double value;
        const char* shape;
    } cases[] = {
        {60, 45, 0, "round"},      {60, 45, 100, "round"}, {60, 45, 30, "round"},
        {85, 15, 50, "euclidean"}, {50, 0, 7.5, "square"}, {75, -30, 62, "diamond"},
        {40, 90, 33.3, "line"},    {133, 45, 95, "round"},
    };
    for (const auto& c : cases) {
        const QStringList arguments{"--sheet",
                                    "500x400px",
                                    "tone",
                                    "--lpi",
                                    QString::number(c.lpi),
                                    "--angle",
                                    QString::number(c.angle),
                                    "--value",
                                    QString::number(c.value),
                                    "--shape",
                                    c.shape,
                                    "--report",
                                    "--frame2",
                                    path("t.png")};
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const Finished run = runRender(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const auto screen =
            screenFor(600, c.lpi, c.angle, c.value, spotShapeNamed(c.shape).value());
        const Picture expected = pictureOf(renderTone(screen, 500, 400).value());
        EXPECT_TRUE(samePicture(expected, loaded(path("t.png"))));
        const double measured = numbersIn(run.out.split(QLatin1Char('\n'))[1])[0];
        const double allowed =
            std::max(0.5, 50.0 / static_cast<double>(screen.pixelCount())) + 0.05;
        EXPECT_NEAR(measured, c.value, allowed);
    }
}

// A wave's length is snapped to what the screen's repeat holds, and the report gives it: at 0
// degrees a cell of 10 pixels repeats every cell, so the length is n / m cells for the
// super-cell of n cells (up to 60) holding m sines, here 57 / 8 cells (3.016 mm) for 3 mm.
// The sheet repeats with that super-cell, 570 pixels a side, and --tile writes it.
TEST_F(HalvoRenderPrintTest, AWavesSnappedLengthIsReportedAndItsSheetTiles) {
    const QStringList wave{"tone",     "--shape",       "wave", "--angle", "0",  "--wave-length",
                           "3",        "--wave-height", "0.5",  "--value", "35", "--sheet",
                           "1200x40px"};
    const Finished run = runRender(wave + QStringList{"--report", "--frame2", path("w.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.endsWith(QLatin1String(", wave 3.016 mm long (3 mm asked), 0.5 mm high\n")))
        << run.out.toStdString();
    const Picture sheet = loaded(path("w.png"));
    bool repeats = true;
    for (std::int32_t y = 0; y < sheet.height(); ++y) {
        for (std::int32_t x = 0; x + 570 < sheet.width(); ++x) {
            repeats = repeats && sheet.row(y)[static_cast<std::size_t>(x)] ==
                                     sheet.row(y)[static_cast<std::size_t>(x + 570)];
        }
    }
    EXPECT_TRUE(repeats);
    const Finished tiled = runRender(wave + QStringList{"--tile", "--frame2", path("t.png")});
    ASSERT_EQ(tiled.exitCode, 0) << tiled.err.toStdString();
    const Picture tile = loaded(path("t.png"));
    EXPECT_EQ(tile.width(), 570);
    EXPECT_EQ(tile.height(), 570);
}

TEST_F(HalvoRenderPrintTest, ToneReportGivesMeasuredAndAchievedFigures) {
    const Finished run = runRender({"tone", "--lpi", "60", "--value", "30", "--angle", "30",
                                    "--sheet", "a5", "--dpi", "300", "--report"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto screen = screenFor(300, 60, 30, 30, SpotShape::Round);
    const auto sheet = renderTone(screen, 1748, 2480).value();
    const auto tenths = [](double v) {
        return QString::number(std::floor(v * 10 + 0.5) / 10, 'f', 1);
    };
    const QString line = run.out.split(QLatin1Char('\n'))[1];
    EXPECT_TRUE(run.out.startsWith(
        QStringLiteral("dot count: 0\ntone: %1 % measured, 30.0 % asked, %2 lpi at %3 "
                       "degrees (60.0 lpi, 30.0 degrees asked), %4 levels, 300 dpi, 1748 x "
                       "2480 px (148.0 x 210.0 mm), evenness ")
            .arg(tenths(blackPercent(sheet)), tenths(screen.achievedLpi()),
                 tenths(screen.achievedAngleDegrees()))
            .arg(screen.levels())))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith(QLatin1String(" points\n"))) << run.out.toStdString();
    // The evenness: the range of the sheet's tone through a blur of 0.3 mm, within its border.
    const double evenness = numbersIn(line).back();
    const double measured = halvo::testing::blurredRange(
        [&](std::int32_t x, std::int32_t y) { return sheet.black(x, y) ? 1.0 : 0.0; }, 600, 600,
        0.3 / 25.4 * 300);
    EXPECT_GT(measured, 0.2);
    EXPECT_NEAR(evenness, measured, 0.051) << line.toStdString();
    // Without --dpi a tone works at 600 dpi.
    const Finished fine = runRender({"tone", "--report"});
    EXPECT_TRUE(fine.out.contains(QLatin1String(", 600 dpi, 1600 x 1600 px (67.7 x 67.7 mm)")))
        << fine.out.toStdString();
}

// A decimal is one value however it is spelt, plain or with an exponent; a turn either way is
// the widest angle taken, and the report names the angle asked as given.
TEST_F(HalvoRenderPrintTest, AValueIsTheSameWhateverItsSpelling) {
    const auto report = [](const char* angle, const char* value) {
        const Finished run = runRender(
            {"tone", "--sheet", "64x64px", "--angle", angle, "--value", value, "--report"});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return run.out;
    };
    const QString plain = report("30", "25");
    EXPECT_TRUE(plain.contains(QLatin1String("25.0 % asked")));
    EXPECT_TRUE(plain.contains(QLatin1String("30.0 degrees asked")));
    EXPECT_EQ(report("3e1", "2.5e1"), plain);
    EXPECT_EQ(report("+30.000", "250E-1"), plain);
    EXPECT_TRUE(report("360", "25").contains(QLatin1String("(60.0 lpi, 360.0 degrees asked)")));
    EXPECT_TRUE(report("-3.6e2", "25").contains(QLatin1String(", -360.0 degrees asked)")));
}

// The ruling and angle of the report are those of the strongest frequency of the picture drawn,
// over a square of whole periods at its top-left corner; Circle along the row through its centre.
TEST_F(HalvoRenderPrintTest, ReportedRulingIsTheStrongestFrequencyOfThePicture) {
    const struct {
        QStringList arguments;
        std::int32_t width;
        std::int32_t height;
        std::int32_t row;
        double angleRepeat;  // dots on a square lattice repeat every quarter turn
    } cases[] = {
        {{"simple", "--spacing", "10", "--size1", "3"}, 40, 40, 0, 90},
        {{"square", "--spacing", "10", "--size1", "3", "--size2", "3"}, 40, 40, 0, 90},
        {{"slit", "--spacing", "12", "--size1", "2", "--size2", "3"}, 48, 48, 0, 90},
        {{"circle", "--spacing", "10"}, 80, 1, kFrame2Side / 2, 0},
        // Hex: a triangular lattice at spacing 40 (rows 34.6 px apart, 17.3 lpi); rows above
        // one another at spacing 20 (columns 20 px apart); rows 20 px along at spacing 30.
        {{"hex", "--size1", "5", "--size2", "5"}, 40, 277, 0, 180},
        {{"hex"}, 80, 277, 0, 180},
        {{"hex", "--spacing", "20", "--size1", "4", "--size2", "4"}, 20, 138, 0, 180},
        {{"hex", "--spacing", "30", "--size1", "5", "--size2", "5"}, 30, 207, 0, 180},
        // Size2's dots dominating: their rows, 69.3 px apart at 0 degrees (8.7 lpi); Size1's
        // dominating: the triangular lattice of them all.
        {{"hex", "--size1", "1", "--size2", "10"}, 80, 277, 0, 180},
        {{"hex", "--size1", "10", "--size2", "1"}, 80, 277, 0, 180},
        {{"tone", "--lpi", "75", "--angle", "0", "--value", "30"}, 40, 40, 0, 90},
        {{"tone", "--lpi", "60", "--angle", "45", "--value", "40"}, 198, 198, 0, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const Finished run = runRender(
            c.arguments + QStringList{"--dpi", "600", "--report", "--frame2", path("p.png")});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QString line = run.out.split(QLatin1Char('\n'))[1];
        const Picture picture = loaded(path("p.png"));
        ASSERT_TRUE(holdsBothColours(picture));
        const auto found = halvo::testing::strongestFrequency(
            [&](std::int32_t x, std::int32_t y) {
                return picture.pixel(x, c.row + y) == kBlack ? 1.0 : 0.0;
            },
            c.width, c.height, 600);
        // "tone: S % at L lpi (C lines/cm), A degrees, 600 dpi" or, for a tone,
        // "tone: M % measured, P % asked, L' lpi at A' degrees (...)".
        const std::vector<double> numbers = numbersIn(line);
        ASSERT_GE(numbers.size(), 4U) << line.toStdString();
        const bool tone = line.contains(QLatin1String("measured"));
        EXPECT_NEAR(found.lpi, numbers[tone ? 2 : 1], 0.05) << line.toStdString();
        if (c.angleRepeat > 0) {
            // The reported angle is that of the rows of dots, across the frequency.
            EXPECT_LT(angleApart(found.angle + 90, numbers[3], c.angleRepeat), 0.05)
                << line.toStdString() << " found " << found.angle;
        }
    }
}

// --snap identical rounds one cell to whole pixels: at 60 lpi, 45 degrees and 600 dpi the cell
// (7.07, -7.07) becomes (7, -7), so the picture repeats with every dot's step, and the report
// gives that cell's ruling, 600 / sqrt(98) = 60.6 lpi, the picture's strongest frequency. The
// exact screen does not repeat so; gradation and halftone take the snap too.
TEST_F(HalvoRenderPrintTest, IdenticalSnapDrawsEveryDotAlikeAtItsOwnRuling) {
    for (const char* snap : {"identical", "exact"}) {
        SCOPED_TRACE(snap);
        const Finished run = runRender({"tone", "--snap", snap, "--value", "30", "--sheet",
                                        "200x200px", "--report", "--frame2", path("s.png")});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const Picture picture = loaded(path("s.png"));
        ASSERT_TRUE(holdsBothColours(picture));
        const auto ink = [&](std::int32_t x, std::int32_t y) {
            return picture.pixel(x, y) == kBlack ? 1 : 0;
        };
        bool alike = true;
        for (std::int32_t y = 7; y < 193; ++y) {
            for (std::int32_t x = 0; x < 193; ++x) {
                alike = alike && ink(x, y) == ink(x + 7, y - 7) && ink(x, y) == ink(x + 7, y + 7);
            }
        }
        const std::vector<double> numbers = numbersIn(run.out.split(QLatin1Char('\n'))[1]);
        ASSERT_GE(numbers.size(), 4U);
        if (std::string(snap) == "identical") {
            EXPECT_TRUE(alike);
            const auto found = halvo::testing::strongestFrequency(ink, 14, 14, 600);
            EXPECT_NEAR(found.lpi, 600 / std::sqrt(98.0), 1e-9);
            EXPECT_NEAR(numbers[2], 60.6, 1e-9);
            EXPECT_NEAR(numbers[3], 45.0, 1e-9);
        } else {
            EXPECT_FALSE(alike);
            EXPECT_NEAR(numbers[2], 60.0, 1e-9);
        }
    }
    saveColourful(path("art.png"), 30, 20);
    const QStringList identical{"--snap", "identical", "--lpi", "60", "--report"};
    const Finished ramp = runRender(QStringList{"gradation"} + identical);
    EXPECT_TRUE(ramp.out.contains(QLatin1String("60.6 lpi at 45.0 degrees")))
        << ramp.out.toStdString();
    const Finished art = runRender(QStringList{"halftone", "--art", path("art.png")} + identical);
    EXPECT_TRUE(art.out.contains(QLatin1String("60.6 lpi at 45.0 degrees")))
        << art.out.toStdString();
}

// --tile writes one period: the whole sheet is the tile repeated, for tones and the patterns.
TEST_F(HalvoRenderPrintTest, TileRepeatsIntoTheWholeSheet) {
    saveColourful(path("in.png"), 30, 20);
    // Frame1 filled with a checkerboard of 50 x 20 px rectangles, which repeats every 100 x 40
    // px and, shrunk to half, every 50 x 20.
    Picture rectangles(kFrame1Side, kFrame1Side);
    for (std::int32_t y = 0; y < kFrame1Side; ++y) {
        for (std::int32_t x = 0; x < kFrame1Side; ++x) {
            rectangles.setPixel(x, y, (x % 100 < 50) != (y % 40 < 20) ? kBlack : kWhite);
        }
    }
    ASSERT_EQ(io::saveFrame(rectangles, nullptr, path("rectangles.png"), io::FileKind::Png),
              std::nullopt);
    const struct {
        QStringList arguments;
        QSize tile;
    } cases[] = {
        {{"tone", "--lpi", "75", "--angle", "0", "--value", "30"}, {8, 8}},
        {{"tone", "--lpi", "60", "--value", "30"}, {198, 198}},
        {{"simple"}, {40, 40}},
        {{"simple", "--size1", "0"}, {1, 1}},
        // At spacing 40 Square's dots stay off the sheet's edges (at spacing 7 they break it).
        {{"square", "--spacing", "40", "--random", "1"}, {40, 40}},
        // Hex: Size2 in every other column, and one pass of trunc(8 x 40 x 1.732 / 2) rows.
        {{"hex"}, {80, 277}},
        {{"hex", "--size2", "5"}, {40, 277}},
        {{"slit", "--spacing", "25", "--size1", "3", "--size2", "4"}, {25, 25}},
        {{"--load", path("in.png"), "f1-to-f2", "--f1f2-ratio", "4"}, {50, 50}},
        {{"--load", path("rectangles.png"), "f1-to-f2", "--f1f2-ratio", "2"}, {50, 20}},
        // Lines along the rows repeat on every column; the tile keeps that.
        {{"tone", "--lpi", "150", "--angle", "0", "--value", "50", "--shape", "line"}, {1, 4}},
        {{"simple", "tone", "--lpi", "50", "--angle", "0", "--value", "20", "f2-to-f1"}, {12, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const Finished whole = runRender(c.arguments + QStringList{"--frame2", path("whole.png")});
        const Finished tile =
            runRender(c.arguments + QStringList{"--tile", "--frame2", path("tile.png")});
        ASSERT_EQ(whole.exitCode, 0) << whole.err.toStdString();
        ASSERT_EQ(tile.exitCode, 0) << tile.err.toStdString();
        const Picture sheet = loaded(path("whole.png"));
        const Picture period = loaded(path("tile.png"));
        ASSERT_EQ(QSize(period.width(), period.height()), c.tile);
        for (std::int32_t y = 0; y < sheet.height(); ++y) {
            for (std::int32_t x = 0; x < sheet.width(); ++x) {
                ASSERT_EQ(sheet.pixel(x, y), period.pixel(x % period.width(), y % period.height()))
                    << x << ", " << y;
            }
        }
    }
}

TEST_F(HalvoRenderPrintTest, FilesAreTheSameForAnyNumberOfThreads) {
    for (const char* name : {"t.png", "t.tif", "t.pdf", "s.png"}) {
        const QStringList arguments =
            QString::fromLatin1(name).startsWith('s')
                ? QStringList{"--sheet", "a5", "--dpi", "300", "simple", "--size1", "3"}
                : QStringList{"--sheet", "a5", "tone", "--value", "30"};
        const QString one = path(QStringLiteral("one-") + name);
        const QString all = path(QStringLiteral("all-") + name);
        ASSERT_EQ(runWithThreads(arguments + QStringList{"--frame2", one}, "1").exitCode, 0);
        ASSERT_EQ(runRender(arguments + QStringList{"--frame2", all}).exitCode, 0);
        EXPECT_EQ(readFile(one), readFile(all)) << name;
        EXPECT_FALSE(readFile(one).isEmpty());
    }
}

// The five patterns drawn on a sheet are the same on one thread at the plain CPU level as on
// every core at the fastest, random draws included.
TEST_F(HalvoRenderPrintTest, PatternsAreTheSameForAnyThreadCountAndCpuLevel) {
    QProcessEnvironment plainOnOne;
    plainOnOne.insert(QStringLiteral("HALVO_THREADS"), QStringLiteral("1"));
    plainOnOne.insert(QStringLiteral("HALVO_CPU"), QStringLiteral("plain"));
    for (const char* pattern : {"simple", "hex", "square", "slit", "circle"}) {
        SCOPED_TRACE(pattern);
        const QStringList arguments{"--sheet", "700x500px", "--spacing", "3",        "--size1",
                                    "1",       "--size2",   "2",         "--random", "9",
                                    "--seed",  "5",         pattern};
        const QString one = path(QStringLiteral("one.png"));
        const QString all = path(QStringLiteral("all.png"));
        ASSERT_EQ(runRender(arguments + QStringList{"--frame2", one}, plainOnOne).exitCode, 0);
        ASSERT_EQ(runRender(arguments + QStringList{"--frame2", all}).exitCode, 0);
        EXPECT_EQ(pngBitDepth(all), 1);
        const Picture drawn = loaded(all);
        ASSERT_TRUE(holdsBothColours(drawn));
        EXPECT_TRUE(samePicture(drawn, loaded(one)));
    }
}

TEST_F(HalvoRenderPrintTest, CoarseScreensDrawWithAWarning) {
    const Finished run = runRender({"tone", "--lpi", "110", "--frame2", path("t.png")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(
        run.err.startsWith(QLatin1String("halvo-render: warning: tone: 110 lpi at 600 dpi")))
        << run.err.toStdString();
    EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(QFile::exists(path("t.png")));
}

}  // namespace
}  // namespace halvo
