// Picture files that Qt's readers accept without a word although their pixels are not all
// there or do not fit their own headers: each must be refused with a reason naming the fault,
// or load one and the same, fully defined picture every time. The files are made here, a few
// hundred bytes each.

#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "halvo/io/art_darkness.h"
#include "halvo/io/image_io.h"
#include "picture_comparison.h"
#include "render_process.h"
#include "temp_folder.h"

namespace halvo::io {
namespace {

using halvo::testing::samePicture;
using halvo::testing::writeFile;

void putLittleEndian(QByteArray& bytes, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFFU));
    }
}

// The parts of a BMP file with a 40-byte info header. The header records the data's true size
// and, unless dataOffset says otherwise, that the data starts right after the palette.
struct BmpParts {
    std::int32_t width;
    std::int32_t height;  // negative for rows stored top-down
    std::uint16_t bitsPerPixel;
    std::uint32_t compression;  // 0 none, 1 run-length 8-bit
    QList<QRgb> palette;
    QByteArray data;
    std::optional<std::uint32_t> dataOffset;
};

QByteArray bmpFile(const BmpParts& p) {
    const auto dataStart = static_cast<std::uint32_t>(54 + 4 * p.palette.size());
    const std::uint32_t offset = p.dataOffset.value_or(dataStart);
    QByteArray bytes("BM");
    putLittleEndian(bytes, dataStart + static_cast<std::uint32_t>(p.data.size()), 4);
    putLittleEndian(bytes, 0, 4);
    putLittleEndian(bytes, offset, 4);
    putLittleEndian(bytes, 40, 4);
    putLittleEndian(bytes, static_cast<std::uint32_t>(p.width), 4);
    putLittleEndian(bytes, static_cast<std::uint32_t>(p.height), 4);
    putLittleEndian(bytes, 1, 2);
    putLittleEndian(bytes, p.bitsPerPixel, 2);
    putLittleEndian(bytes, p.compression, 4);
    putLittleEndian(bytes, static_cast<std::uint32_t>(p.data.size()), 4);
    putLittleEndian(bytes, 2835, 4);
    putLittleEndian(bytes, 2835, 4);
    putLittleEndian(bytes, static_cast<std::uint32_t>(p.palette.size()), 4);
    putLittleEndian(bytes, 0, 4);
    for (const QRgb c : p.palette) {
        putLittleEndian(bytes, c & 0xFFFFFFU, 4);
    }
    return bytes + p.data;
}

void putBigEndian(QByteArray& bytes, std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFFU));
    }
}

// ---- PNG files: chunks with their CRCs, image data compressed by zlib.

QByteArray pngChunk(const char* type, const QByteArray& data) {
    QByteArray chunk;
    putBigEndian(chunk, static_cast<std::uint32_t>(data.size()), 4);
    const QByteArray body = QByteArray(type) + data;
    chunk += body;
    putBigEndian(
        chunk,
        static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.constData()),
                                         static_cast<uInt>(body.size()))),
        4);
    return chunk;
}

// A PNG of one filter-less row per entry of rows; a palette (RGB triples) for colour type 3.
QByteArray pngFile(std::uint32_t width, std::uint32_t height, int depth, int colourType,
                   const QList<QByteArray>& rows, const QByteArray& palette = {}) {
    QByteArray header;
    putBigEndian(header, width, 4);
    putBigEndian(header, height, 4);
    header += static_cast<char>(depth);
    header += static_cast<char>(colourType);
    header += QByteArray(3, '\0');
    QByteArray raw;
    for (const QByteArray& row : rows) {
        raw += '\0' + row;
    }
    QByteArray file = QByteArray::fromHex("89504e470d0a1a0a") + pngChunk("IHDR", header);
    if (!palette.isEmpty()) {
        file += pngChunk("PLTE", palette);
    }
    return file + pngChunk("IDAT", qCompress(raw).sliced(4)) + pngChunk("IEND", {});
}

// A greyscale PNG with one byte of its compressed data inverted.
QByteArray damagedPngData() {
    QList<QByteArray> rows;
    for (int y = 0; y < 16; ++y) {
        QByteArray row;
        for (int x = 0; x < 16; ++x) {
            row += static_cast<char>(x * 16 + y);
        }
        rows << row;
    }
    QByteArray file = pngFile(16, 16, 8, 0, rows);
    const qsizetype data = file.indexOf("IDAT") + 4;
    file[data + 10] = static_cast<char>(~file[data + 10]);
    return file;
}

