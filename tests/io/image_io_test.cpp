/*
 * Exercises converting, loading, saving and write-probing of pictures, for the most part on real
 * files in a temporary folder. A load yields a variant holding either a Picture or a LoadError, so
 * the tests assert which one came back before reading it. A save or a probe yields nullopt on
 * success and a message on failure. Many inputs are written by Qt or built byte by byte instead of
 * through savePicture, so that a mistake shared by saver and loader cannot cancel itself out. The
 * failure tests also check what is left on disk.
 */
#include "halvo/io/image_io.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "halvo/io/file_names.h"
#include "halvo/io/frame_export.h"
#include "picture_comparison.h"
#include "temp_folder.h"

namespace halvo::io {
namespace {

using halvo::testing::colourfulPicture;
using halvo::testing::readFile;
using halvo::testing::samePicture;
using halvo::testing::writeFile;

// Shifts out the lowest byte first, so 54 with a count of 4 becomes 36 00 00 00 in hex. A count
// below 4 silently drops the upper bytes, and one above 4 would shift a 32-bit value by 32 or
// more, which is undefined.
void appendLittleEndian(QByteArray& bytes, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFFU));
    }
}

// An uncompressed BMP with a 40-byte info header and no palette, followed by `pixels` as given,
// so that its header can promise more or less than the file holds.
QByteArray bmpFile(std::int32_t width, std::int32_t height, std::uint16_t bitsPerPixel,
                   const QByteArray& pixels) {
    // The fields follow in the order the BMP format lays them out, 14 bytes of file header and
    // then 40 of info header. Nothing labels them in the file, so a swapped or resized append
    // would shift the meaning of all that follow.
    QByteArray bytes("BM");
    // 54 is 14 + 40, the length of both headers, and so also the offset of the pixels below. The
    // size is taken from the bytes really given, so a file made too short still states its true
    // length here.
    appendLittleEndian(bytes, static_cast<std::uint32_t>(54 + pixels.size()), 4);
    appendLittleEndian(bytes, 0, 4);
    appendLittleEndian(bytes, 54, 4);
    appendLittleEndian(bytes, 40, 4);
    appendLittleEndian(bytes, static_cast<std::uint32_t>(width), 4);
    // A negative height marks rows stored from the top down. The cast keeps its two's complement
    // bits, so -2 is written as FE FF FF FF.
    appendLittleEndian(bytes, static_cast<std::uint32_t>(height), 4);
    appendLittleEndian(bytes, 1, 2);
    appendLittleEndian(bytes, bitsPerPixel, 2);
    // Compression 0 means plain uncompressed pixels, with no colour masks after the header.
    appendLittleEndian(bytes, 0, 4);
    appendLittleEndian(bytes, static_cast<std::uint32_t>(pixels.size()), 4);
    // The resolution in pixels per metre, across and down: 2835 is about 72 dpi.
    appendLittleEndian(bytes, 2835, 4);
    appendLittleEndian(bytes, 2835, 4);
    appendLittleEndian(bytes, 0, 4);
    appendLittleEndian(bytes, 0, 4);
    return bytes + pixels;
}

// The pixel rows of a 2 x 2 24-bit BMP stored top-down: red, green / blue, white. Each row is
// 6 bytes of blue-green-red triples and 2 bytes of padding.
const QByteArray kTopDownPixels = QByteArray::fromHex("0000ff00ff000000ff0000ffffff0000");

using ImageIoTest = halvo::testing::TempFolderTest;

TEST(ImageConversion, ToQImageIsOpaqueRgb32WithTheSameColours) {
    const Picture picture = colourfulPicture(4, 3);
    const QImage image = toQImage(picture);
    ASSERT_EQ(image.format(), QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(4, 3));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Setting the top byte on the expected side makes this a check of the colour as well
            // as of full opacity in the image.
            EXPECT_EQ(image.pixel(x, y), 0xFF000000U | picture.pixel(x, y)) << x << "," << y;
        }
    }
    EXPECT_TRUE(samePicture(picture, fromQImage(image)));
}

