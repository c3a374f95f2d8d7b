/*
 * Checks a BMP file's headers and run-length data before anything is decoded, and decodes by
 * itself the bit-field pictures with more than 8 bits in a channel. Each public function parses
 * the headers afresh into a BmpHeader and works from that. bmpProblem runs the checks in a fixed
 * order, since the later ones count on sides, depth and compression already being accepted.
 * decodeWideBitFields makes no checks of its own, so it is meant for files that have passed
 * bmpProblem.
 */
#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>

#include "read/checks/format_checks.h"

namespace halvo::io::checks {
namespace {

constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;
// The 14-byte file header and a 40-byte info header make 54; the red, green and blue masks are
// then read at 54, 58 and 62.
constexpr std::int64_t kMasksAt = 54;  // after a 40-byte header, or inside a longer one

// What a BMP file's headers say about its pixels; both the 12-byte core header and the
// 40-byte (or longer) info header.
struct BmpHeader {
    std::int64_t headerSize = 0;
    std::int64_t dataOffset = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // rows, whichever way up they are stored
    bool topDown = false;
    std::int64_t bitsPerPixel = 0;
    std::uint32_t compression = 0;
    std::int64_t recordedSize = 0;  // of the pixel data, 0 when not recorded
    std::int64_t paletteUsed = 0;   // entries recorded, 0 for the default
};

// Nothing is refused here. Bytes missing from a short file read as 0, so a truncated header gives
// zero fields for the checks to turn down.
BmpHeader parseBmpHeader(const QByteArray& file) {
    BmpHeader h;
    h.headerSize = littleEndian(file, 14, 4);
    h.dataOffset = littleEndian(file, 10, 4);
    // The core header has 16-bit unsigned sides and no compression, size or palette fields; those
    // keep their defaults, which mean uncompressed, bottom-up and a full palette.
    if (h.headerSize == 12) {
        h.width = littleEndian(file, 18, 2);
        h.height = littleEndian(file, 20, 2);
        h.bitsPerPixel = littleEndian(file, 24, 2);
        return h;
    }
    h.width = signed32(file, 18);
    // A negative height marks rows stored from the top: -480 becomes 480 rows with topDown set.
    // The value is already 64 bits wide, so even the lowest 32-bit number can be negated.
    h.height = std::abs(signed32(file, 22));
    h.topDown = signed32(file, 22) < 0;
    h.bitsPerPixel = littleEndian(file, 28, 2);
    h.compression = littleEndian(file, 30, 4);
    h.recordedSize = littleEndian(file, 34, 4);
    h.paletteUsed = littleEndian(file, 46, 4);
    return h;
}

bool isRunLength(const BmpHeader& h) {
    return h.compression == kRle8 || h.compression == kRle4;
}

std::int64_t rowBytes(const BmpHeader& h) {
    // Rows are padded to whole 4-byte words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, so 16 bytes for 15 of data.
    return (h.width * h.bitsPerPixel + 31) / 32 * 4;
}

std::optional<QString> bmpDepthProblem(const BmpHeader& h) {
    constexpr std::array kDepths{1, 4, 8, 16, 24, 32};
    if (std::find(kDepths.begin(), kDepths.end(), h.bitsPerPixel) == kDepths.end()) {
        return QCoreApplication::translate(
                   "halvo::io::Load",
                   "its bit depth of %1 bits per pixel is not one BMP files have")
            .arg(h.bitsPerPixel);
    }
    const bool fields = h.compression == kBitFields || h.compression == kAlphaBitFields;
    // Each run-length kind goes with one depth only, bit fields need 16 or 32 bits, and any other
    // compression must be plain RGB.
    if ((h.compression == kRle8 && h.bitsPerPixel != 8) ||
        (h.compression == kRle4 && h.bitsPerPixel != 4) ||
        (fields && h.bitsPerPixel != 16 && h.bitsPerPixel != 32) ||
        (!fields && !isRunLength(h) && h.compression != kRgb)) {
        return QCoreApplication::translate(
                   "halvo::io::Load", "its compression %1 at %2 bits per pixel is not supported")
            .arg(h.compression)
            .arg(h.bitsPerPixel);
    }
    return std::nullopt;
}

// Pixel data that cannot be where the header puts it (inside the headers or palette, where
// Qt's forward-only reader would run out of bytes), or shorter than the header promises.
std::optional<QString> bmpLayoutProblem(const BmpHeader& h, std::int64_t fileSize) {
    const bool core = h.headerSize == 12;
    std::int64_t paletteEntries = 0;
    // Up to 8 bits a pixel is an index, and a recorded count of 0 stands for the full palette: 16
    // entries at 4 bits, 256 at 8.
    if (h.bitsPerPixel <= 8) {
        paletteEntries = h.paletteUsed != 0 ? h.paletteUsed : (std::int64_t{1} << h.bitsPerPixel);
    }
    // Only a 40-byte header has the three masks after it; longer headers contain them, and
    // headerSize already counts those.
    const std::int64_t masks = (h.headerSize == 40 && h.compression == kBitFields) ? 12 : 0;
    // Core palettes take 3 bytes an entry, the others 4. An 8-bit picture with a 40-byte header
    // and a full palette can start its pixels at 14 + 40 + 256 x 4 = 1078 at the earliest.
    const std::int64_t dataStart = 14 + h.headerSize + masks + paletteEntries * (core ? 3 : 4);
    if (h.dataOffset < dataStart) {
        return QCoreApplication::translate("halvo::io::Load",
                                           "its pixel data would start inside its headers");
    }
    // Uncompressed length follows from the sides: 5 x 2 pixels of 24 bits at offset 54 end at 54 +
    // 16 x 2 = 86. Run-length data has no such length, so without a recorded size the end is 0,
    // this test passes, and runLengthProblem finds any cut.
    const std::int64_t end = isRunLength(h)
                                 ? (h.recordedSize > 0 ? h.dataOffset + h.recordedSize : 0)
                                 : h.dataOffset + rowBytes(h) * h.height;
    if (end > fileSize) {
        return QCoreApplication::translate(
                   "halvo::io::Load",
                   "the file is cut short: its header promises %1 bytes but it holds %2")
            .arg(end)
            .arg(fileSize);
    }
    return std::nullopt;
}

// Follows run-length BMP data as a reader paints it; the first code that does not fit.
std::optional<QString> runLengthProblem(const QByteArray& file, const BmpHeader& h) {
    if (h.topDown) {
        return QCoreApplication::translate("halvo::io::Load",
                                           "a run-length bitmap cannot be stored top-down");
    }
    const bool fourBit = h.compression == kRle4;
    const std::int64_t end =
        h.recordedSize > 0 ? std::min<std::int64_t>(h.dataOffset + h.recordedSize, file.size())
                           : file.size();
    std::int64_t x = 0;
    std::int64_t y = 0;  // rows done, counted from the bottom
    // The cast matters: char may be signed, and a count of 200 would otherwise come out negative.
    const auto byte = [&](std::int64_t at) { return static_cast<unsigned char>(file.at(at)); };
    // Codes come in pairs of bytes, so a single leftover byte ends the walk.
    for (std::int64_t at = h.dataOffset; at + 1 < end;) {
        const std::int64_t count = byte(at);
        const std::int64_t code = byte(at + 1);
        at += 2;
        // The end-of-bitmap code is accepted wherever it comes, even with rows still unpainted.
        if (count == 0 && code == 1) {
            return std::nullopt;
        }
        if (count == 0 && code == 0) {
            // The last row may have an end-of-line code too, which takes y to height. With 2 rows
            // the first two codes pass and a third is refused.
            if (y >= h.height) {
                return QCoreApplication::translate(
                    "halvo::io::Load", "its run-length data has more end-of-line codes than rows");
            }
            x = 0;
            ++y;
            continue;
        }
        // Placed after both end codes, so that once all rows are done only those can still follow.
        if (y >= h.height) {
            return QCoreApplication::translate("halvo::io::Load",
                                               "its run-length data goes on past the last row");
        }
        if (count == 0 && code == 2) {
            // A jump whose two distance bytes are missing counts as no move; at then passes the
            // end and the data is reported as stopping short.
            const std::int64_t dx = at + 1 < end ? byte(at) : 0;
            const std::int64_t dy = at + 1 < end ? byte(at + 1) : 0;
            at += 2;
            x += dx;
            y += dy;
            // x may equal the width, just after the last pixel, but y must still be a row of the
            // picture.
            if (x > h.width || y >= h.height) {
                return QCoreApplication::translate("halvo::io::Load",
                                                   "its run-length data jumps past the picture");
            }
            continue;
        }
        // A nonzero count repeats one colour that many times. With count 0, code is 3 or more here
        // and gives the number of literal pixels that follow.
        const std::int64_t pixels = count != 0 ? count : code;
        if (x + pixels > h.width) {
            // y counts from the bottom while the message counts from the top: in a picture of 10
            // rows, y = 0 is reported as row 9.
            return QCoreApplication::translate(
                       "halvo::io::Load",
                       "a run-length run of %1 pixels goes past the end of row %2")
                .arg(pixels)
                .arg(h.height - 1 - y);
        }
        x += pixels;
        if (count == 0) {
            // Literal pixels are padded to an even number of bytes: 5 pixels of 4 bits take 3
            // bytes and one of padding. If they run past the end, the loop stops and the data is
            // refused below.
            const std::int64_t bytes = fourBit ? (code + 1) / 2 : code;
            at += bytes + bytes % 2;
        }
    }
    return QCoreApplication::translate("halvo::io::Load",
                                       "its run-length data stops short of its end");
}

// ---- Bit fields

struct Channel {
    std::uint32_t mask;
    int shift;
    std::uint32_t maximum;  // of the shifted field

