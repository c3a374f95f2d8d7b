/*
 * Runs halvo-render, mostly with tone, gradation and halftone actions, and compares the files it
 * writes with sheets rendered in this process, with other runs, or with the same art stored in
 * another format. The tests first write their own art through Qt, libtiff or libpng, and artFrom
 * reads it back as 16-bit darkness for the engine's side of a comparison. Loops reuse file names
 * in the fixture's folder, so a run's exit status is asserted before its file is read. Bad options
 * and damaged art must end with status 2, one line on stderr and no output file.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcessEnvironment>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "halvo/io/art_darkness.h"
#include "halvo/io/image_io.h"
#include "halvo/patterns/bilevel_conversion.h"
#include "halvo/patterns/screen.h"
#include "halvo/patterns/screened_sheet.h"
#include "picture_comparison.h"
#include "render_process.h"
#include "temp_folder.h"

namespace halvo {
namespace {

using halvo::testing::Finished;
using halvo::testing::loaded;
using halvo::testing::readFile;
using halvo::testing::runRender;
using halvo::testing::samePicture;

using HalvoRenderScreenedTest = halvo::testing::TempFolderTest;

// Guards the comparisons against passing for nothing: two blank sheets are equal whatever the
// settings, so callers first require both a black and a white pixel.
bool holdsBothColours(const Picture& picture) {
    const auto& p = picture.pixels();
    return std::find(p.begin(), p.end(), kBlack) != p.end() &&
           std::find(p.begin(), p.end(), kWhite) != p.end();
}

void save(const QImage& image, const QString& path) {
    ASSERT_TRUE(image.save(path)) << path.toStdString();
}

// A load error is recorded as a test failure with the loader's message and gives back a default
// ArtDarkness, so a test asserts the width and height before it indexes the darkness.
ArtDarkness artFrom(const QString& path) {
    auto loaded = io::loadArtDarkness(path);
    if (const auto* error = std::get_if<io::LoadError>(&loaded)) {
        ADD_FAILURE() << error->message.toStdString();
        return {};
    }
    return std::get<ArtDarkness>(std::move(loaded));
}

// Takes a luma on the 0 to 65535 scale and rounds it before subtracting. The 16-bit colour used
// below has luma 31289.36, which rounds to 31289 and gives 34246.
std::uint16_t darknessOf(double luma16) {
    return static_cast<std::uint16_t>(65535 - std::lround(luma16));
}

// The engine's sheet for the screen and content, as a picture to compare with a file.
Picture engineSheet(const ToneRequest& request, std::int32_t width, std::int32_t height,
                    SheetContent content) {
    const ToneScreen screen = ToneScreen::make(request).value();
    auto sheet = ScreenedSheet::make(screen, width, height, std::move(content));
    EXPECT_TRUE(sheet.ok()) << sheet.error();
    return pictureOf(sheet.value().render().value());
}

// Darkness is 1 - Rec. 709 luma of the stored values, at the file's own depth: 16-bit levels
// that 8 bits cannot hold survive, in grey and in colour.
TEST_F(HalvoRenderScreenedTest, ArtDarknessIsOneLessLumaAtTheFilesOwnDepth) {
    struct Case {
        QImage::Format format;
        const char* name;
    };
    // None of the three channels is a multiple of 257, so none is an 8-bit level widened to 16
    // bits. Reading through 8 bits would turn 12345 into 48 x 257 = 12336 and miss the expected
    // darkness.
    const QRgba64 colour16 = QRgba64::fromRgba64(12345, 40001, 777, 65535);
    for (const Case c :
         {Case{QImage::Format_Grayscale16, "g16.png"}, Case{QImage::Format_RGBX64, "c16.png"},
          Case{QImage::Format_Grayscale8, "g8.png"}, Case{QImage::Format_RGB32, "c8.png"}}) {
        QImage image(3, 2, c.format);
        image.fill(Qt::white);
        const bool deep =
            c.format == QImage::Format_Grayscale16 || c.format == QImage::Format_RGBX64;
        const bool grey =
            c.format == QImage::Format_Grayscale16 || c.format == QImage::Format_Grayscale8;
        if (c.format == QImage::Format_Grayscale16) {
            reinterpret_cast<quint16*>(image.scanLine(0))[1] = 12345;
        } else if (deep) {
            reinterpret_cast<QRgba64*>(image.scanLine(0))[1] = colour16;
        } else {
            image.setPixelColor(1, 0, grey ? QColor(70, 70, 70) : QColor(200, 30, 90));
        }
        // Pixel (2, 1) is index 1 x 3 + 2 = 5 of the darkness, which runs row by row, so a wrong
        // stride would show.
        image.setPixelColor(2, 1, Qt::black);
        save(image, path(c.name));
        const ArtDarkness art = artFrom(path(c.name));
        ASSERT_EQ(art.width, 3);
        ASSERT_EQ(art.height, 2);
        std::uint16_t expected = 0;
        if (deep) {
            expected =
                grey ? 65535 - 12345 : darknessOf(0.2126 * 12345 + 0.7152 * 40001 + 0.0722 * 777);
        } else {
            // Eight-bit levels are widened by 257, which takes 255 to 65535. Grey 70 gives 185 x
            // 257 = 47545; the colour has luma 70.474, or 18111.8 when widened, and gives 65535 -
            // 18112 = 47423.
            expected = grey ? (255 - 70) * 257
                            : darknessOf(257 * (0.2126 * 200 + 0.7152 * 30 + 0.0722 * 90));
        }
        EXPECT_EQ(art.darkness[1], expected) << c.name;
        EXPECT_EQ(art.darkness[0], 0) << c.name;
        EXPECT_EQ(art.darkness[5], 65535) << c.name;
    }
}

// A flat grey art halftoned, a gradation from a value to itself and the tone at that value are
// the same dots, at the art's own size and stretched to a sheet.
TEST_F(HalvoRenderScreenedTest, ToneGradationAndHalftoneLineUpDotForDot) {
    QImage grey(211, 157, QImage::Format_Grayscale8);
    grey.fill(QColor(175, 175, 175));  // darkness 80 / 255
    save(grey, path("grey.png"));
    // Seventeen significant digits bring a double back unchanged when the text is parsed, so the
    // value typed for the tone, about 31.37, does not stray from the darkness of the art.
    const QString value = QString::number(80.0 / 255 * 100, 'g', 17);
    const QStringList screen{"--lpi", "53", "--angle", "30", "--shape", "euclidean"};
    // Runs one action on the common screen and loads its Frame2 file. The calls use different
    // names, so a run that wrote nothing cannot be taken for an earlier one's picture.
    const auto run = [&](const QStringList& arguments, const QString& out) {
        const Finished done = runRender(screen + arguments + QStringList{"--frame2", path(out)});
        EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
        return loaded(path(out));
    };
    // The reference for the next two comparisons. The halftone is given no sheet and takes the
    // art's 211 x 157 pixels, so the tone has to ask for that size.
    const Picture tone = run({"tone", "--value", value, "--sheet", "211x157px"}, "t.png");
    ASSERT_TRUE(holdsBothColours(tone));
    EXPECT_TRUE(samePicture(tone, run({"halftone", "--art", path("grey.png")}, "h.png")));
    EXPECT_TRUE(samePicture(
        tone, run({"gradation", "--from", value, "--to", value, "--sheet", "211x157px"}, "g.png")));
    // These proportions are not the art's, so the two axes stretch differently. Flat art stays
    // flat, and the dots must keep the screen's size instead of stretching with it.
    const Picture wideTone = run({"tone", "--value", value, "--sheet", "640x300px"}, "tw.png");
    EXPECT_TRUE(samePicture(wideTone, run({"halftone", "--art", path("grey.png"), "--art-fit",
                                           "stretch", "--sheet", "640x300px"},
                                          "hw.png")));
}

// Every option reaches the engine: the files are the engine's sheets for the same settings.
TEST_F(HalvoRenderScreenedTest, FilesAreTheEnginesSheetsForEachSetting) {
    // Red follows x, green y and blue their product, so swapped axes or channels would change the
    // darkness. Red and green stay within 16 bits at 119 x 500 = 59500 and 89 x 700 = 62300; the
    // product reaches 95319 and is wrapped.
    QImage art(120, 90, QImage::Format_RGBX64);
    for (int y = 0; y < art.height(); ++y) {
        for (int x = 0; x < art.width(); ++x) {
            art.setPixelColor(x, y,
                              QColor::fromRgba64(QRgba64::fromRgba64(
                                  static_cast<quint16>(x * 500), static_cast<quint16>(y * 700),
                                  static_cast<quint16>((x * y * 9) % 65536), 65535)));
        }
    }
    // The formula above reaches black at (0, 0) alone, so a black row is added to give
    // --keep-solid more to act on.
    for (int x = 0; x < art.width(); ++x) {
        art.setPixelColor(x, 45, Qt::black);
    }
    save(art, path("art.png"));
    const auto darkness = std::make_shared<const ArtDarkness>(artFrom(path("art.png")));
    // Must agree with the --lpi 70, --dpi 300 and --angle 15 added to the runs below. No --shape
    // is given, so the tool's default has to be Round as well.
    const ToneRequest screen{70, 300, 15, 20, SpotShape::Round};
    struct Case {
        QStringList arguments;
        std::int32_t width;
        std::int32_t height;
        SheetContent content;
    };
    // Options left out are checked too: the radial gradation has no --direction yet its request
    // holds 90, and the last halftone has no --dot-gain and expects 0. That one also runs without
    // --sheet, so its size is the art's 120 x 90.
    const std::vector<Case> cases{
        {{"gradation", "--from", "12", "--to", "77", "--direction", "200"},
         300,
         200,
         GradationRequest{12, 77, 200, false}},
        {{"gradation", "--radial", "--from", "90", "--to", "5"},
         300,
         200,
         GradationRequest{90, 5, 90, true}},
        {{"halftone", "--art", path("art.png"), "--dot-gain", "9.5", "--keep-solid", "12"},
         300,
         200,
         HalftoneArt{darkness, {9.5, 12, {}, {}, {}}}},
        {{"halftone", "--art", path("art.png"), "--keep-solid", "3"},
         120,
         90,
         HalftoneArt{darkness, {0, 3, {}, {}, {}}}},
    };
    for (const Case& c : cases) {
        QStringList arguments =
            c.arguments +
            QStringList{"--lpi", "70", "--angle", "15", "--dpi", "300", "--frame2", path("s.png")};
        if (c.width != 120) {
            arguments << "--sheet"
                      << "300x200px";
        }
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Finished run = runRender(arguments);
        // Fatal because s.png is reused: after a failed run the previous case's file would be
        // compared.
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const Picture expected = engineSheet(screen, c.width, c.height, c.content);
        ASSERT_TRUE(holdsBothColours(expected));
        EXPECT_TRUE(samePicture(expected, loaded(path("s.png"))));
    }
}

TEST_F(HalvoRenderScreenedTest, ReportGivesTheMeasuredToneAndVectorFilesEmbedThePicture) {
    const Finished run = runRender({"gradation", "--sheet", "a6x", "--report"});
    EXPECT_EQ(run.exitCode, 2);
    // No tone, screen or resolution is given, so the report shows the defaults, with 50 % as the
    // gradation's mean. At 600 dpi the height of 400 pixels is 400 / 600 x 25.4 = 16.93 mm,
    // printed as 16.9.
    const Finished report =
        runRender({"gradation", "--sheet", "600x400px", "--report", "--frame2", path("g.svg")});
    ASSERT_EQ(report.exitCode, 0) << report.err.toStdString();
    const QStringList lines = report.out.split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith(QLatin1String("tone: "))) << lines[1].toStdString();
    EXPECT_TRUE(
        lines[1].contains(QLatin1String("% measured, 50.0 % asked, 60.0 lpi at 45.0 degrees")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QLatin1String("600 dpi, 600 x 400 px (25.4 x 16.9 mm), ")))
        << lines[1].toStdString();
    // The evenness is that of the flat tone of the mean value on the same screen.
    const Finished flat = runRender({"tone", "--value", "50", "--report"});
    // The evenness is the last field after a comma. Trimming drops the final newline, which the
    // split lines above no longer have, so that endsWith can match.
    const QString evenness = flat.out.section(QLatin1String(", "), -1).trimmed();
    EXPECT_TRUE(evenness.startsWith(QLatin1String("evenness "))) << flat.out.toStdString();
    EXPECT_TRUE(lines[1].endsWith(evenness)) << lines[1].toStdString();
    const QByteArray svg = readFile(path("g.svg"));
    EXPECT_TRUE(svg.contains("data:image/png;base64,"));
    EXPECT_FALSE(svg.contains("<path"));
}

// The PNG an SVG page embeds, decoded from its data address; empty when there is none.
QByteArray embeddedPng(const QByteArray& svg) {
    const QByteArray start = "data:image/png;base64,";
    const qsizetype from = svg.indexOf(start);
    if (from < 0) {
        return {};
    }
    const qsizetype begin = from + start.size();
    return QByteArray::fromBase64(svg.mid(begin, svg.indexOf('"', begin) - begin));
}

// An SVG that holds a black-and-white sheet's picture (a gradation, a halftone, a pattern past
// the shape log) embeds it as a PNG of one bit a pixel, the very pixels of the run's PNG.
TEST_F(HalvoRenderScreenedTest, EmbeddedPicturesAreOneBitPngsOfTheSheet) {
    // The widths cover rows that fill their last byte and rows that do not: 640 pixels are 80
    // bytes, while 70 leave 6 bits over and 2100 leave 4. The last run is a plain pattern; its
    // seed keeps the random offsets equal between the SVG and the PNG run.
    const std::vector<QStringList> runs = {
        {"--sheet", "640x90px", "gradation", "--direction", "0"},
        {"--sheet", "70x500px", "--lpi", "40", "gradation", "--radial"},
        {"--sheet", "2100x2000px", "--spacing", "2", "--size1", "1", "--size2", "0", "--random",
         "2", "--seed", "1", "simple"},
    };
    for (const QStringList& arguments : runs) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Finished svgRun = runRender(arguments + QStringList{"--frame2", path("e.svg")});
        ASSERT_EQ(svgRun.exitCode, 0) << svgRun.err.toStdString();
        ASSERT_EQ(runRender(arguments + QStringList{"--frame2", path("e.png")}).exitCode, 0);
        const QByteArray png = embeddedPng(readFile(path("e.svg")));
        // The bit depth is the byte after the width and height in the header chunk.
        ASSERT_GT(png.size(), 24);
        // Eight signature bytes, four of length, four of chunk type and four each for width and
        // height put the bit depth at offset 24.
        EXPECT_EQ(png[24], 1);
        QFile file(path("embedded.png"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(png), png.size());
        file.close();
        const Picture expected = loaded(path("e.png"));
        ASSERT_TRUE(holdsBothColours(expected));
        EXPECT_TRUE(samePicture(expected, loaded(path("embedded.png"))));
    }
}

// Runs each job with one thread and with the tool's own choice, and compares whole files rather
// than pixels, so the way the work is split must not reach the encoding either.
TEST_F(HalvoRenderScreenedTest, FilesAreTheSameForAnyNumberOfThreads) {
    QImage art(500, 700, QImage::Format_Grayscale8);
    for (int y = 0; y < art.height(); ++y) {
        for (int x = 0; x < art.width(); ++x) {
            art.setPixelColor(x, y, QColor::fromHsv(0, 0, (x * 3 + y) % 256));
        }
    }
    save(art, path("art.png"));
    QProcessEnvironment one;
    one.insert(QStringLiteral("HALVO_THREADS"), QStringLiteral("1"));
    for (const QStringList& arguments :
         {QStringList{"gradation", "--direction", "30"},
          QStringList{"halftone", "--art", path("art.png"), "--keep-solid", "10"}}) {
        const QStringList common = arguments + QStringList{"--sheet", "a5", "--dpi", "400"};
        ASSERT_EQ(runRender(common + QStringList{"--frame2", path("one.png")}, one).exitCode, 0);
        ASSERT_EQ(runRender(common + QStringList{"--frame2", path("all.png")}).exitCode, 0);
        // Two empty results would compare equal, so the first file must hold bytes.
        EXPECT_FALSE(readFile(path("one.png")).isEmpty());
        EXPECT_EQ(readFile(path("one.png")), readFile(path("all.png")))
            << arguments[0].toStdString();
    }
}

// Each bad input: a one-line error, exit status 2, and no file.
TEST_F(HalvoRenderScreenedTest, BadInputIsRefusedWithOneLineAndNoFile) {
    QImage grey(20, 20, QImage::Format_Grayscale8);
    grey.fill(QColor(128, 128, 128));
    save(grey, path("grey.png"));
    // Losing the last third leaves the PNG signature and header in place, so the file still looks
    // like a PNG and the loss is met later, in its data.
    QByteArray cut = readFile(path("grey.png"));
    cut.chop(cut.size() / 3);
    halvo::testing::writeFile(path("cut.png"), cut);
    // One pixel over the limit in width but a single row high, which keeps the file tiny.
    QImage wide(io::kMaxPictureSide + 1, 1, QImage::Format_Grayscale8);
    wide.fill(0);
    save(wide, path("wide.png"));
    ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("folder.png")));
    // says is a fragment that the error line must contain; where it is just --art: the wording of
    // the reason is left open. Numbers are tried a little outside their range, such as -1 and
    // 100.5 for 0 to 100.
    const struct {
        QStringList arguments;
        const char* says;
    } cases[] = {
        {{"halftone"}, "no --art"},
        {{"halftone", "--art", path("none.png")}, "--art:"},
        {{"halftone", "--art", path("folder.png")}, "--art:"},
        {{"halftone", "--art", path("cut.png")}, "--art:"},
        {{"halftone", "--art", path("wide.png")}, "larger than the limit"},
        {{"gradation", "--from", "-1"}, "--from: -1 is out of range (0 to 100)"},
        {{"gradation", "--to", "100.5"}, "--to: 100.5 is out of range"},
        {{"gradation", "--from", "ten"}, "--from: 'ten' is not a number"},
        {{"halftone", "--art", path("grey.png"), "--dot-gain", "30.5"}, "--dot-gain: 30.5 is out"},
        {{"halftone", "--art", path("grey.png"), "--dot-gain", "-2"}, "--dot-gain: -2 is out"},
        {{"halftone", "--art", path("grey.png"), "--keep-solid", "26"}, "--keep-solid: 26 is out"},
        {{"gradation", "--direction", "45", "--radial"}, "--direction and --radial"},
        {{"gradation", "--tile"}, "--tile: a gradation changes across the sheet"},
        {{"halftone", "--art", path("grey.png"), "--tile"}, "--tile: a halftone changes"},
    };
    for (const auto& c : cases) {
        const QStringList arguments = c.arguments + QStringList{"--frame2", path("out.png")};
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Finished run = runRender(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.startsWith(QLatin1String("halvo-render: "))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.says))) << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_FALSE(QFile::exists(path("out.png")));
    }
}

// Neither side is a multiple of 8 or 16, so the last piece is a partial one: a 1-bit row leaves 5
// bits over, strips of 8 rows end with one of 3, and 16-pixel tiles end 13 wide and 11 high.
constexpr int kWidth = 61;
constexpr int kHeight = 43;

// How one TIFF stores its rows.
struct TiffFields {
    std::uint16_t bits;
    std::uint16_t samples;
    std::uint16_t photometric;
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint32_t rowsPerStrip = 8;
    std::uint32_t tileSide = 0;  // 0 for strips
};

// One row of a TIFF's samples from the image.
using RowBytes = std::function<std::vector<std::uint8_t>(const QImage&, int)>;

// The rows cut into square tiles of samples of a whole number of bytes, the edges padded.
void writeTiles(TIFF* tiff, const QImage& image, const TiffFields& f, const RowBytes& row) {
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, f.tileSide);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, f.tileSide);
    // Needs samples of whole bytes: 1-bit grey would make this 0 and nothing would be copied.
    const std::size_t pixelBytes = f.bits * f.samples / 8U;
    const std::size_t side = f.tileSide;
    std::vector<std::uint8_t> tile(side * side * pixelBytes);
    for (std::uint32_t ty = 0; ty < static_cast<std::uint32_t>(image.height()); ty += f.tileSide) {
        for (std::uint32_t tx = 0; tx < static_cast<std::uint32_t>(image.width());
             tx += f.tileSide) {
            // Edge tiles fill just part of the buffer, so it is cleared, or the previous tile's
            // samples would be written as padding.
            std::fill(tile.begin(), tile.end(), 0);
            for (std::uint32_t y = ty;
                 y < ty + side && y < static_cast<std::uint32_t>(image.height()); ++y) {
                const std::vector<std::uint8_t> bytes = row(image, static_cast<int>(y));
                const std::size_t columns =
                    std::min<std::size_t>(side, static_cast<std::size_t>(image.width()) - tx);
                // The destination steps by the full tile side even where fewer columns are copied,
                // because a tile is stored at full width. In 8-bit grey, row 35 in the tiles that
                // start at row 32 goes to offset 3 x 16 = 48.
                std::copy_n(
                    bytes.begin() + static_cast<std::ptrdiff_t>(tx * pixelBytes),
                    columns * pixelBytes,
                    tile.begin() + static_cast<std::ptrdiff_t>((y - ty) * side * pixelBytes));
            }
            ASSERT_GT(TIFFWriteTile(tiff, tile.data(), tx, ty, 0, 0), 0);
        }
    }
}

// Writes the image with the layout in f, taking samples from row. The fields come before the
// pixels because libtiff fixes the layout at the first write, and the bits per sample come before
// the colour map, whose length libtiff works out from them.
void writeTiff(const QString& path, const QImage& image, const TiffFields& f, const RowBytes& row) {
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, f.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, f.samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, f.photometric);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, f.compression);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    if (f.tileSide == 0) {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, f.rowsPerStrip);
    }
    std::vector<std::uint16_t> red;
    std::vector<std::uint16_t> green;
    std::vector<std::uint16_t> blue;
    if (f.photometric == PHOTOMETRIC_PALETTE) {
        // An 8-bit palette needs 256 entries in each table however few the image uses; the rest
        // are black. TIFF keeps them in 16 bits, so 255 becomes 255 x 257 = 65535.
        for (int i = 0; i < 256; ++i) {
            const QRgb c = i < image.colorCount() ? image.color(i) : 0;
            red.push_back(static_cast<std::uint16_t>(qRed(c) * 257));
            green.push_back(static_cast<std::uint16_t>(qGreen(c) * 257));
            blue.push_back(static_cast<std::uint16_t>(qBlue(c) * 257));
        }
        TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    if (f.tileSide == 0) {
        for (int y = 0; y < image.height(); ++y) {
            std::vector<std::uint8_t> bytes = row(image, y);
            ASSERT_EQ(TIFFWriteScanline(tiff, bytes.data(), static_cast<std::uint32_t>(y), 0), 1);
        }
    } else {
        writeTiles(tiff, image, f, row);
    }
    // Closing writes the directory, so the file can be read back only after this.
    TIFFClose(tiff);
}

// Fits formats whose memory layout is the TIFF's own. Qt pads lines to 4 bytes, so 61 grey bytes
// come as 64; libtiff works out the row length from the fields and ignores the padding.
std::vector<std::uint8_t> storedRow(const QImage& image, int y) {
    const auto* line = image.constScanLine(y);
    const auto bytes = static_cast<std::size_t>(image.bytesPerLine());
    return {line, line + bytes};
}

// RGBX64 has four 16-bit values a pixel and the TIFF three, so the fourth is dropped and a row is
// 61 x 3 x 2 = 366 bytes, in the machine's byte order as libtiff expects.
std::vector<std::uint8_t> rgb16Row(const QImage& image, int y) {
    const auto* line = reinterpret_cast<const QRgba64*>(image.constScanLine(y));
    std::vector<std::uint16_t> samples;
    for (int x = 0; x < image.width(); ++x) {
        samples.insert(samples.end(), {line[x].red(), line[x].green(), line[x].blue()});
    }
    std::vector<std::uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

// Art with every kind of level across it: a ramp, a solid black block and a white one.
QImage art(QImage::Format format) {
    QImage image(kWidth, kHeight, QImage::Format_RGBX64);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Levels climb along both axes and wrap past 65535: at (60, 22) the sum 65786 becomes
            // 250. Green falls as red rises, so swapped channels would change the darkness.
            const int level = (x * 1000 + y * 263) % 65536;
            QColor c = QColor::fromRgba64(static_cast<std::uint16_t>(level),
                                          static_cast<std::uint16_t>(65535 - level / 3),
                                          static_cast<std::uint16_t>(level / 2 + 7));
            // The two blocks put both ends of the darkness range into the art, which the TIFF
            // comparison requires.
            if (x < 12 && y < 12) {
                c = Qt::black;
            } else if (x >= kWidth - 12 && y >= kHeight - 12) {
                c = Qt::white;
            }
            image.setPixelColor(x, y, c);
        }
    }
    return image.convertToFormat(format);
}

// The art in one bit a pixel, light pixels white, its colour table {zero, one}.
QImage monoArt(QRgb zero, QRgb one) {
    const QImage grey = art(QImage::Format_Grayscale8);
    QImage mono(grey.size(), QImage::Format_Mono);
    mono.setColorTable({zero, one});
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x) {
            // zero and one must be black and white, in either order. The bit follows the wanted
            // colour, so a light pixel is 1 with {black, white} and 0 with {white, black}, and the
            // picture looks the same.
            const QRgb wanted = qGray(grey.pixel(x, y)) > 127 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            mono.setPixel(x, y, wanted == zero ? 0 : 1);
        }
    }
    return mono;
}

// The image's format, the fields and the row function must describe one layout; a mismatch would
// give scrambled samples.
struct TiffArt {
    const char* name;
    QImage image;
    TiffFields fields;
    RowBytes row;
};

std::vector<TiffArt> tiffArts() {
    const QRgb black = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    // The set covers strips and tiles, raw and compressed data, and grey, RGB, palette and 1-bit
    // samples. The G4 art puts its rows in one strip and takes bit 0 as white, hence the reversed
    // colour table.
    return {
        {"grey 8", art(QImage::Format_Grayscale8), {8, 1, PHOTOMETRIC_MINISBLACK}, storedRow},
        {"grey 16", art(QImage::Format_Grayscale16), {16, 1, PHOTOMETRIC_MINISBLACK}, storedRow},
        {"grey 8, tiled",
         art(QImage::Format_Grayscale8),
         {8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0, 16},
         storedRow},
        {"RGB 8, deflated",
         art(QImage::Format_RGB888),
         {8, 3, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE},
         storedRow},
        {"RGB 16", art(QImage::Format_RGBX64), {16, 3, PHOTOMETRIC_RGB}, rgb16Row},
        {"palette",
         art(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither),
         {8, 1, PHOTOMETRIC_PALETTE},
         storedRow},
        {"1-bit", monoArt(black, white), {1, 1, PHOTOMETRIC_MINISBLACK}, storedRow},
        {"G4",
         monoArt(white, black),
         {1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, kHeight},
         storedRow},
    };
}

// A PNG of width x height with samples spread over every level of its depth, written by
// libpng (which Qt's writer cannot do for most of these kinds, nor interlaced).
void writePng(const QString& path, int width, int height, int depth, int colourType,
              bool interlaced) {
    FILE* out = std::fopen(path.toLocal8Bit().constData(), "wb");
    ASSERT_NE(out, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 depth, colourType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The number of values a shallow sample can take, and so the palette's size, from 2 to 256. At
    // 16 bits it is not used.
    const int levels = 1 << std::min(depth, 8);
    std::vector<png_color> palette;
    for (int i = 0; i < levels && colourType == PNG_COLOR_TYPE_PALETTE; ++i) {
        palette.push_back({static_cast<png_byte>(i * 37 % 256), static_cast<png_byte>(255 - i),
                           static_cast<png_byte>(i * 11 % 256)});
    }
    if (!palette.empty()) {
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    }
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    // Rows round up to whole bytes: 37 one-bit samples take 5. The zero filling matters, as
    // shallow samples are or-ed in below.
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(height),
                                            std::vector<png_byte>(rowBytes, 0));
    const auto bits = static_cast<std::size_t>(depth);
    const auto samples = static_cast<std::size_t>(width * channels);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        for (std::size_t i = 0; i < samples; ++i) {
            // The large odd multipliers scatter column and row numbers, so neighbouring samples
            // and rows differ and a misplaced one shows.
            const auto level = static_cast<std::uint32_t>((i * 2654435761U + y * 40503U) >> 7U);
            if (depth == 16) {
                rows[y][2 * i] = static_cast<png_byte>(level >> 8U);
                rows[y][2 * i + 1] = static_cast<png_byte>(level);
            } else {
                // PNG wants the leftmost sample in the high bits. At 2 bits, sample 5 falls in
                // byte 10 / 8 = 1 and is shifted by 8 - 2 - 2 = 4; at 8 bits the shift is 0.
                const std::size_t shift = 8 - bits - (i * bits) % 8;
                rows[y][i * bits / 8] |=
                    static_cast<png_byte>((level % static_cast<std::uint32_t>(levels)) << shift);
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) {
        pointers.push_back(row.data());
    }
    // Takes the picture whole and makes the seven passes itself when it is interlaced, which is
    // why the rows are gathered first.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
}

// Art from PNG, decoded by the pass that checks the file, is the darkness of Qt's decoding of
// it, for every kind of PNG, interlaced or not.
TEST_F(HalvoRenderScreenedTest, PngArtIsTheDarknessOfQtsDecodingForEveryKind) {
    // The depths PNG allows for each colour type. A width of 37 leaves the last byte part-filled
    // at 1, 2 and 4 bits.
    const struct {
        int colourType;
        std::vector<int> depths;
    } kinds[] = {
        {PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}}, {PNG_COLOR_TYPE_RGB, {8, 16}},
        {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}},  {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}},
        {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}},
    };
    for (const auto& kind : kinds) {
        for (const int depth : kind.depths) {
            for (const bool interlaced : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << "colour type " << kind.colourType << ", " << depth << " bits"
                             << (interlaced ? ", interlaced" : ""));
                writePng(path("kind.png"), 37, 23, depth, kind.colourType, interlaced);
                auto image = io::loadImage(path("kind.png"));
                ASSERT_TRUE(std::holds_alternative<QImage>(image));
                const ArtDarkness expected = io::artDarknessOf(std::get<QImage>(image));
                const ArtDarkness art = artFrom(path("kind.png"));
                ASSERT_EQ(art.width, 37);
                ASSERT_EQ(art.height, 23);
                EXPECT_EQ(art.darkness, expected.darkness);
                // The first value must not fill the whole picture: flat art would match even with
                // its pixels out of place.
                EXPECT_NE(std::count(expected.darkness.begin(), expected.darkness.end(),
                                     expected.darkness[0]),
                          static_cast<std::ptrdiff_t>(expected.darkness.size()));
            }
        }
    }
}

// Each kind of TIFF art is the same darkness, and the same dots, as that art from a PNG file.
TEST_F(HalvoRenderScreenedTest, TiffArtIsHalftonedAsTheSameArtFromPng) {
    for (const TiffArt& a : tiffArts()) {
        SCOPED_TRACE(a.name);
        const QString tiff = path("art.tif");
        const QString png = path("art.png");
        writeTiff(tiff, a.image, a.fields, a.row);
        ASSERT_TRUE(a.image.save(png));
        const ArtDarkness fromTiff = artFrom(tiff);
        const ArtDarkness fromPng = artFrom(png);
        ASSERT_EQ(fromTiff.width, kWidth);
        ASSERT_EQ(fromTiff.height, kHeight);
        EXPECT_EQ(fromTiff.darkness, fromPng.darkness);
        EXPECT_EQ(std::count(fromPng.darkness.begin(), fromPng.darkness.end(), 65535) > 0 &&
                      std::count(fromPng.darkness.begin(), fromPng.darkness.end(), 0) > 0,
                  true);

        // --art stands last so that the file name each run adds becomes its value.
        const QStringList screen{"halftone", "--lpi", "90", "--dpi", "300", "--art"};
        const Finished tiffRun = runRender(screen + QStringList{tiff, "--frame2", path("t.png")});
        const Finished pngRun = runRender(screen + QStringList{png, "--frame2", path("p.png")});
        ASSERT_EQ(tiffRun.exitCode, 0) << tiffRun.err.toStdString();
        ASSERT_EQ(pngRun.exitCode, 0) << pngRun.err.toStdString();
        const Picture dots = loaded(path("t.png"));
        EXPECT_TRUE(holdsBothColours(dots));
        EXPECT_TRUE(samePicture(dots, loaded(path("p.png"))));
    }
}

// The value of a field in the first directory of a little-endian TIFF, where it is kept in
// the entry; replaced by a LONG of value.
void setEntry(QByteArray& file, std::uint16_t tag, std::uint32_t value) {
    // Low byte first. The bytes go through unsigned char because char may be signed, and a byte
    // above 127 would then spread its sign over the high bits.
    const auto u16 = [&](qsizetype at) {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(file.at(at)) |
                                          (static_cast<unsigned char>(file.at(at + 1)) << 8));
    };
    std::uint32_t directory = 0;
    std::memcpy(&directory, file.constData() + 4, 4);
    const std::uint16_t count = u16(directory);
    for (std::uint16_t i = 0; i < count; ++i) {
        // A directory is a 2-byte count and then 12-byte entries, so with the directory at 8 the
        // third entry is at 8 + 2 + 24 = 34. In an entry the tag, type, count and value lie at 0,
        // 2, 4 and 8.
        const qsizetype entry = directory + 2 + 12 * i;
        if (u16(entry) == tag) {
            // The type becomes LONG with a count of 1 whatever it was, since a SHORT could not
            // hold 1000000. The file keeps its length, so its other offsets stay right.
            const std::uint16_t longType = 4;
            const std::uint32_t one = 1;
            std::memcpy(file.data() + entry + 2, &longType, 2);
            std::memcpy(file.data() + entry + 4, &one, 4);
            std::memcpy(file.data() + entry + 8, &value, 4);
            return;
        }
    }
    ADD_FAILURE() << "no field " << tag;
}

// Damaged TIFF art: a one-line error, exit status 2, no file, and nothing from libtiff itself.
TEST_F(HalvoRenderScreenedTest, DamagedTiffArtIsRefusedWithOneLineAndNoFile) {
    const QImage grey = art(QImage::Format_Grayscale8);
    // One strip of kHeight rows has a single offset, kept in the entry where setEntry can change
    // it; strips of 8 rows would have six, stored elsewhere in the file.
    writeTiff(path("whole.tif"), grey, {8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, kHeight},
              storedRow);
    const QByteArray whole = readFile(path("whole.tif"));
    // setEntry reads the file as little-endian, which II marks; libtiff writes in the machine's
    // own order.
    ASSERT_EQ(whole.left(2), "II");
    QByteArray pastTheEnd = whole;
    setEntry(pastTheEnd, TIFFTAG_STRIPOFFSETS, static_cast<std::uint32_t>(whole.size() + 4096));
    QByteArray huge = whole;
    setEntry(huge, TIFFTAG_IMAGEWIDTH, 1'000'000);
    QByteArray cutPixels = whole;
    // The strip needs 61 x 43 = 2623 bytes and now starts 100 before the end, so its reading
    // begins and then runs out.
    setEntry(cutPixels, TIFFTAG_STRIPOFFSETS, static_cast<std::uint32_t>(whole.size() - 100));
    // Half the file loses the directory, which libtiff wrote after the pixels, while the header
    // still points to it. The three broken layouts must be refused with a message that names
    // libtiff, the huge width with the size limit.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"cut.tif", whole.first(whole.size() / 2), "libtiff"},
        {"past.tif", pastTheEnd, "libtiff"},
        {"cutpixels.tif", cutPixels, "libtiff"},
        {"huge.tif", huge, "larger than the limit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        halvo::testing::writeFile(path(c.name), c.bytes);
        const Finished run =
            runRender({"halftone", "--art", path(c.name), "--frame2", path("o.png")});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.startsWith(QLatin1String("halvo-render: --art: ")))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.says))) << run.err.toStdString();
        // Together with the prefix checked above, a single newline shows that libtiff's own
        // handler printed nothing beside the tool's line.
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_FALSE(QFile::exists(path("o.png")));
    }
}

}  // namespace
}  // namespace halvo
