#include "halvo/io/image_io.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

#include "safe_save.h"

namespace halvo::io {
namespace {

constexpr QRgb kOpaque = 0xFF000000U;

// Enough for a kMaxPictureSide-square picture decoded at 64 bits a pixel; the side limit is
// what bounds a load, not Qt's smaller default.
constexpr int kAllocationLimitMiB = 2048;

// The size of a BITMAPFILEHEADER followed by a BITMAPINFOHEADER, the most read here.
constexpr qint64 kBmpHeaderBytes = 54;

LoadError cannotOpen(const QString& path, const QString& reason) {
    return {LoadError::Kind::CannotOpen,
            QStringLiteral("Cannot open \"%1\": %2.").arg(path, reason)};
}

LoadError notAPicture(const QString& path, const QString& reason) {
    return {LoadError::Kind::NotAPicture,
            QStringLiteral("\"%1\" is not a picture Halvo can load: %2.").arg(path, reason)};
}

// Opens path for reading, telling a missing file and a directory apart from other failures.
std::optional<LoadError> openForReading(QFile& file) {
    const QFileInfo info(file.fileName());
    if (!info.exists()) {
        return cannotOpen(file.fileName(), QStringLiteral("no such file"));
    }
    if (info.isDir()) {
        return cannotOpen(file.fileName(), QStringLiteral("it is a directory"));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return cannotOpen(file.fileName(), file.errorString());
    }
    return std::nullopt;
}

// Why a picture of this size is refused, or nullopt when it is acceptable.
std::optional<QString> sizeProblem(QSize size) {
    if (size.width() <= 0 || size.height() <= 0) {
        return QStringLiteral("it has no pixels (%1 x %2)").arg(size.width()).arg(size.height());
    }
    if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide) {
        return QStringLiteral("it is %1 x %2 pixels, larger than the limit of %3 x %3")
            .arg(size.width())
            .arg(size.height())
            .arg(kMaxPictureSide);
    }
    return std::nullopt;
}

// The little-endian unsigned value of `count` bytes at `offset`; bytes past the end read as 0.
std::uint32_t littleEndian(const QByteArray& bytes, qsizetype offset, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        const qsizetype at = offset + i;
        const auto byte = at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0U;
        value = (value << 8U) | byte;
    }
    return value;
}

// The little-endian two's complement 32-bit value at `offset`.
std::int64_t signed32(const QByteArray& bytes, qsizetype offset) {
    return static_cast<std::int32_t>(littleEndian(bytes, offset, 4));
}

// What a BMP file's headers say about its pixels; both the 12-byte core header and the
// 40-byte (or longer) info header.
struct BmpHeader {
    std::int64_t dataOffset = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // rows, whichever way up they are stored
    std::int64_t bitsPerPixel = 0;
    std::uint32_t compression = 0;
    std::int64_t recordedSize = 0;  // of the pixel data, 0 when not recorded
};

BmpHeader parseBmpHeader(const QByteArray& head) {
    if (littleEndian(head, 14, 4) == 12) {
        return {littleEndian(head, 10, 4),
                littleEndian(head, 18, 2),
                littleEndian(head, 20, 2),
                littleEndian(head, 24, 2),
                0,
                0};
    }
    // A negative height marks a top-down bitmap.
    return {littleEndian(head, 10, 4), signed32(head, 18),        std::abs(signed32(head, 22)),
            littleEndian(head, 28, 2), littleEndian(head, 30, 4), littleEndian(head, 34, 4)};
}

// The file offset where a BMP's pixel data ends according to its header, or nullopt when the
// header does not say (compressed data without a recorded size).
std::optional<std::int64_t> bmpPixelDataEnd(const BmpHeader& header) {
    constexpr std::uint32_t kRgb = 0;
    constexpr std::uint32_t kBitFields = 3;
    constexpr std::uint32_t kAlphaBitFields = 6;
    const std::uint32_t c = header.compression;
    if (c == kRgb || c == kBitFields || c == kAlphaBitFields) {
        const std::int64_t rowBytes = (header.width * header.bitsPerPixel + 31) / 32 * 4;
        return header.dataOffset + rowBytes * header.height;
    }
    if (header.recordedSize > 0) {
        return header.dataOffset + header.recordedSize;
    }
    return std::nullopt;
}

