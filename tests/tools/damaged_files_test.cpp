// Picture files that Qt's readers accept without a word although their pixels are not all
// there: run-length BMP data that skips pixels or stops early, and a JPEG cut short. Each must
// be refused, or load one and the same, fully defined picture every time.

#include <gtest/gtest.h>

#include <QImage>
#include <QImageWriter>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "halvo/io/image_io.h"
#include "picture_checks.h"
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

// Files whose pixels Qt's reader leaves partly unwritten although the file holds as many bytes
// as the header's offset and size promise.
TEST_F(DamagedFilesTest, BmpFilesWhosePixelDataIsNotWhereOrAsLongAsTheHeaderSaysAreRefused) {
    const QList<QRgb> twoColours{kPaletteWhite, kRed};
    const QList<QRgb> fourColours{kPaletteWhite, kRed, qRgb(0, 0, 255), qRgb(0, 0, 0)};
    struct Case {
        const char* name;
        BmpParts parts;
    };
    const Case cases[] = {
        {"run-length data that stops before its end-of-bitmap mark",
         {8, 8, 8, 1, twoColours, QByteArray::fromHex("0801"), std::nullopt}},
        {"run-length rows stored top-down, which the format does not allow",
         {8, -2, 8, 1, twoColours, QByteArray::fromHex("0801 0000 0801 0001"), std::nullopt}},
        {"a data offset inside the info header, with one of three rows after it",
         {1, 3, 24, 0, {}, QByteArray::fromHex("00000000"), 26}},
        {"a data offset inside the palette, with one of two rows after it",
         {3, 2, 8, 0, fourColours, QByteArray::fromHex("00010200"), 66}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("damaged.bmp"));
        writeFile(file, bmpFile(c.parts));
        const auto loaded = loadPicture(file);
        const auto* error = std::get_if<LoadError>(&loaded);
        EXPECT_TRUE(error != nullptr && error->kind == LoadError::Kind::NotAPicture);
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
