#include <gtest/gtest.h>
#include <tbb/global_control.h>
#include <tiffio.h>
#include <zlib.h>

#include <QByteArray>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "halvo/io/bilevel_files.h"
#include "halvo/patterns/screen.h"
#include "picture_comparison.h"
#include "temp_folder.h"
#include "vector_renderings.h"
#include "write/bilevel/row_deflate.h"

namespace halvo::io {
namespace {

using halvo::testing::TempFolderTest;

constexpr double kDpi = 600;

// A tone of odd width, tall enough for several compressed bands and TIFF strips.
BitPicture sampleTone() {
    const auto screen = ToneScreen::make({60, kDpi, 30, 37, SpotShape::Euclidean}).value();
    auto picture = renderTone(screen, 997, 4500).value();
    // A lone black pixel in the last column and a white one in the first, at the band seams.
    picture.setBlack(996, 2079, true);
    picture.setBlack(0, 2080, false);
    return picture;
}

QByteArray asQBytes(const EncodedBytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())};
}

// The picture an image read back shows: black where it is darker than mid-grey.
BitPicture inkOf(const QImage& image) {
    auto picture = BitPicture::blank(image.width(), image.height()).value();
    const QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x) {
            picture.setBlack(x, y, qGray(grey.pixel(x, y)) < 128);
        }
    }
    return picture;
}

::testing::AssertionResult samePixels(const BitPicture& expected, const BitPicture& actual) {
    return halvo::testing::sameBitsWritten(actual, expected, "read-back");
}

class BilevelFiles : public TempFolderTest {
  protected:
    static void SetUpTestSuite() { tone_ = std::make_unique<BitPicture>(sampleTone()); }
    static void TearDownTestSuite() { tone_.reset(); }
    static const BitPicture& tone() { return *tone_; }

  private:
    static inline std::unique_ptr<BitPicture> tone_;
};

TEST_F(BilevelFiles, PngIsOneBitGreyWithItsResolutionAndReadsBackEqual) {
    const auto png = encodeBilevelPng(tone(), kDpi);
    ASSERT_TRUE(png.ok()) << png.error();
    // IHDR: bit depth 1, colour type 0 (grey).
    EXPECT_EQ(png.value()[24], 1);
    EXPECT_EQ(png.value()[25], 0);
    const QImage image = QImage::fromData(asQBytes(png.value()), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.depth(), 1);
    EXPECT_EQ(image.dotsPerMeterX(), 23622);
    EXPECT_EQ(image.dotsPerMeterY(), 23622);
    EXPECT_FALSE(image.hasAlphaChannel());
    EXPECT_TRUE(samePixels(tone(), inkOf(image)));
}

TEST_F(BilevelFiles, TransparentPngHidesWhiteOnly) {
    const auto png = encodeBilevelPng(tone(), kDpi, true);
    ASSERT_TRUE(png.ok()) << png.error();
    const QImage image =
        QImage::fromData(asQBytes(png.value()), "PNG").convertToFormat(QImage::Format_ARGB32);
    ASSERT_TRUE(image.hasAlphaChannel());
    for (int y = 2070; y < 2090; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ASSERT_EQ(qAlpha(image.pixel(x, y)), tone().black(x, y) ? 255 : 0) << x << ", " << y;
        }
    }
}

TEST_F(BilevelFiles, EncodedBytesAreTheSameForAnyNumberOfWorkers) {
    const auto png = encodeBilevelPng(tone(), kDpi).value();
    const auto tiff = encodeG4Tiff(tone(), kDpi).value();
    const tbb::global_control oneWorker(tbb::global_control::max_allowed_parallelism, 1);
    EXPECT_TRUE(encodeBilevelPng(tone(), kDpi).value() == png);
    EXPECT_TRUE(encodeG4Tiff(tone(), kDpi).value() == tiff);
}

TEST_F(BilevelFiles, BmpIsOneBitWithItsResolutionAndReadsBackEqual) {
    const auto bmp = encodeBilevelBmp(tone(), kDpi);
    ASSERT_TRUE(bmp.ok()) << bmp.error();
    const QImage image = QImage::fromData(asQBytes(bmp.value()), "BMP");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.depth(), 1);
    EXPECT_EQ(image.dotsPerMeterX(), 23622);
    EXPECT_TRUE(samePixels(tone(), inkOf(image)));
}