TEST(ImageConversion, FromQImageMakesEveryPixelOpaqueAndKeepsRgbOfAnyFormat) {
    QImage translucent(2, 1, QImage::Format_ARGB32);
    // Alpha is 0 here, yet the colour must survive. Format_ARGB32 is not premultiplied, so the
    // image really holds 0x123456 behind the transparent alpha.
    translucent.setPixel(0, 0, 0x00123456U);
    translucent.setPixel(1, 0, 0x80FEDCBAU);
    Picture expected(2, 1);
    expected.setPixel(0, 0, opaque(0x123456U));
    expected.setPixel(1, 0, opaque(0xFEDCBAU));
    EXPECT_TRUE(samePicture(expected, fromQImage(translucent)));
    // RGB888 has no alpha channel and three bytes a pixel, so the same colours arrive by a
    // different memory layout.
    EXPECT_TRUE(
        samePicture(expected, fromQImage(translucent.convertToFormat(QImage::Format_RGB888))));

    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({0xFF0000FFU, 0xFFABCDEFU});
    // On an indexed image setPixel takes a table index, not a colour. The indices are stored as 1,
    // 0 so that reading them without the table, or in table order, gives the wrong picture.
    indexed.setPixel(0, 0, 1);
    indexed.setPixel(1, 0, 0);
    Picture fromTable(2, 1);
    fromTable.setPixel(0, 0, opaque(0xABCDEFU));
    fromTable.setPixel(1, 0, opaque(0x0000FFU));
    EXPECT_TRUE(samePicture(fromTable, fromQImage(indexed)));

    // A null image has no pixels to convert and must give the empty picture.
    EXPECT_TRUE(samePicture(Picture(), fromQImage(QImage())));
}

TEST(FileKindForPath, FollowsTheExtensionCaseInsensitively) {
    struct Case {
        const char* path;
        // The fallback handed to fileKindForPath. It applies to a name with no extension and does
        // not rescue an unknown one: "photo.jpg" with a Png fallback still gives nullopt.
        std::optional<FileKind> whenNoExtension;
        std::optional<FileKind> expected;
    };
    // The last extension of the last path component decides: "archive.png.gz" is not a PNG, and
    // the dot in "dir.png/frame" belongs to the folder, so that name falls back.
    const std::vector<Case> cases = {
        {"out.png", std::nullopt, FileKind::Png},
        {"OUT.PNG", std::nullopt, FileKind::Png},
        {"dir.d/frame.Bmp", std::nullopt, FileKind::Bmp},
        {"photo.jpg", FileKind::Png, std::nullopt},
        {"archive.png.gz", std::nullopt, std::nullopt},
        {"frame", std::nullopt, std::nullopt},
        {"frame", FileKind::Bmp, FileKind::Bmp},
        {"dir.png/frame", FileKind::Png, FileKind::Png},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fileKindForPath(QString::fromLatin1(c.path), c.whenNoExtension), c.expected)
            << c.path;
    }
}

TEST_F(ImageIoTest, PngAndBmpRoundTripsKeepEveryPixel) {
    for (const char* format : {"png", "bmp"}) {
        // One pixel alone, then wide and tall shapes, so that swapped sides or a wrong row length
        // would show. The file name is the same for all sizes of a format, so later saves also
        // overwrite an earlier, different picture.
        for (const QSize size : {QSize(1, 1), QSize(3, 2), QSize(5, 4), QSize(2, 7)}) {
            SCOPED_TRACE(std::string(format) + " " + std::to_string(size.width()) + "x" +
                         std::to_string(size.height()));
            const Picture picture = colourfulPicture(size.width(), size.height());
            const QString file = path(QStringLiteral("round.%1").arg(QLatin1String(format)));
            ASSERT_EQ(savePicture(picture, file, format), std::nullopt);
            const auto loaded = loadPicture(file);
            ASSERT_TRUE(std::holds_alternative<Picture>(loaded));
            EXPECT_TRUE(samePicture(picture, std::get<Picture>(loaded)));
        }
    }
}

TEST_F(ImageIoTest, A640x480BitmapLoadsAtItsOwnSize) {
    const Picture picture = colourfulPicture(640, 480);
    // Qt writes this file directly, which tests the loader apart from savePicture.
    ASSERT_TRUE(toQImage(picture).save(path(QStringLiteral("wide.bmp")), "BMP"));
    const auto loaded = loadPicture(path(QStringLiteral("wide.bmp")));
    ASSERT_TRUE(std::holds_alternative<Picture>(loaded));
    EXPECT_TRUE(samePicture(picture, std::get<Picture>(loaded)));
}