// ---- GIF files: two colours, LZW codes of 3 bits that never grow (a clear code before each
// pixel), so that the image data can be cut at any pixel.

QByteArray gifImageData(const QList<int>& pixels, bool endCode) {
    constexpr std::uint32_t kClear = 4;
    constexpr std::uint32_t kEnd = 5;
    std::uint64_t bits = 0;
    int count = 0;
    QByteArray packed;
    const auto put = [&](std::uint32_t code) {
        bits |= std::uint64_t{code} << count;
        count += 3;
        while (count >= 8) {
            packed += static_cast<char>(bits & 0xFFU);
            bits >>= 8U;
            count -= 8;
        }
    };
    for (const int p : pixels) {
        put(kClear);
        put(static_cast<std::uint32_t>(p));
    }
    if (endCode) {
        put(kEnd);
    }
    if (count > 0) {
        packed += static_cast<char>(bits & 0xFFU);
    }
    QByteArray blocks(1, '\2');  // the LZW minimum code size
    for (qsizetype at = 0; at < packed.size(); at += 255) {
        const QByteArray block = packed.mid(at, 255);
        blocks += static_cast<char>(block.size()) + block;
    }
    return blocks + '\0';
}

QByteArray gifFile(int width, int height, const QByteArray& imageData) {
    QByteArray file("GIF89a");
    putLittleEndian(file, static_cast<std::uint32_t>(width), 2);
    putLittleEndian(file, static_cast<std::uint32_t>(height), 2);
    file += QByteArray::fromHex(
        "800000"
        "ffffff"
        "000000");  // a table of 2 colours
    file += ',';
    putLittleEndian(file, 0, 4);
    putLittleEndian(file, static_cast<std::uint32_t>(width), 2);
    putLittleEndian(file, static_cast<std::uint32_t>(height), 2);
    file += '\0';
    return file + imageData + ';';
}

// A checkerboard's pixels, row by row.
QList<int> checkerboard(int width, int height) {
    QList<int> pixels;
    for (int i = 0; i < width * height; ++i) {
        pixels << ((i % width + i / width) % 2);
    }
    return pixels;
}

// ---- JPEG files, written by Qt's own writer: a smooth gradient, which takes few bits a
// block, so that zeros in its data (which decode as blocks of many bits) run the decoder out of
// data. Zeros that happen to decode as a whole picture are no fault any decoder can see.

QByteArray jpegOfGradient() {
    QImage photo(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            photo.setPixel(x, y, qRgb(x * 4, y * 4, 128));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPEG");
    return bytes;
}

// The JPEG with the middle of its data replaced: cut out (the end-of-image mark kept) or
// overwritten with zeros.
QByteArray jpegCutInTheMiddle() {
    const QByteArray whole = jpegOfGradient();
    return whole.first(whole.size() * 8 / 10) + QByteArray::fromHex("ffd9");
}

// The middle third of the entropy-coded data, after the scan header, set to zeros.
QByteArray jpegZeroedInTheMiddle() {
    QByteArray bytes = jpegOfGradient();
    const qsizetype data = bytes.indexOf(QByteArray::fromHex("ffda")) + 14;
    const qsizetype length = bytes.size() - 2 - data;
    for (qsizetype i = data + length / 3; i < data + length * 2 / 3; ++i) {
        bytes[i] = '\0';
    }
    return bytes;
}

// The JPEG's frame header made to claim 16384 x 16384 pixels, with a few hundred bytes of data.
QByteArray jpegClaimingTheLimit() {
    QByteArray bytes = jpegOfGradient();
    const qsizetype frame = bytes.indexOf(QByteArray::fromHex("ffc0"));
    for (const qsizetype at : {frame + 5, frame + 7}) {
        bytes[at] = '\x40';
        bytes[at + 1] = '\0';
    }
    return bytes;
}

// Leaves freed heap blocks of `size` bytes holding `value`, so that a picture buffer of that
// size taken next from the allocator starts out with it instead of the zeros of fresh pages.
void dirtyTheHeap(std::size_t size, char value) {
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < 16; ++i) {
        blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
        std::memset(blocks.back().get(), value, size);
    }
}

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kPaletteWhite = qRgb(255, 255, 255);

