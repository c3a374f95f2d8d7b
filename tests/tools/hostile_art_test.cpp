// Art that lies about itself: a palette without its colours, a file far too small for the
// pixels it claims, a thousand samples a pixel. Each is refused in one line from halvo-render
// before its pixels are read, and art that does not fit in memory is named as such. And
// transparent art, in every format and storage, lies on white paper. The files are made here,
// a few hundred bytes each.

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <tiffio.h>

#include <zlib.h>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <variant>
#include <vector>

#include "halvo/io/art_darkness.h"
#include "halvo/io/image_io.h"
#include "render_process.h"
#include "temp_folder.h"

namespace halvo {
namespace {

using halvo::testing::Finished;
using halvo::testing::runRender;
using halvo::testing::writeFile;

using HostileArtTest = halvo::testing::TempFolderTest;

void putLittleEndian(QByteArray& bytes, std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFFU));
    }
}

// One field of a TIFF directory: a SHORT (3) or LONG (4) value, or the bytes of several.
struct Field {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    QByteArray bytes;
};

Field one(std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
    QByteArray bytes;
    putLittleEndian(bytes, value, type == TIFF_SHORT ? 2 : 4);
    return {tag, type, 1, bytes};
}

Field shorts(std::uint16_t tag, const std::vector<std::uint16_t>& values) {
    QByteArray bytes;
    for (const std::uint16_t v : values) {
        putLittleEndian(bytes, v, 2);
    }
    return {tag, TIFF_SHORT, static_cast<std::uint32_t>(values.size()), bytes};
}

// A little-endian classic TIFF: data from byte 8, then the one directory (fields in tag
// order), then the values that do not fit in their entries.
QByteArray tiffFile(std::vector<Field> fields, const QByteArray& data) {
    std::sort(fields.begin(), fields.end(),
              [](const Field& a, const Field& b) { return a.tag < b.tag; });
    const auto directory = static_cast<std::uint32_t>(8 + data.size() + data.size() % 2);
    QByteArray file("II*\0", 4);
    putLittleEndian(file, directory, 4);
    file += data;
    file.append(QByteArray(data.size() % 2, '\0'));
    QByteArray values;
    const auto valuesAt = static_cast<std::uint32_t>(directory + 2 + 12 * fields.size() + 4);
    putLittleEndian(file, fields.size(), 2);
    for (const Field& f : fields) {
        putLittleEndian(file, f.tag, 2);
        putLittleEndian(file, f.type, 2);
        putLittleEndian(file, f.count, 4);
        if (f.bytes.size() <= 4) {
            file += f.bytes.leftJustified(4, '\0');
        } else {
            putLittleEndian(file, valuesAt + static_cast<std::uint32_t>(values.size()), 4);
            values += f.bytes;
            values.append(QByteArray(f.bytes.size() % 2, '\0'));
        }
    }
    putLittleEndian(file, 0, 4);
    return file + values;
}

// The fields of one strip of samples at byte 8, uncompressed unless said otherwise.
std::vector<Field> stripFields(std::uint32_t width, std::uint32_t height, std::uint16_t bits,
                               std::uint16_t samples, std::uint16_t photometric,
                               std::uint32_t dataBytes,
                               std::uint16_t compression = COMPRESSION_NONE) {
    return {one(TIFFTAG_IMAGEWIDTH, TIFF_LONG, width),
            one(TIFFTAG_IMAGELENGTH, TIFF_LONG, height),
            shorts(TIFFTAG_BITSPERSAMPLE, std::vector<std::uint16_t>(samples, bits)),
            one(TIFFTAG_COMPRESSION, TIFF_SHORT, compression),
            one(TIFFTAG_PHOTOMETRIC, TIFF_SHORT, photometric),
            one(TIFFTAG_STRIPOFFSETS, TIFF_LONG, 8),
            one(TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, samples),
            one(TIFFTAG_ROWSPERSTRIP, TIFF_LONG, height),
            one(TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, dataBytes)};
}