// Qt writes 1-, 4-, 8-, 24- and 32-bit BMP files depending on the image; widths that leave
// padding at the end of each row check that a complete file is never taken as cut short.
TEST_F(ImageIoTest, BmpFilesOfEveryDepthQtWritesLoadWhole) {
    // 13 pixels at one bit take 2 bytes, padded to the 4-byte multiple BMP rows need. The one
    // differing pixel sits in the last column, where a row cut too early would lose it.
    QImage mono(13, 3, QImage::Format_Mono);
    mono.fill(0);
    mono.setPixel(12, 2, 1);
    // Three colours fit in 4 bits a pixel: a row of 5 takes 20 bits, so 3 bytes and one of
    // padding.
    QImage fourBit(5, 3, QImage::Format_Indexed8);
    fourBit.setColorTable({0xFF000000U, 0xFF102030U, 0xFFFFFFFFU});
    fourBit.fill(1);
    fourBit.setPixel(4, 0, 2);
    QImage eightBit(7, 3, QImage::Format_Indexed8);
    QList<QRgb> table;
    // Twenty colours are too many for 4 bits, which forces 8. The factor keeps each channel under
    // 256, so entries differ without carrying into each other: entry 19 is 190, 209, 228.
    for (QRgb i = 0; i < 20; ++i) {
        table << (0xFF000000U | (i * 0x0A0B0CU));
    }
    eightBit.setColorTable(table);
    eightBit.fill(19);
    eightBit.setPixel(6, 2, 3);
    QImage withAlpha = toQImage(colourfulPicture(3, 3)).convertToFormat(QImage::Format_ARGB32);
    // A partly transparent pixel. The expected picture below also passes through fromQImage, so
    // its colour 0x112233 is compared as opaque.
    withAlpha.setPixel(1, 1, 0x40112233U);
    for (const QImage& image : {mono, fourBit, eightBit, withAlpha}) {
        // This is the depth of the image in memory, 8 for both indexed images, not the depth Qt
        // chooses for the file.
        SCOPED_TRACE(image.depth());
        ASSERT_TRUE(image.save(path(QStringLiteral("depth.bmp")), "BMP"));
        const auto loaded = loadPicture(path(QStringLiteral("depth.bmp")));
        // The streamed text is evaluated only when the assertion fails. Calling std::get for the
        // error while a Picture is held would throw.
        ASSERT_TRUE(std::holds_alternative<Picture>(loaded))
            << std::get<LoadError>(loaded).message.toStdString();
        EXPECT_TRUE(samePicture(fromQImage(image), std::get<Picture>(loaded)));
    }
}

TEST_F(ImageIoTest, TopDownBmpLoadsRightWayUpAndCompleteAtItsExactSize) {
    // Two rows of 8 bytes make 16, exactly what 2 x 2 at 24 bits needs. If the sign of the height
    // were ignored, blue and white would come out on top.
    writeFile(path(QStringLiteral("topdown.bmp")), bmpFile(2, -2, 24, kTopDownPixels));
    const auto loaded = loadPicture(path(QStringLiteral("topdown.bmp")));
    ASSERT_TRUE(std::holds_alternative<Picture>(loaded))
        << std::get<LoadError>(loaded).message.toStdString();
    Picture expected(2, 2);
    expected.setPixel(0, 0, opaque(0xFF0000U));
    expected.setPixel(1, 0, opaque(0x00FF00U));
    expected.setPixel(0, 1, opaque(0x0000FFU));
    expected.setPixel(1, 1, kWhite);
    EXPECT_TRUE(samePicture(expected, std::get<Picture>(loaded)));
}