// The engine's colour for c, as loading gives it.
Colour loadedColour(QRgb c) {
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(c);
    return fromQImage(one).pixel(0, 0);
}

using DamagedFilesTest = halvo::testing::TempFolderTest;

// A 64 x 16 picture whose data paints the bottom row red, ends that line, jumps 5 right and 3
// up, paints 4 pixels red and ends: every other pixel is left to the reader. They must come out
// in one fixed colour, the palette's first, never in what the memory under them last held.
TEST_F(DamagedFilesTest, PixelsARunLengthBmpSkipsTakeThePalettesFirstColourOrTheFileIsRefused) {
    const QByteArray data = QByteArray::fromHex("4001 0000 00020503 0401 0001");
    const QString file = path(QStringLiteral("skips.bmp"));
    writeFile(file, bmpFile({64, 16, 8, 1, {kPaletteWhite, kRed}, data, std::nullopt}));
    Picture expected(64, 16, loadedColour(kPaletteWhite));
    for (std::int32_t x = 0; x < 64; ++x) {
        expected.setPixel(x, 15, loadedColour(kRed));
    }
    for (std::int32_t x = 5; x < 9; ++x) {
        expected.setPixel(x, 11, loadedColour(kRed));
    }
    for (const char leftOver : {'\x01', '\x7f'}) {
        SCOPED_TRACE(static_cast<int>(leftOver));
        dirtyTheHeap(64 * 16, leftOver);
        const auto loaded = loadPicture(file);
        if (const auto* error = std::get_if<LoadError>(&loaded)) {
            EXPECT_EQ(error->kind, LoadError::Kind::NotAPicture);
            continue;
        }
        EXPECT_TRUE(samePicture(expected, std::get<Picture>(loaded)));
    }
}

// One damaged file: the fault, the file's name and bytes, and what the refusal must say.
struct DamagedFile {
    const char* fault;
    const char* name;
    QByteArray bytes;
    const char* reason;
};