// The picture of a one-bit TIFF file as libtiff reads it, by scanline or by tile.
BitPicture readTiff(TIFF* reader) {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    TIFFGetField(reader, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(reader, TIFFTAG_IMAGELENGTH, &height);
    auto read = BitPicture::blank(width, height).value();
    if (TIFFIsTiled(reader) == 0) {
        std::vector<std::uint8_t> line(static_cast<std::size_t>(TIFFScanlineSize(reader)));
        for (std::uint32_t y = 0; y < height; ++y) {
            EXPECT_EQ(TIFFReadScanline(reader, line.data(), y), 1);
            std::memcpy(read.row(static_cast<std::int32_t>(y)).data(), line.data(),
                        read.rowBytes());
        }
        return read;
    }
    std::uint32_t tileWidth = 0;
    std::uint32_t tileRows = 0;
    TIFFGetField(reader, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(reader, TIFFTAG_TILELENGTH, &tileRows);
    std::vector<std::uint8_t> tile(static_cast<std::size_t>(TIFFTileSize(reader)));
    const std::uint32_t tileBytes = (tileWidth + 7) / 8;
    for (std::uint32_t top = 0; top < height; top += tileRows) {
        for (std::uint32_t left = 0; left < width; left += tileWidth) {
            EXPECT_GT(TIFFReadTile(reader, tile.data(), left, top, 0, 0), 0);
            for (std::uint32_t y = top; y < std::min(height, top + tileRows); ++y) {
                for (std::uint32_t x = left; x < std::min(width, left + tileWidth); ++x) {
                    const std::uint32_t at = (y - top) * tileBytes * 8 + x - left;
                    read.setBlack(
                        static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                        ((static_cast<unsigned>(tile[at / 8]) >> (7U - at % 8U)) & 1U) != 0);
                }
            }
        }
    }
    return read;
}

using TiffReader = std::unique_ptr<TIFF, void (*)(TIFF*)>;

// bytes written to file and opened there by libtiff for reading (null when it cannot open it).
TiffReader writtenTiff(const QString& file, const EncodedBytes& bytes) {
    halvo::testing::writeFile(file, asQBytes(bytes));
    return {TIFFOpen(file.toLocal8Bit().constData(), "r"), TIFFClose};
}

// A tone over width x height with a lone black pixel at each of the given columns of its
// first row and a white one in the first column of its last row.
BitPicture markedTone(std::int32_t width, std::int32_t height,
                      std::initializer_list<std::int32_t> columns) {
    const auto screen = ToneScreen::make({60, kDpi, 30, 37, SpotShape::Euclidean}).value();
    auto picture = renderTone(screen, width, height).value();
    for (const std::int32_t x : columns) {
        picture.setBlack(x, 0, true);
    }
    picture.setBlack(0, height - 1, false);
    return picture;
}

TEST_F(BilevelFiles, TiffIsGroupFourWithItsResolutionAndReadsBackEqual) {
    const auto tiff = encodeG4Tiff(tone(), kDpi);
    ASSERT_TRUE(tiff.ok()) << tiff.error();
    const TiffReader reader = writtenTiff(path(QStringLiteral("tone.tif")), tiff.value());
    ASSERT_NE(reader, nullptr);
    std::uint16_t compression = 0;
    std::uint16_t photometric = 0;
    std::uint16_t unit = 0;
    float xResolution = 0;
    float yResolution = 0;
    TIFFGetField(reader.get(), TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(reader.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(reader.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
    TIFFGetField(reader.get(), TIFFTAG_XRESOLUTION, &xResolution);
    TIFFGetField(reader.get(), TIFFTAG_YRESOLUTION, &yResolution);
    EXPECT_EQ(compression, COMPRESSION_CCITTFAX4);
    EXPECT_EQ(photometric, PHOTOMETRIC_MINISWHITE);
    EXPECT_EQ(unit, RESUNIT_INCH);
    EXPECT_FLOAT_EQ(xResolution, 600);
    EXPECT_FLOAT_EQ(yResolution, 600);
    EXPECT_GT(TIFFNumberOfStrips(reader.get()), 1U);
    EXPECT_TRUE(samePixels(tone(), readTiff(reader.get())));
}

// Sheets are cut into strips of 256 rows, taller ones for narrow sheets (about 2^20 pixels
// each) and tiles of 2048 x 256 for rows over 65536 pixels; every sheet reads back through
// libtiff pixel for pixel, the seams of the blocks included, whether its height fills its last
// block or leaves one row in it.
TEST_F(BilevelFiles, TiffsCutIntoStripsOrTilesReadBackEqual) {
    struct Case {
        BitPicture picture;
        bool tiled;
        std::uint32_t blocks;
        std::uint32_t blockRows;
    };
    const Case cases[] = {
        {markedTone(70001, 300, {2047, 2048, 65535, 70000}), true, 35 * 2, 256},
        {markedTone(67584, 512, {2047, 2048, 67583}), true, 33 * 2, 256},
        {markedTone(65536, 20, {0, 65535}), false, 1, 20},
        {markedTone(3, 400000, {2}), false, 2, 349525},
        {markedTone(4096, 256, {4095}), false, 1, 256},
        {markedTone(4096, 512, {4095}), false, 2, 256},
        {markedTone(4096, 257, {4095}), false, 2, 256},
        {markedTone(4097, 768, {4096}), false, 3, 256},
        {markedTone(1000, 2097, {999}), false, 3, 1048},
        {markedTone(1000, 2096, {999}), false, 2, 1048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.picture.width()) + " x " +
                     std::to_string(c.picture.height()));
        const auto tiff = encodeG4Tiff(c.picture, kDpi);
        ASSERT_TRUE(tiff.ok()) << tiff.error();
        const TiffReader reader = writtenTiff(path(QStringLiteral("cut.tif")), tiff.value());
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(TIFFIsTiled(reader.get()) != 0, c.tiled);
        EXPECT_EQ(c.tiled ? TIFFNumberOfTiles(reader.get()) : TIFFNumberOfStrips(reader.get()),
                  c.blocks);
        std::uint32_t blockRows = 0;
        TIFFGetField(reader.get(), c.tiled ? TIFFTAG_TILELENGTH : TIFFTAG_ROWSPERSTRIP, &blockRows);
        EXPECT_EQ(blockRows, c.blockRows);
        EXPECT_TRUE(samePixels(c.picture, readTiff(reader.get())));
    }
}

// A flat tone's rows repeat every lattice repeat: the PNG and the TIFF compress one band of
// whole periods once and repeat it, and read back pixel for pixel whether the height ends inside
// a period, on a whole band, or holds less than two bands; a picture whose rows stop repeating
// (one pixel changed) is compressed band by band and reads back equal too.
TEST_F(BilevelFiles, RepeatingRowsAreCompressedOnceAndReadBackEqual) {
    const auto screen = ToneScreen::make({60, kDpi, 45, 37, SpotShape::Euclidean}).value();
    const std::int64_t period = screen.latticeRepeat();
    ASSERT_GT(period, 50) << period;
    ASSERT_LT(period, 300) << period;
    struct Case {
        std::int32_t width;
        std::int64_t height;
        bool breakRepeat;
        std::uint32_t stripRows;
    };
    // Strips usually hold 262 rows at 4001 pixels wide (1048 at 1000, or the whole height);
    // repeating ones the
    // smallest divisor of the period with a quarter of the usual rows (66), or whole periods
    // (396).
    const Case cases[] = {
        {4001, period * 23 + period / 2, false, 66},
        {4001, period * 24, false, 66},
        {1000, period * 13 + 7, false, 396},
        {1000, period * 2 + 7, false, static_cast<std::uint32_t>(period * 2 + 7)},
        {4001, period / 2, false, static_cast<std::uint32_t>(period / 2)},
        {4001, period + 3, false, static_cast<std::uint32_t>(period + 3)},
        {4001, period * 23 + period / 2, true, 262},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) +
                     (c.breakRepeat ? ", one pixel changed" : ""));
        auto picture = renderTone(screen, c.width, static_cast<std::int32_t>(c.height)).value();
        if (c.breakRepeat) {
            picture.setBlack(c.width - 1, static_cast<std::int32_t>(c.height - 2),
                             !picture.black(c.width - 1, static_cast<std::int32_t>(c.height - 2)));
        }
        const auto png = encodeBilevelPng(picture, kDpi, false, period);
        ASSERT_TRUE(png.ok()) << png.error();
        const QImage image = QImage::fromData(asQBytes(png.value()), "PNG");
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(samePixels(picture, inkOf(image)));

        const auto tiff = encodeG4Tiff(picture, kDpi, period);
        ASSERT_TRUE(tiff.ok()) << tiff.error();
        const TiffReader reader = writtenTiff(path(QStringLiteral("repeat.tif")), tiff.value());
        ASSERT_NE(reader, nullptr);
        std::uint32_t stripRows = 0;
        TIFFGetField(reader.get(), TIFFTAG_ROWSPERSTRIP, &stripRows);
        EXPECT_EQ(stripRows, c.stripRows);
        EXPECT_TRUE(samePixels(picture, readTiff(reader.get())));
    }
}

// Bands of every kind (empty, a few bytes, runs, noise, long repeats) deflated apart join into
// one zlib stream that inflates, its checksum included, to all their bytes in order, whichever
// bit of its last byte each band's compressed data ends on.
TEST(DeflatedBands, JoinIntoOneStreamOfAllTheirBytes) {
    constexpr std::int64_t kBands = 64;
    const auto bandBytes = [](std::int64_t band) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(band * band * 53 % 70000));
        auto state = static_cast<std::uint32_t>(band + 1);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            state = state * 1103515245U + 12345U;
            const std::size_t kind = (i / 3000 + static_cast<std::size_t>(band)) % 4;
            bytes[i] = static_cast<std::uint8_t>(kind == 0   ? state >> 24U
                                                 : kind == 1 ? (state >> 29U) * 0x11U
                                                 : kind == 2 ? i % 9
                                                             : 0);
        }
        return bytes;
    };
    std::vector<std::uint8_t> all;
    for (std::int64_t band = 0; band < kBands; ++band) {
        const auto bytes = bandBytes(band);
        all.insert(all.end(), bytes.begin(), bytes.end());
    }
    const std::vector<std::uint8_t> stream = deflateBands(kBands, bandBytes);
    std::vector<std::uint8_t> inflated(all.size() + 1);
    auto size = static_cast<uLongf>(inflated.size());
    ASSERT_EQ(uncompress(inflated.data(), &size, stream.data(), static_cast<uLong>(stream.size())),
              Z_OK);
    inflated.resize(size);
    EXPECT_TRUE(inflated == all);
}