// 32-bit BMPs whose colours are 10-bit bit fields (red in bits 20-29, green 10-19, blue 0-9),
// behind the 40-byte header with its three masks and behind a version 4 header: channels scale
// to 8 bits, rounded (1023 -> 255, 512 -> 128, 0 -> 0). Qt's reader alone makes them black.
TEST_F(ImageIoTest, BmpWithTenBitChannelsLoadsWithItsTrueColours) {
    // Each of the first three pixels fills one channel, so swapped masks would show. The last is
    // mid-grey: 512 * 255 / 1023 is about 127.6, which must round up to 0x80 and not be cut to
    // 0x7F.
    const std::vector<std::uint32_t> pixels{1023U << 20U, 1023U << 10U, 1023U,
                                            (512U << 20U) | (512U << 10U) | 512U};
    QByteArray data;
    for (const std::uint32_t p : pixels) {
        appendLittleEndian(data, p, 4);
    }
    QByteArray masks;
    // The masks go in the order red, green, blue, as the format requires.
    for (const std::uint32_t m : {0x3FF00000U, 0x000FFC00U, 0x000003FFU}) {
        appendLittleEndian(masks, m, 4);
    }
    Picture expected(4, 1);
    expected.setPixel(0, 0, opaque(0xFF0000U));
    expected.setPixel(1, 0, opaque(0x00FF00U));
    expected.setPixel(2, 0, opaque(0x0000FFU));
    expected.setPixel(3, 0, opaque(0x808080U));
    for (const std::uint32_t headerSize : {40U, 108U}) {
        SCOPED_TRACE(headerSize);
        // Three masks of 4 bytes follow a 40-byte header but lie inside a 108-byte one. The pixels
        // therefore start at 14 + 40 + 12 = 66 or at 14 + 108 = 122.
        const std::uint32_t offset = 14 + headerSize + (headerSize == 40 ? 12 : 0);
        QByteArray file("BM");
        appendLittleEndian(file, offset + static_cast<std::uint32_t>(data.size()), 4);
        appendLittleEndian(file, 0, 4);
        appendLittleEndian(file, offset, 4);
        appendLittleEndian(file, headerSize, 4);
        appendLittleEndian(file, 4, 4);
        appendLittleEndian(file, 1, 4);
        appendLittleEndian(file, 1, 2);
        appendLittleEndian(file, 32, 2);
        appendLittleEndian(file, 3, 4);  // bit fields
        appendLittleEndian(file, static_cast<std::uint32_t>(data.size()), 4);
        // Zeros for the two resolutions and the two colour counts, which bring the file to byte
        // 54, where the masks belong in both layouts.
        file += QByteArray(16, '\0');
        file += masks;  // after a 40-byte header, or its first fields inside a longer one
        // Fills the rest of the header up to the pixels: nothing for the short one, as 66 bytes
        // are already there, and 56 zero bytes for the long one.
        file += QByteArray(static_cast<qsizetype>(offset) - file.size(), '\0');
        writeFile(path(QStringLiteral("ten.bmp")), file + data);
        const auto loaded = loadPicture(path(QStringLiteral("ten.bmp")));
        ASSERT_TRUE(std::holds_alternative<Picture>(loaded))
            << std::get<LoadError>(loaded).message.toStdString();
        EXPECT_TRUE(samePicture(expected, std::get<Picture>(loaded)));
    }
}

TEST_F(ImageIoTest, PicturesUpToTheSideLimitLoad) {
    // The longest side still accepted; the refusal test below takes one pixel more. Only the width
    // is compared afterwards, because the pixels are given no values here.
    const QImage atLimit(kMaxPictureSide, 1, QImage::Format_RGB32);
    ASSERT_TRUE(atLimit.save(path(QStringLiteral("limit.png")), "PNG"));
    const auto loaded = loadPicture(path(QStringLiteral("limit.png")));
    ASSERT_TRUE(std::holds_alternative<Picture>(loaded));
    EXPECT_EQ(std::get<Picture>(loaded).width(), kMaxPictureSide);
}

TEST_F(ImageIoTest, JpegLoadsAtItsOwnSizeWhenQtReadsJpeg) {
    // JPEG support comes from a Qt plugin, so a build lacking it skips the test instead of
    // failing.
    if (!QImageWriter::supportedImageFormats().contains("jpeg")) {
        GTEST_SKIP() << "this Qt has no JPEG plugin";
    }
    QImage photo(30, 20, QImage::Format_RGB32);
    // JPEG is lossy and could alter a detailed picture, so a flat one is used for the pixel
    // comparison.
    photo.fill(0xFF000000U);
    ASSERT_TRUE(photo.save(path(QStringLiteral("photo.jpg")), "JPEG"));
    const auto loaded = loadPicture(path(QStringLiteral("photo.jpg")));
    ASSERT_TRUE(std::holds_alternative<Picture>(loaded));
    EXPECT_TRUE(samePicture(Picture(30, 20, kBlack), std::get<Picture>(loaded)));
}