    // An empty mask needs its own case: countr_zero would give 32, and shifting a 32-bit value
    // that far is undefined. maximum is worked out from the member shift, so shift must stay
    // declared before it. Mask 0x07E0 gives shift 5 and maximum 63.
    explicit Channel(std::uint32_t m)
        : mask(m), shift(m == 0 ? 0 : std::countr_zero(m)), maximum(m >> shift) {}
    int bits() const { return std::popcount(maximum); }
    // One run of set bits: the only masks a picture's channel can have.
    bool contiguous() const { return maximum != 0 && (maximum & (maximum + 1)) == 0; }
    // The field of pixel v scaled to 0..255, rounded; 0 for an empty mask.
    std::uint32_t eightBit(std::uint32_t v) const {
        if (maximum == 0) {
            return 0;
        }
        // 64 bits, because a wide field times 255 can overflow 32. For a 10-bit field, 512 gives
        // (512 x 255 + 511) / 1023 = 128.
        const std::uint64_t field = (v & mask) >> shift;
        return static_cast<std::uint32_t>((field * 255 + maximum / 2) / maximum);
    }
};

// Bit-field masks that cannot describe colours: an empty or broken red, green or blue field,
// fields that overlap, or fields past the pixel's bits.
std::optional<QString> bitFieldsProblem(const QByteArray& file, const BmpHeader& h) {
    if (h.compression != kBitFields && h.compression != kAlphaBitFields) {
        return std::nullopt;
    }
    const std::array<const char*, 3> names{"red", "green", "blue"};
    std::uint32_t seen = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Channel channel(littleEndian(file, kMasksAt + 4 * static_cast<std::int64_t>(i), 4));
        if (!channel.contiguous()) {
            return QCoreApplication::translate(
                       "halvo::io::Load", "its %1 bit field (mask 0x%2) is not one run of bits")
                .arg(QLatin1String(names[i]))
                .arg(channel.mask, 8, 16, QLatin1Char('0'));
        }
        // The depth test comes first because shifting a 32-bit mask by 32 is undefined. At 16
        // bits, mask 0x001F0000 leaves 0x1F after the shift and is refused.
        const bool pastPixel = h.bitsPerPixel < 32 && (channel.mask >> h.bitsPerPixel) != 0;
        if ((seen & channel.mask) != 0 || pastPixel) {
            return QCoreApplication::translate(
                       "halvo::io::Load",
                       "its colour bit fields overlap or lie outside its %1-bit pixels")
                .arg(h.bitsPerPixel);
        }
        // Gathers the bits taken so far, so each mask is compared with all those before it.
        seen |= channel.mask;
    }
    return std::nullopt;
}

}  // namespace