std::vector<DamagedFile> damagedFiles() {
    const QList<QRgb> twoColours{kPaletteWhite, kRed};
    const QList<QRgb> fourColours{kPaletteWhite, kRed, qRgb(0, 0, 255), qRgb(0, 0, 0)};
    const QByteArray twoColourPalette = QByteArray::fromHex("ffffff000000");
    std::vector<DamagedFile> files = {
        {"run-length data that stops before its end-of-bitmap mark", "stops.bmp",
         bmpFile({8, 8, 8, 1, twoColours, QByteArray::fromHex("0801"), std::nullopt}),
         "its run-length data stops short of its end"},
        {"run-length rows stored top-down, which the format does not allow", "topdown.bmp",
         bmpFile(
             {8, -2, 8, 1, twoColours, QByteArray::fromHex("0801 0000 0801 0001"), std::nullopt}),
         "cannot be stored top-down"},
        {"a data offset inside the info header, with one of three rows after it", "offset.bmp",
         bmpFile({1, 3, 24, 0, {}, QByteArray::fromHex("00000000"), 26}),
         "its pixel data would start inside its headers"},
        {"a data offset inside the palette, with one of two rows after it", "inpalette.bmp",
         bmpFile({3, 2, 8, 0, fourColours, QByteArray::fromHex("00010200"), 66}),
         "its pixel data would start inside its headers"},
        {"run-length data whose run goes past the end of its row", "pastrow.bmp",
         bmpFile(
             {4, 2, 8, 1, twoColours, QByteArray::fromHex("0801 0000 0401 0001"), std::nullopt}),
         "a run-length run of 8 pixels goes past the end of row 1"},
        {"run-length data whose jump goes past the picture", "jump.bmp",
         bmpFile({4, 2, 8, 1, twoColours, QByteArray::fromHex("0401 00020009 0001"), std::nullopt}),
         "its run-length data jumps past the picture"},
        {"run-length data with more end-of-line codes than rows", "lines.bmp",
         bmpFile({4, 2, 8, 1, twoColours, QByteArray::fromHex("0401 0000 0401 0000 0000 0001"),
                  std::nullopt}),
         "more end-of-line codes than rows"},
        {"an uncompressed BMP whose palette index lies beyond its palette", "index.bmp",
         bmpFile({4, 1, 8, 0, twoColours, QByteArray::fromHex("00010701"), std::nullopt}),
         "pixel (2, 0) uses colour 7 of a palette of 2"},
        {"a run-length BMP whose palette index lies beyond its palette", "rleindex.bmp",
         bmpFile({4, 1, 8, 1, twoColours, QByteArray::fromHex("0405 0000 0001"), std::nullopt}),
         "uses colour 5 of a palette of 2"},
        {"a BMP of a bit depth BMP files do not have", "depth.bmp",
         bmpFile({2, 2, 7, 0, {}, QByteArray(8, '\0'), std::nullopt}),
         "its bit depth of 7 bits per pixel is not one BMP files have"},
        // The three masks follow the 40-byte header where a palette would.
        {"a BMP whose red bit field is not one run of bits", "fields.bmp",
         bmpFile(
             {1, 1, 32, 3, {0xF0F000U, 0x000F00U, 0x0000FFU}, QByteArray(4, '\0'), std::nullopt}),
         "its red bit field (mask 0x00f0f000) is not one run of bits"},
        {"an uncompressed BMP cut short in its last row", "short.bmp",
         bmpFile({3, 2, 24, 0, {}, QByteArray(20, '\0'), std::nullopt}), "the file is cut short"},
        {"a GIF cut in half", "half.gif",
         gifFile(8, 8, gifImageData(checkerboard(8, 8), true)).first(40), "the file is cut short"},
        {"a GIF whose image data ends after half its pixels", "short.gif",
         gifFile(8, 8, gifImageData(checkerboard(8, 8).first(32), true)),
         "its image data ends before the image is complete"},
        {"a PNG whose palette index lies beyond its palette", "index.png",
         pngFile(4, 1, 8, 3, {QByteArray::fromHex("00010501")}, twoColourPalette),
         "pixel (2, 0) uses colour 5 of a palette of 2"},
        {"a 2-bit PNG whose palette index lies beyond its palette", "index2.png",
         pngFile(4, 1, 2, 3, {QByteArray::fromHex("1b")}, twoColourPalette),
         "pixel (2, 0) uses colour 2 of a palette of 2"},
        {"a PNG cut short in its image data", "cut.png",
         pngFile(16, 16, 8, 0, QList<QByteArray>(16, QByteArray(16, 'x'))).chopped(14),
         "the file is cut short inside its IDAT chunk"},
        {"a PNG whose compressed image data is damaged", "damaged.png", damagedPngData(),
         "libpng: IDAT"},
        {"a PNG of 68 bytes that claims 16384 x 16384 pixels of 16-bit grey", "claims.png",
         pngFile(16384, 16384, 16, 0, {QByteArray(9, '\0')}),
         "the file holds 68 bytes, too few for the 16384 x 16384 pixels it claims (at least "
         "520223)"},
        {"a PNG of a bit depth its colour type cannot have", "depth.png",
         pngFile(4, 1, 16, 3, {QByteArray(8, '\0')}, twoColourPalette),
         "its bit depth of 16 is not one PNG allows for colour type 3"},
        {"a binary PGM sample above its maximum", "over.pgm",
         QByteArray("P5\n2 2\n100\n\x10\xc8\x20\x30"),
         "a sample value of 200 is above its maximum of 100"},
        {"a text PPM sample above its maximum", "over.ppm", QByteArray("P3\n1 1\n15\n3 16 2\n"),
         "a sample value of 16 is above its maximum of 15"},
        {"a binary PPM cut short", "cut.ppm", QByteArray("P6\n4 4\n255\n") + QByteArray(20, '\0'),
         "the file is cut short: its pixels need 48 bytes but it holds 20"},
        {"an XBM file shorter than its size, a kind Halvo does not read", "short.xbm",
         QByteArray(
             "#define a_width 16\n#define a_height 8\nstatic char a_bits[] = {\n0x00, 0x80, "),
         "Halvo does not read XBM files"},
        {"an XPM pixel not in its colour table, a kind Halvo does not read", "bad.xpm",
         QByteArray(
             "/* XPM */\nstatic const char *a[] = {\n\"2 1 1 1\",\n\"  c #ffffff\",\n\" X\"\n};\n"),
         "Halvo does not read XPM files"},
    };
    if (QImageReader::supportedImageFormats().contains("jpeg")) {
        files.push_back({"a JPEG cut in the middle that still ends with its end-of-image mark",
                         "cut.jpg", jpegCutInTheMiddle(), "libjpeg: Corrupt JPEG data"});
        files.push_back({"a JPEG zeroed in the middle", "zeroed.jpg", jpegZeroedInTheMiddle(),
                         "libjpeg: Corrupt JPEG data"});
        files.push_back({"a JPEG of a few hundred bytes that claims 16384 x 16384 pixels",
                         "claims.jpg", jpegClaimingTheLimit(),
                         "too few for the 16384 x 16384 pixels it claims"});
    }
    return files;
}