// A flat grey picture with optimised Huffman tables takes about two bits an 8 x 8 block, the
// least a sequential JPEG can: the check of a JPEG's length against its size must let it by.
TEST_F(ImageIoTest, TheSmallestJpegForItsSizeLoads) {
    if (!QImageWriter::supportedImageFormats().contains("jpeg")) {
        GTEST_SKIP() << "this Qt has no JPEG plugin";
    }
    QImage flat(2048, 2048, QImage::Format_Grayscale8);
    flat.fill(255);
    QImageWriter writer(path(QStringLiteral("flat.jpg")), "jpeg");
    // Optimised tables are fitted to this picture's own few symbols, which gives the shortest
    // codes.
    writer.setOptimizedWrite(true);
    ASSERT_TRUE(writer.write(flat));
    const qint64 blocks = (2048 / 8) * (2048 / 8);
    // Proves the premise before loading: 256 * 256 = 65536 blocks at under 3 bits means fewer than
    // 24576 bytes, headers included. Were the file larger, a successful load would say nothing
    // about the tightest case.
    ASSERT_LT(QFileInfo(path(QStringLiteral("flat.jpg"))).size() * 8, blocks * 3);
    const auto loaded = loadPicture(path(QStringLiteral("flat.jpg")));
    ASSERT_TRUE(std::holds_alternative<Picture>(loaded))
        << std::get<LoadError>(loaded).message.toStdString();
    EXPECT_EQ(std::get<Picture>(loaded).width(), 2048);
}

// One row of the table below: how to make a file that loadPicture must refuse, and the refusal
// expected.
struct RefusedLoad {
    const char* name;
    std::function<void(const QString& file)> make;  // creates the file (or not)
    // In the rows below CannotOpen stands for a path that cannot be read as a file, NotAPicture
    // for contents that were reached but refused.
    LoadError::Kind kind;
    const char* reason;  // a part of the message
};

TEST_F(ImageIoTest, RefusedFilesSayWhyAndNameTheFile) {
    const QImage oversize(kMaxPictureSide + 1, 1, QImage::Format_RGB32);
    // bmpFile derives its size fields from the bytes given, so "short.bmp" agrees with itself and
    // only its dimensions show that one byte is missing. "huge.bmp" and "tall.bmp" lack nearly all
    // their pixels as well, yet must report the side limit, so that check has to come before the
    // one on length.
    const std::vector<RefusedLoad> cases = {
        {"missing.bmp", [](const QString&) {}, LoadError::Kind::CannotOpen, "no such file"},
        {"folder.bmp", [](const QString& f) { ASSERT_TRUE(QDir().mkdir(f)); },
         LoadError::Kind::CannotOpen, "directory"},
        {"notes.bmp", [](const QString& f) { writeFile(f, "just some words\n"); },
         LoadError::Kind::NotAPicture, "not a picture"},
        {"empty.png", [](const QString& f) { writeFile(f, {}); }, LoadError::Kind::NotAPicture,
         "not a picture"},
        {"short.bmp",
         [](const QString& f) { writeFile(f, bmpFile(2, -2, 24, kTopDownPixels.chopped(1))); },
         LoadError::Kind::NotAPicture, "cut short"},
        {"headeronly.bmp", [](const QString& f) { writeFile(f, bmpFile(640, 480, 24, {})); },
         LoadError::Kind::NotAPicture, "cut short"},
        {"wide.png", [&](const QString& f) { ASSERT_TRUE(oversize.save(f, "PNG")); },
         LoadError::Kind::NotAPicture, "16384 x 16384"},
        {"huge.bmp", [](const QString& f) { writeFile(f, bmpFile(20000, 20000, 24, "x")); },
         LoadError::Kind::NotAPicture, "16384 x 16384"},
        {"tall.bmp", [](const QString& f) { writeFile(f, bmpFile(1, 16385, 24, "x")); },
         LoadError::Kind::NotAPicture, "16384 x 16384"},
        {"flat.bmp", [](const QString& f) { writeFile(f, bmpFile(4, 0, 24, "")); },
         LoadError::Kind::NotAPicture, "no pixels (4 x 0)"},
    };
    for (const RefusedLoad& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name));
        // An ASSERT that fails inside a maker leaves that lambda alone; the load below still runs.
        c.make(file);
        const auto loaded = loadPicture(file);
        ASSERT_TRUE(std::holds_alternative<LoadError>(loaded));
        const LoadError& error = std::get<LoadError>(loaded);
        EXPECT_EQ(error.kind, c.kind);
        // The full path must appear, not just the name, so that the message is enough to find the
        // file.
        EXPECT_TRUE(error.message.contains(file)) << error.message.toStdString();
        EXPECT_TRUE(error.message.contains(QLatin1String(c.reason))) << error.message.toStdString();
        EXPECT_FALSE(error.message.contains(QLatin1Char('\n')));
    }
}