QByteArray pngChunk(const char* type, const QByteArray& data) {
    QByteArray chunk;
    const QByteArray body = QByteArray(type) + data;
    for (const std::uint32_t v :
         {static_cast<std::uint32_t>(data.size()),
          static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.constData()),
                                           static_cast<uInt>(body.size())))}) {
        for (int i = 3; i >= 0; --i) {
            chunk.append(static_cast<char>((v >> (8 * i)) & 0xFFU));
        }
        if (chunk.size() == 4) {
            chunk += body;
        }
    }
    return chunk;
}

// A PNG whose header claims width x height of the depth and colour type over 10 bytes of
// zeros, deflated.
QByteArray pngClaiming(std::uint32_t width, std::uint32_t height, int depth, int colourType) {
    QByteArray header;
    for (const std::uint32_t side : {width, height}) {
        for (int i = 3; i >= 0; --i) {
            header.append(static_cast<char>((side >> (8 * i)) & 0xFFU));
        }
    }
    header += static_cast<char>(depth);
    header += static_cast<char>(colourType);
    header += QByteArray(3, '\0');
    return QByteArray::fromHex("89504e470d0a1a0a") + pngChunk("IHDR", header) +
           pngChunk("IDAT", qCompress(QByteArray(10, '\0')).sliced(4)) + pngChunk("IEND", {});
}

// A G4 file claiming 16384 x 16384 in strips of 256 rows, each 8 bytes of zeros (no G4 row).
QByteArray g4Claiming16384() {
    constexpr std::uint32_t kSide = 16384;
    constexpr std::uint32_t kStrips = kSide / 256;
    std::vector<Field> fields =
        stripFields(kSide, kSide, 1, 1, PHOTOMETRIC_MINISWHITE, 0, COMPRESSION_CCITTFAX4);
    QByteArray offsets;
    QByteArray counts;
    for (std::uint32_t i = 0; i < kStrips; ++i) {
        putLittleEndian(offsets, 8 + 8 * i, 4);
        putLittleEndian(counts, 8, 4);
    }
    for (Field& f : fields) {
        if (f.tag == TIFFTAG_STRIPOFFSETS || f.tag == TIFFTAG_STRIPBYTECOUNTS) {
            f = {f.tag, TIFF_LONG, kStrips, f.tag == TIFFTAG_STRIPOFFSETS ? offsets : counts};
        } else if (f.tag == TIFFTAG_ROWSPERSTRIP) {
            f = one(TIFFTAG_ROWSPERSTRIP, TIFF_LONG, 256);
        }
    }
    return tiffFile(fields, QByteArray(8 * kStrips, '\0'));
}