// Each refused with the reason that names its fault, in one line from Halvo: in-process, and
// through halvo-render, where Frame1 keeps what it held (the output is not written) and none
// of what Qt, libpng or libjpeg say on their own reaches stderr.
TEST_F(DamagedFilesTest, EveryDamagedFileIsRefusedWithItsFaultAndFrame1Unchanged) {
    for (const DamagedFile& f : damagedFiles()) {
        SCOPED_TRACE(f.fault);
        const QString file = path(QString::fromLatin1(f.name));
        writeFile(file, f.bytes);
        const auto loaded = loadPicture(file);
        ASSERT_TRUE(std::holds_alternative<LoadError>(loaded));
        const LoadError& error = std::get<LoadError>(loaded);
        EXPECT_EQ(error.kind, LoadError::Kind::NotAPicture);
        EXPECT_TRUE(error.message.contains(QLatin1String(f.reason))) << error.message.toStdString();
        EXPECT_TRUE(error.message.contains(file));

        const QString frame1 = path(QStringLiteral("frame1.png"));
        const halvo::testing::Finished run =
            halvo::testing::runRender({QStringLiteral("--load"), file, QStringLiteral("--frame1"),
                                       frame1, QStringLiteral("f1-to-f2")});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, QStringLiteral("halvo-render: --load: %1\n").arg(error.message));
        EXPECT_FALSE(QFile::exists(frame1));
    }
}

// Art is loaded its own way (PNG decoded once, by the pass that checks it) but refuses each
// damaged file with the very message a picture load gives.
TEST_F(DamagedFilesTest, EveryDamagedFileIsRefusedAsArtWithTheSameMessage) {
    for (const DamagedFile& f : damagedFiles()) {
        SCOPED_TRACE(f.fault);
        const QString file = path(QString::fromLatin1(f.name));
        writeFile(file, f.bytes);
        const auto picture = loadPicture(file);
        const auto art = loadArtDarkness(file);
        ASSERT_TRUE(std::holds_alternative<LoadError>(picture));
        ASSERT_TRUE(std::holds_alternative<LoadError>(art));
        EXPECT_EQ(std::get<LoadError>(art).kind, std::get<LoadError>(picture).kind);
        EXPECT_EQ(std::get<LoadError>(art).message, std::get<LoadError>(picture).message);
    }
}

// Qt's JPEG reader fills what is missing with grey and only prints a warning.
TEST_F(DamagedFilesTest, AJpegCutShortIsRefused) {
    if (!QImageWriter::supportedImageFormats().contains("jpeg")) {
        GTEST_SKIP() << "this Qt has no JPEG plugin";
    }
    QImage photo(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            photo.setPixel(x, y, ((x / 4 + y / 4) % 2 == 0) ? 0xFF000000U : 0xFFFFFFFFU);
        }
    }
    const QString whole = path(QStringLiteral("whole.jpg"));
    ASSERT_TRUE(photo.save(whole, "JPEG"));
    ASSERT_TRUE(std::holds_alternative<Picture>(loadPicture(whole)));
    const QByteArray bytes = halvo::testing::readFile(whole);
    const QString cut = path(QStringLiteral("cut.jpg"));
    writeFile(cut, bytes.first(bytes.size() * 6 / 10));
    const auto loaded = loadPicture(cut);
    ASSERT_TRUE(std::holds_alternative<LoadError>(loaded));
    EXPECT_EQ(std::get<LoadError>(loaded).kind, LoadError::Kind::NotAPicture);
}

}  // namespace
}  // namespace halvo::io