// The order matters: the side limit comes before sizes are multiplied out, the depth before masks
// are shifted by it, and the layout before run-length data is followed from dataOffset. The first
// problem found is the one reported.
std::optional<QString> bmpProblem(const QByteArray& file) {
    const BmpHeader h = parseBmpHeader(file);
    if (auto problem = sideProblem(h.width, h.height)) {
        return problem;
    }
    if (auto problem = bmpDepthProblem(h)) {
        return problem;
    }
    if (auto problem = bitFieldsProblem(file, h)) {
        return problem;
    }
    if (auto problem = bmpLayoutProblem(h, file.size())) {
        return problem;
    }
    return isRunLength(h) ? runLengthProblem(file, h) : std::nullopt;
}

bool isRunLengthBmp(const QByteArray& file) {
    return isRunLength(parseBmpHeader(file));
}

bool hasWideBitFields(const QByteArray& file) {
    const BmpHeader h = parseBmpHeader(file);
    if (h.headerSize < 40 || h.compression != kBitFields) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        // One channel wider than 8 bits is enough, as with a 10-bit mask such as 0x3FF00000.
        if (Channel(littleEndian(file, kMasksAt + std::int64_t{4} * i, 4)).bits() > 8) {
            return true;
        }
    }
    return false;
}

QImage decodeWideBitFields(const QByteArray& file) {
    const BmpHeader h = parseBmpHeader(file);
    const Channel red(littleEndian(file, kMasksAt, 4));
    const Channel green(littleEndian(file, kMasksAt + 4, 4));
    const Channel blue(littleEndian(file, kMasksAt + 8, 4));
    QImage image(static_cast<int>(h.width), static_cast<int>(h.height), QImage::Format_RGB32);
    // bmpProblem lets bit fields through only at 16 or 32 bits, so a pixel is a whole 2 or 4
    // bytes.
    const int bytes = static_cast<int>(h.bitsPerPixel / 8);
    for (std::int64_t row = 0; row < h.height; ++row) {
        const std::int64_t start = h.dataOffset + row * rowBytes(h);
        auto* line = reinterpret_cast<QRgb*>(
            image.scanLine(static_cast<int>(h.topDown ? row : h.height - 1 - row)));
        for (std::int64_t x = 0; x < h.width; ++x) {
            const std::uint32_t v = littleEndian(file, start + x * bytes, bytes);
            line[x] = qRgb(static_cast<int>(red.eightBit(v)), static_cast<int>(green.eightBit(v)),
                           static_cast<int>(blue.eightBit(v)));
        }
    }
    return image;
}

}  // namespace halvo::io::checks