// halvo-render run with at most `kib` KiB of address space, on one thread (a worker thread
// that cannot get its stack would end the process before any allocation could be refused).
Finished runWithin(int kib, const QStringList& arguments) {
    QProcess process;
    process.start("bash", QStringList{"-c",
                                      QStringLiteral("ulimit -v %1 && HALVO_THREADS=1 exec "
                                                     "\"$0\" \"$@\"")
                                          .arg(kib),
                                      HALVO_RENDER_PATH} +
                              arguments);
    EXPECT_TRUE(process.waitForFinished(60'000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

struct Lie {
    const char* what;
    const char* name;
    QByteArray bytes;
    const char* reason;
};

std::vector<Lie> lies() {
    const QByteArray indices = QByteArray::fromHex("0001020303020100");
    std::vector<Field> shortMap = stripFields(4, 2, 8, 1, PHOTOMETRIC_PALETTE, 8);
    shortMap.push_back(shorts(TIFFTAG_COLORMAP, std::vector<std::uint16_t>(3 * 16, 30000)));
    const char* tooFew = "too few for the 16384 x 16384 pixels it claims";
    return {
        {"a palette picture without its colour map", "no-map.tif",
         tiffFile(stripFields(4, 2, 8, 1, PHOTOMETRIC_PALETTE, 8), indices),
         "it is a palette picture whose colour map is missing or not of 256 colours"},
        {"a colour map of 16 colours for 8-bit indices", "short-map.tif",
         tiffFile(shortMap, indices),
         "it is a palette picture whose colour map is missing or not of 256 colours"},
        {"16384 x 16384 grey of 16 bits in 218 bytes, its strip 96 bytes", "claims.tif",
         tiffFile(stripFields(16384, 16384, 16, 1, PHOTOMETRIC_MINISBLACK, 96), QByteArray(96, 0)),
         tooFew},
        {"the same, its strip claiming all 512 MiB", "claims-strip.tif",
         tiffFile(stripFields(16384, 16384, 16, 1, PHOTOMETRIC_MINISBLACK, 1U << 29U),
                  QByteArray(96, 0)),
         tooFew},
        {"16384 x 16384 RGB of 16 bits deflated into 96 bytes", "claims-zip.tif",
         tiffFile(stripFields(16384, 16384, 16, 3, PHOTOMETRIC_RGB, 96, COMPRESSION_ADOBE_DEFLATE),
                  QByteArray(96, 0)),
         tooFew},
        {"1000 samples a pixel in 2 KB", "samples.tif",
         tiffFile(stripFields(16384, 16384, 16, 1000, PHOTOMETRIC_MINISBLACK, 64),
                  QByteArray(64, 0)),
         "it has 1000 samples a pixel, more than the 16 Halvo reads"},
        {"a PNG of 68 bytes claiming 16384 x 16384 RGB of 16 bits", "claims.png",
         pngClaiming(16384, 16384, 16, PNG_COLOR_TYPE_RGB), tooFew},
        {"RGB with a fourth sample its ExtraSamples do not describe, which libtiff makes one",
         "extra.tif", tiffFile(stripFields(2, 1, 8, 4, PHOTOMETRIC_RGB, 8), QByteArray(8, 0)),
         "libtiff: TIFFReadDirectory: Sum of Photometric type-related color channels"},
        {"16384 x 16384 in G4, whose codec bounds nothing, in 64 strips of 8 zero bytes",
         "claims-g4.tif", g4Claiming16384(), "libtiff"},
    };
}

// Refused in-process and by halvo-render, in one line that gives the reason, before any
// memory for the claimed pixels is touched: no run takes 300 MB, and under a limit of 800 MB
// of address space, which the claims would pass, the refusal is still the file's.
TEST_F(HostileArtTest, ArtThatLiesAboutItselfIsRefusedInOneLineBeforeItsPixelsAreRead) {
    for (const Lie& lie : lies()) {
        SCOPED_TRACE(lie.what);
        const QString file = path(QString::fromLatin1(lie.name));
        writeFile(file, lie.bytes);
        const auto art = io::loadArtDarkness(file);
        ASSERT_TRUE(std::holds_alternative<io::LoadError>(art));
        const io::LoadError& error = std::get<io::LoadError>(art);
        EXPECT_EQ(error.kind, io::LoadError::Kind::NotAPicture);
        EXPECT_TRUE(error.message.contains(QLatin1String(lie.reason)))
            << error.message.toStdString();

        const Finished run = runRender({"halftone", "--art", file, "--frame2", path("o.png")});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, QStringLiteral("halvo-render: --art: %1\n").arg(error.message));
        EXPECT_FALSE(QFile::exists(path("o.png")));
#ifndef __SANITIZE_ADDRESS__  // the sanitizer's shadow memory takes more address space
        const Finished limited =
            runWithin(800'000, {"halftone", "--art", file, "--frame2", path("o.png")});
        EXPECT_EQ(limited.exitCode, 2);
        EXPECT_EQ(limited.err, run.err);
#endif
    }
    rusage children{};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
    EXPECT_LT(children.ru_maxrss, 300 * 1024) << "KiB at most in one run";
}

// A TIFF that is what it claims, 16384 x 16384 of white in a few kilobytes of G4, needs
// 512 MiB of darkness: under a limit of 400 MB of address space the refusal names the art,
// not the sheet.
TEST_F(HostileArtTest, ArtTooLargeForTheMemoryAvailableIsNamed) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer's shadow memory takes more address space than the limit";
#endif
    const QString file = path("white.tif");
    TIFF* tiff = TIFFOpen(file.toLocal8Bit().constData(), "w");
    ASSERT_NE(tiff, nullptr);
    constexpr std::uint32_t kSide = 16384;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kSide);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kSide);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 256);
    std::vector<std::uint8_t> row(kSide / 8, 0);
    for (std::uint32_t y = 0; y < kSide; ++y) {
        ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), y, 0), 1);
    }
    TIFFClose(tiff);
    ASSERT_LT(QFileInfo(file).size(), 100'000);

    const Finished limited =
        runWithin(400'000, {"halftone", "--art", file, "--frame2", path("o.png")});
    EXPECT_EQ(limited.exitCode, 2);
    EXPECT_EQ(limited.err,
              QStringLiteral("halvo-render: --art: \"%1\" does not fit in the memory available.\n")
                  .arg(file));
    EXPECT_FALSE(QFile::exists(path("o.png")));
}

// ---- Transparent art

// Six pixels: white and black at alpha 0, at half alpha, and opaque; on white paper they are
// 0, 0, 0, half, 100 % and 0 %.
struct Rgba {
    std::uint16_t r, g, b, a;  // at 16 bits
};
constexpr std::uint16_t kHalf = 0x8080;
const std::vector<Rgba> kTransparentPixels{
    {65535, 65535, 65535, 0}, {0, 0, 0, 0},     {65535, 65535, 65535, kHalf},
    {0, 0, 0, kHalf},         {0, 0, 0, 65535}, {65535, 65535, 65535, 65535}};
const std::vector<std::uint16_t> kOnWhite{0, 0, 0, kHalf, 65535, 0};
constexpr std::uint32_t kTransparentWidth = 3;
constexpr std::uint32_t kTransparentHeight = 2;

// The pixels' samples in order (R, G, B, A, or grey and A), a byte each or two, colours
// premultiplied when asked.
QByteArray samplesOf(int bytes, bool grey, bool premultiplied) {
    QByteArray out;
    for (const Rgba& p : kTransparentPixels) {
        std::vector<std::uint32_t> values = grey ? std::vector<std::uint32_t>{p.r, p.a}
                                                 : std::vector<std::uint32_t>{p.r, p.g, p.b, p.a};
        for (std::size_t i = 0; i + 1 < values.size() && premultiplied; ++i) {
            values[i] = (values[i] * p.a + 32767) / 65535;
        }
        for (const std::uint32_t v : values) {
            putLittleEndian(out, bytes == 1 ? v >> 8U : v, bytes);
        }
    }
    return out;
}

enum class Storage { Strips, Planes, Tiles };

// RGBA (or grey and alpha) TIFF of the six pixels, stored as asked.
QByteArray transparentTiff(int bits, bool grey, Storage storage, bool premultiplied) {
    const int bytes = bits / 8;
    const auto samples = static_cast<std::uint16_t>(grey ? 2 : 4);
    const QByteArray contiguous = samplesOf(bytes, grey, premultiplied);
    std::vector<Field> fields{
        one(TIFFTAG_IMAGEWIDTH, TIFF_LONG, kTransparentWidth),
        one(TIFFTAG_IMAGELENGTH, TIFF_LONG, kTransparentHeight),
        shorts(TIFFTAG_BITSPERSAMPLE,
               std::vector<std::uint16_t>(samples, static_cast<std::uint16_t>(bits))),
        one(TIFFTAG_COMPRESSION, TIFF_SHORT, COMPRESSION_NONE),
        one(TIFFTAG_PHOTOMETRIC, TIFF_SHORT, grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB),
        one(TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, samples),
        one(TIFFTAG_EXTRASAMPLES, TIFF_SHORT,
            premultiplied ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA),
        one(TIFFTAG_PLANARCONFIG, TIFF_SHORT,
            storage == Storage::Planes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG)};
    const qsizetype pixelBytes = bytes * samples;
    if (storage == Storage::Strips) {
        fields.push_back(one(TIFFTAG_STRIPOFFSETS, TIFF_LONG, 8));
        fields.push_back(one(TIFFTAG_ROWSPERSTRIP, TIFF_LONG, kTransparentHeight));
        fields.push_back(
            one(TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, static_cast<std::uint32_t>(contiguous.size())));
        return tiffFile(fields, contiguous);
    }
    if (storage == Storage::Planes) {
        QByteArray planes;
        QByteArray offsets;
        QByteArray counts;
        const qsizetype pixels = contiguous.size() / pixelBytes;
        for (int s = 0; s < samples; ++s) {
            putLittleEndian(offsets, 8 + static_cast<std::uint64_t>(planes.size()), 4);
            for (qsizetype i = 0; i < pixels; ++i) {
                planes += contiguous.mid(i * pixelBytes + s * bytes, bytes);
            }
            putLittleEndian(counts, static_cast<std::uint64_t>(pixels * bytes), 4);
        }
        fields.push_back({TIFFTAG_STRIPOFFSETS, TIFF_LONG, samples, offsets});
        fields.push_back(one(TIFFTAG_ROWSPERSTRIP, TIFF_LONG, kTransparentHeight));
        fields.push_back({TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, samples, counts});
        return tiffFile(fields, planes);
    }
    constexpr qsizetype kTile = 16;
    QByteArray tile(kTile * kTile * pixelBytes, '\0');
    const qsizetype rowBytes = kTransparentWidth * pixelBytes;
    for (qsizetype y = 0; y < kTransparentHeight; ++y) {
        tile.replace(y * kTile * pixelBytes, rowBytes, contiguous.mid(y * rowBytes, rowBytes));
    }
    fields.push_back(one(TIFFTAG_TILEWIDTH, TIFF_SHORT, kTile));
    fields.push_back(one(TIFFTAG_TILELENGTH, TIFF_SHORT, kTile));
    fields.push_back(one(TIFFTAG_TILEOFFSETS, TIFF_LONG, 8));
    fields.push_back(
        one(TIFFTAG_TILEBYTECOUNTS, TIFF_LONG, static_cast<std::uint32_t>(tile.size())));
    return tiffFile(fields, tile);
}

// The six pixels as a Qt image of the format, saved as PNG (RGBA at 8 or 16 bits, or a
// palette whose transparency is a tRNS chunk).
QByteArray transparentPng(QImage::Format format) {
    QImage image(kTransparentWidth, kTransparentHeight, QImage::Format_RGBA64);
    for (std::size_t i = 0; i < kTransparentPixels.size(); ++i) {
        const Rgba& p = kTransparentPixels[i];
        image.setPixelColor(static_cast<int>(i % kTransparentWidth),
                            static_cast<int>(i / kTransparentWidth),
                            QColor::fromRgba64(p.r, p.g, p.b, p.a));
    }
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.convertToFormat(format).save(&buffer, "PNG"));
    return file;
}