TEST_F(BilevelFiles, PdfPageHasThePhysicalSizeAndRendersBackEqualAtItsResolution) {
    HALVO_REQUIRE_PROGRAM("pdftocairo");
    const auto pdf = encodeBilevelPdf(tone(), kDpi);
    ASSERT_TRUE(pdf.ok()) << pdf.error();
    const std::string text(pdf.value().begin(), pdf.value().begin() + 600);
    EXPECT_NE(text.find("/MediaBox [0 0 119.640000 540.000000]"), std::string::npos) << text;
    EXPECT_NE(text.find("/BitsPerComponent 1"), std::string::npos);
    const QString file = path(QStringLiteral("tone.pdf"));
    halvo::testing::writeFile(file, asQBytes(pdf.value()));
    // pdftoppm smooths the edges of a 1:1 image by a few grey levels; Cairo without
    // antialiasing draws its pixels as they are.
    const QString renderedBase = file + QStringLiteral(".rendered");
    const QImage rendered = halvo::testing::renderedPng(
        QStringLiteral("pdftocairo"),
        {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-antialias"),
         QStringLiteral("none"), QStringLiteral("-r"), QString::number(kDpi), file, renderedBase},
        renderedBase + QStringLiteral(".png"));
    ASSERT_FALSE(rendered.isNull());
    EXPECT_TRUE(samePixels(tone(), inkOf(rendered)));
}

TEST_F(BilevelFiles, EmptyPicturesAndBadResolutionsAreRefused) {
    const BitPicture nothing;
    const auto one = BitPicture::blank(1, 1).value();
    EXPECT_FALSE(encodeBilevelPng(nothing, kDpi).ok());
    EXPECT_FALSE(encodeBilevelBmp(nothing, kDpi).ok());
    EXPECT_FALSE(encodeG4Tiff(nothing, kDpi).ok());
    EXPECT_FALSE(encodeBilevelPdf(nothing, kDpi).ok());
    EXPECT_FALSE(encodeBilevelPng(one, 0).ok());
    EXPECT_FALSE(encodeG4Tiff(one, -5).ok());
    EXPECT_NE(encodeBilevelPdf(one, NAN).error().find("above 0 dpi"), std::string::npos);
    EXPECT_TRUE(encodeG4Tiff(one, kDpi).ok());
}

}  // namespace
}  // namespace halvo::io