// Why a BMP file is refused: a size out of bounds, or pixel data cut short of what its header
// promises (Qt's reader fills missing rows silently). Qt refuses some oversize headers without
// saying why, so the size is checked here from the header itself.
std::optional<QString> bmpProblem(const QByteArray& head, qint64 fileSize) {
    const BmpHeader header = parseBmpHeader(head);
    const auto side = [](std::int64_t v) {
        return static_cast<int>(
            std::clamp<std::int64_t>(v, -1, std::numeric_limits<std::int32_t>::max()));
    };
    if (auto problem = sizeProblem(QSize(side(header.width), side(header.height)))) {
        return problem;
    }
    const std::optional<std::int64_t> end = bmpPixelDataEnd(header);
    if (!end || *end <= fileSize) {
        return std::nullopt;
    }
    return QStringLiteral("the file is cut short: its header promises %1 bytes but it holds %2")
        .arg(*end)
        .arg(fileSize);
}

constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;

bool isRunLength(const BmpHeader& header) {
    return header.compression == kRle8 || header.compression == kRle4;
}

// Why a BMP's pixel data cannot be where its header puts it: inside the headers or palette,
// where Qt's reader, which only reads forward, would run out of bytes and leave rows unset.
std::optional<QString> bmpLayoutProblem(const QByteArray& head) {
    const BmpHeader header = parseBmpHeader(head);
    const std::int64_t headerSize = littleEndian(head, 14, 4);
    const bool core = headerSize == 12;
    std::int64_t paletteEntries = 0;
    if (header.bitsPerPixel <= 8) {
        const std::int64_t used = core ? 0 : littleEndian(head, 46, 4);
        paletteEntries = used != 0 ? used : (std::int64_t{1} << header.bitsPerPixel);
    }
    const std::int64_t masks = (headerSize == 40 && header.compression == 3) ? 12 : 0;
    const std::int64_t dataStart = 14 + headerSize + masks + paletteEntries * (core ? 3 : 4);
    if (header.dataOffset < dataStart) {
        return QStringLiteral("its pixel data would start inside its headers");
    }
    return std::nullopt;
}

// Whether run-length BMP data reaches its end-of-bitmap mark before its bytes run out.
bool runLengthReachesItsEnd(const QByteArray& data, bool fourBit) {
    qsizetype at = 0;
    while (at + 1 < data.size()) {
        const auto count = static_cast<unsigned char>(data[at]);
        const auto code = static_cast<unsigned char>(data[at + 1]);
        at += 2;
        if (count != 0 || code == 0) {
            continue;
        }
        if (code == 1) {
            return true;
        }
        if (code == 2) {
            at += 2;
            continue;
        }
        const qsizetype bytes = fourBit ? (code + 1) / 2 : code;
        at += bytes + bytes % 2;
    }
    return false;
}

// Why run-length BMP data is refused: stored top-down, which the format does not allow, or
// stopping before its end-of-bitmap mark, which Qt's reader takes without a word.
std::optional<QString> runLengthProblem(QFile& file, const QByteArray& head) {
    const BmpHeader header = parseBmpHeader(head);
    if (signed32(head, 22) < 0) {
        return QStringLiteral("a run-length bitmap cannot be stored top-down");
    }
    const qint64 start = file.pos();
    file.seek(header.dataOffset);
    const QByteArray data = file.read(header.recordedSize > 0 ? header.recordedSize : file.size());
    file.seek(start);
    if (!runLengthReachesItsEnd(data, header.compression == kRle4)) {
        return QStringLiteral("its run-length data stops short of its end");
    }
    return std::nullopt;
}