// The six pixels as a palette of six colours, which Qt writes with a tRNS chunk.
QByteArray transparentPalettePng() {
    QImage image(kTransparentWidth, kTransparentHeight, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (const Rgba& p : kTransparentPixels) {
        colours.push_back(qRgba(p.r >> 8U, p.g >> 8U, p.b >> 8U, p.a >> 8U));
    }
    image.setColorTable(colours);
    for (std::size_t i = 0; i < kTransparentPixels.size(); ++i) {
        image.setPixel(static_cast<int>(i % kTransparentWidth),
                       static_cast<int>(i / kTransparentWidth), static_cast<uint>(i));
    }
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return file;
}

// Grey and alpha written by libpng (Qt writes no such PNG), at 8 bits.
QByteArray greyAlphaPng() {
    QByteArray file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &file,
        [](png_structp p, png_bytep data, png_size_t size) {
            static_cast<QByteArray*>(png_get_io_ptr(p))
                ->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
        },
        nullptr);
    png_set_IHDR(png, info, kTransparentWidth, kTransparentHeight, 8, PNG_COLOR_TYPE_GRAY_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    QByteArray samples = samplesOf(1, true, false);
    for (std::uint32_t y = 0; y < kTransparentHeight; ++y) {
        png_write_row(png, reinterpret_cast<png_const_bytep>(samples.constData()) +
                               y * kTransparentWidth * 2);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

TEST_F(HostileArtTest, TransparentArtLiesOnWhitePaperInEveryFormatAndStorage) {
    const struct {
        const char* what;
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"PNG, RGBA 8", "rgba8.png", transparentPng(QImage::Format_ARGB32)},
        {"PNG, RGBA 16", "rgba16.png", transparentPng(QImage::Format_RGBA64)},
        {"PNG, palette with tRNS", "palette.png", transparentPalettePng()},
        {"PNG, grey and alpha 8", "grey-alpha.png", greyAlphaPng()},
        {"TIFF, RGBA 8 in strips", "strips.tif", transparentTiff(8, false, Storage::Strips, false)},
        {"TIFF, RGBA 8 in tiles", "tiles.tif", transparentTiff(8, false, Storage::Tiles, false)},
        {"TIFF, RGBA 8 in planes", "planes.tif", transparentTiff(8, false, Storage::Planes, false)},
        {"TIFF, RGBA 16 in strips", "strips16.tif",
         transparentTiff(16, false, Storage::Strips, false)},
        {"TIFF, RGBA 16 in tiles", "tiles16.tif",
         transparentTiff(16, false, Storage::Tiles, false)},
        {"TIFF, grey and alpha 16 in strips", "grey16.tif",
         transparentTiff(16, true, Storage::Strips, false)},
        {"TIFF, premultiplied RGBA 8 in strips", "premultiplied.tif",
         transparentTiff(8, false, Storage::Strips, true)},
        {"TIFF, premultiplied RGBA 8 in tiles", "premultiplied-tiles.tif",
         transparentTiff(8, false, Storage::Tiles, true)},
        {"TIFF, premultiplied RGBA 16 in strips", "premultiplied16.tif",
         transparentTiff(16, false, Storage::Strips, true)},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        const QString file = path(QString::fromLatin1(f.name));
        writeFile(file, f.bytes);
        auto art = io::loadArtDarkness(file);
        ASSERT_TRUE(std::holds_alternative<ArtDarkness>(art))
            << std::get<io::LoadError>(art).message.toStdString();
        const ArtDarkness& a = std::get<ArtDarkness>(art);
        ASSERT_EQ(a.width, static_cast<std::int32_t>(kTransparentWidth));
        ASSERT_EQ(a.height, static_cast<std::int32_t>(kTransparentHeight));
        EXPECT_EQ(a.darkness, kOnWhite);
    }
}

// Every libtiff message, written files' too, becomes part of Halvo's one line: a sheet whose
// row libtiff cannot code says so once, in Halvo's words with libtiff's reason.
TEST_F(HostileArtTest, LibtiffNeverPrintsALineOfItsOwn) {
    const Finished run = runRender(
        {"--sheet", "1200000000x1px", "--value", "0", "tone", "--frame2", path("wide.tif")});
    const QStringList lines = run.err.split('\n', Qt::SkipEmptyParts);
    EXPECT_LE(lines.size(), 1) << run.err.toStdString();
    for (const QString& line : lines) {
        EXPECT_TRUE(line.startsWith(QLatin1String("halvo-render: "))) << line.toStdString();
    }
}

}  // namespace
}  // namespace halvo