// Anything but a regular file is refused before it is read, without waiting for a writer.
TEST_F(ImageIoTest, FilesThatAreNotRegularAreRefusedWithoutBlocking) {
    const QString fifo = path(QStringLiteral("pipe.bmp"));
    // No process writes to this pipe, so a plain blocking open for reading would hang the test
    // here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString socketPath = path(QStringLiteral("socket.bmp"));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(socketPath);
    // sun_path is a small fixed array, so a long temporary path may not fit. The strict comparison
    // leaves room for the terminating zero, which the zeroed address already holds.
    ASSERT_LT(static_cast<std::size_t>(socketName.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, socketName.constData(),
                static_cast<std::size_t>(socketName.size()));
    // Binding is what creates the socket's entry in the folder; no listening is needed for that.
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    const QString loop = path(QStringLiteral("loop.bmp"));
    // The link points at itself, so following it can never reach a file.
    ASSERT_TRUE(QFile::link(loop, loop));
    const std::vector<std::pair<QString, const char*>> cases = {
        {fifo, "it is a FIFO (a named pipe), not a regular file"},
        {socketPath, "it is a socket, not a regular file"},
        {QStringLiteral("/dev/null"), "it is a device, not a regular file"},
        {loop, "its symbolic links loop"},
    };
    for (const auto& [file, reason] : cases) {
        SCOPED_TRACE(file.toStdString());
        const auto loaded = loadPicture(file);
        ASSERT_TRUE(std::holds_alternative<LoadError>(loaded));
        EXPECT_EQ(std::get<LoadError>(loaded).kind, LoadError::Kind::CannotOpen);
        EXPECT_TRUE(std::get<LoadError>(loaded).message.contains(QLatin1String(reason)))
            << std::get<LoadError>(loaded).message.toStdString();
    }
    ::close(listener);
}

// A name is its bytes: one that is not UTF-8 loads and saves under exactly those bytes, and a
// message shows it on one line, its newline and stray bytes escaped.
TEST_F(ImageIoTest, NamesThatAreNotUtf8LoadAndSaveAndShowEscaped) {
    const QByteArray folderBytes = QFile::encodeName(folder());
    // 0xE9 opens a multi-byte sequence in UTF-8, but a newline follows, so the name cannot be
    // decoded as UTF-8.
    const QByteArray rawName = folderBytes + "/caf\xe9\nnew.bmp";
    const QString name = nameFromBytes(rawName);
    // The conversion to QString must lose nothing, or the save and load below would reach another
    // file.
    EXPECT_EQ(bytesOfName(name), rawName);
    ASSERT_EQ(savePicture(colourfulPicture(3, 2), name, "bmp"), std::nullopt);
    struct stat written {};
    // Asks the system for the raw bytes without going through Qt. A load alone would also succeed
    // if saving and loading altered the name in the same way.
    ASSERT_EQ(::stat(rawName.constData(), &written), 0);
    const auto loaded = loadPicture(name);
    ASSERT_TRUE(std::holds_alternative<Picture>(loaded));
    EXPECT_TRUE(samePicture(colourfulPicture(3, 2), std::get<Picture>(loaded)));

    const auto missing = loadPicture(nameFromBytes(folderBytes + "/\xff\x01\nnone.bmp"));
    ASSERT_TRUE(std::holds_alternative<LoadError>(missing));
    const QString message = std::get<LoadError>(missing).message;
    // The doubled backslashes are C++ escapes: the message shows each odd byte as a visible
    // backslash sequence, followed by the closing quote and the reason.
    EXPECT_TRUE(message.endsWith(QStringLiteral("/\\xff\\x01\\nnone.bmp\": no such file.")))
        << message.toStdString();
    EXPECT_FALSE(message.contains(QLatin1Char('\n')));
    ::unlink(rawName.constData());  // QTemporaryDir cannot name it to remove it
}

TEST_F(ImageIoTest, AnUnreadableFileCannotBeOpened) {
    // Permission bits do not stop root, so the refusal could not be provoked.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    const QString file = path(QStringLiteral("locked.bmp"));
    ASSERT_TRUE(toQImage(colourfulPicture(2, 2)).save(file, "BMP"));
    // This replaces all permission bits, leaving the owner able to write but not read.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::WriteOwner));
    const auto loaded = loadPicture(file);
    ASSERT_TRUE(std::holds_alternative<LoadError>(loaded));
    EXPECT_EQ(std::get<LoadError>(loaded).kind, LoadError::Kind::CannotOpen);
}

TEST_F(ImageIoTest, SavingReplacesAnExistingFile) {
    const QString file = path(QStringLiteral("frame.png"));
    ASSERT_EQ(savePicture(Picture(3, 3, kBlack), file, "png"), std::nullopt);
    // The second picture differs in size and content, so a stale or half-replaced file would show.
    ASSERT_EQ(savePicture(colourfulPicture(4, 2), file, "png"), std::nullopt);
    const auto loaded = loadPicture(file);
    ASSERT_TRUE(std::holds_alternative<Picture>(loaded));
    EXPECT_TRUE(samePicture(colourfulPicture(4, 2), std::get<Picture>(loaded)));
    // The listing shows that saving left no temporary file beside the result.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("frame.png")});
}

TEST_F(ImageIoTest, AFailedSaveLeavesTheOldFileAndNoTemporaryFile) {
    const QString file = path(QStringLiteral("frame.png"));
    writeFile(file, "the old contents");
    // The unknown format makes the save fail although the path itself is writable.
    const auto error = savePicture(colourfulPicture(2, 2), file, "no-such-format");
    ASSERT_NE(error, std::nullopt);
    EXPECT_TRUE(error->contains(file)) << error->toStdString();
    EXPECT_EQ(readFile(file), QByteArray("the old contents"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("frame.png")});
}

TEST_F(ImageIoTest, SavingWhereNoFileCanBeWrittenFailsAndWritesNothing) {
    // A folder carrying the target's name: the path exists but cannot be replaced by a file. The
    // other target lacks its parent folders.
    ASSERT_TRUE(QDir().mkdir(path(QStringLiteral("folder.png"))));
    for (const QString& target :
         {path(QStringLiteral("no/such/folder/frame.png")), path(QStringLiteral("folder.png"))}) {
        SCOPED_TRACE(target.toStdString());
        // The probe has to predict what savePicture then does, so both must refuse the same
        // targets.
        const auto probed = probeWritable(target);
        ASSERT_NE(probed, std::nullopt);
        EXPECT_TRUE(probed->contains(target)) << probed->toStdString();
        const auto saved = savePicture(colourfulPicture(2, 2), target, "png");
        ASSERT_NE(saved, std::nullopt);
        EXPECT_TRUE(saved->contains(target)) << saved->toStdString();
    }
    // The missing parent folders must not have been created on the way, and the folder must still
    // be there.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("folder.png")});
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("folder.png"))).isDir());
}