// Why a JPEG file is refused: cut short of its end-of-image mark (Qt fills the rest grey).
std::optional<QString> jpegProblem(QFile& file) {
    const qint64 start = file.pos();
    file.seek(std::max<qint64>(file.size() - 2, 0));
    const QByteArray tail = file.read(2);
    file.seek(start);
    if (tail != QByteArray::fromHex("ffd9")) {
        return QStringLiteral("the file is cut short: its end-of-image mark is missing");
    }
    return std::nullopt;
}

// Every check a file of the reader's format gets before it is decoded.
std::optional<QString> formatProblem(QFile& file, const QByteArray& format,
                                     const QByteArray& head) {
    if (format == "jpeg") {
        return jpegProblem(file);
    }
    if (format != "bmp") {
        return std::nullopt;
    }
    if (auto problem = bmpProblem(head, file.size())) {
        return problem;
    }
    if (auto problem = bmpLayoutProblem(head)) {
        return problem;
    }
    return isRunLength(parseBmpHeader(head)) ? runLengthProblem(file, head) : std::nullopt;
}

// The size, truncation and decoding checks of loadPicture on an opened file.
std::variant<Picture, LoadError> readOpened(QFile& file) {
    const QString path = file.fileName();
    const QByteArray head = file.peek(kBmpHeaderBytes);
    QImageReader reader(&file);
    reader.setAllocationLimit(kAllocationLimitMiB);
    if (const auto problem = formatProblem(file, reader.format(), head)) {
        return notAPicture(path, *problem);
    }
    const QSize announced = reader.size();
    if (announced.isValid()) {
        if (const auto problem = sizeProblem(announced)) {
            return notAPicture(path, *problem);
        }
    }
    QImage image;
    if (reader.format() == "bmp" && isRunLength(parseBmpHeader(head))) {
        // Run-length data may legally skip pixels, which Qt's reader leaves as it found them:
        // it decodes into an image of this size and format when given one, so give it a
        // cleared one, and skipped pixels take the palette's first colour.
        image = QImage(announced, QImage::Format_Indexed8);
        image.fill(0);
    }
    if (!reader.read(&image)) {
        return notAPicture(path, reader.errorString());
    }
    if (const auto problem = sizeProblem(image.size())) {
        return notAPicture(path, *problem);
    }
    return fromQImage(image);
}

}  // namespace

QImage viewOf(const Picture& picture) {
    if (picture.empty()) {
        return {};
    }
    return {reinterpret_cast<const uchar*>(picture.pixels().data()), picture.width(),
            picture.height(), static_cast<qsizetype>(picture.width()) * 4, QImage::Format_RGB32};
}

QImage toQImage(const Picture& picture) {
    QImage image(picture.width(), picture.height(), QImage::Format_RGB32);
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        const auto source = picture.row(y);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::transform(source.begin(), source.end(), line, [](Colour c) { return c | kOpaque; });
    }
    return image;
}

Picture fromQImage(const QImage& image) {
    const bool direct =
        image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
    const QImage straight = direct ? image : image.convertToFormat(QImage::Format_ARGB32);
    Picture picture(straight.width(), straight.height());
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        std::transform(line, line + picture.width(), picture.row(y).begin(),
                       [](QRgb p) { return Colour{p | kOpaque}; });
    }
    return picture;
}

std::variant<Picture, LoadError> loadPicture(const QString& path) {
    QFile file(path);
    if (auto error = openForReading(file)) {
        return *std::move(error);
    }
    return readOpened(file);
}

std::optional<QString> probeWritable(const QString& path) {
    return probeTarget(path);
}

std::optional<QString> savePicture(const Picture& picture, const QString& path,
                                   const QByteArray& format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(toQImage(picture))) {
        return cannotWrite(path, writer.errorString());
    }
    return writeFile(path, bytes);
}

}  // namespace halvo::io