TEST_F(ImageIoTest, ProbingAWritablePathLeavesNoFileAndKeepsAnExistingOne) {
    EXPECT_EQ(probeWritable(path(QStringLiteral("new.png"))), std::nullopt);
    // Whatever the probe does to find out, the new name must not be left behind, not even as an
    // empty file.
    EXPECT_TRUE(entries().isEmpty());
    writeFile(path(QStringLiteral("old.png")), "kept");
    EXPECT_EQ(probeWritable(path(QStringLiteral("old.png"))), std::nullopt);
    // Probing must not truncate a file that is already there.
    EXPECT_EQ(readFile(path(QStringLiteral("old.png"))), QByteArray("kept"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("old.png")});
}

TEST_F(ImageIoTest, AReadOnlyFolderRefusesTheSaveAndKeepsTheOldFile) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    const QString file = path(QStringLiteral("frame.png"));
    writeFile(file, "the old contents");
    // Without write permission on the folder no entry can be made or renamed in it, though the old
    // file keeps its own permissions.
    ASSERT_TRUE(QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // These two are EXPECT and not ASSERT so that a failure still reaches the line restoring the
    // permissions; without that the folder's contents could not be removed.
    EXPECT_NE(probeWritable(file), std::nullopt);
    EXPECT_NE(savePicture(colourfulPicture(2, 2), file, "png"), std::nullopt);
    QFile::setPermissions(folder(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(readFile(file), QByteArray("the old contents"));
}

}  // namespace
}  // namespace halvo::io
