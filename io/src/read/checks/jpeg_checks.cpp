#include <QCoreApplication>

#include <algorithm>
#include <cstdint>

#include "read/checks/format_checks.h"

namespace halvo::io::checks {
namespace {

// A floor under the bytes a sequential Huffman-coded frame takes: every 8 x 8 block costs at
// least one bit for its DC difference and one for its end of block; counted here as one bit a
// block over whole MCUs, which leaves room for scans that are not interleaved (no padding).
std::int64_t leastHuffmanBytes(const QByteArray& file, std::int64_t sof) {
    const std::int64_t height = bigEndian(file, sof + 5, 2);
    const std::int64_t width = bigEndian(file, sof + 7, 2);
    const std::int64_t components = static_cast<unsigned char>(file.at(sof + 9));
    std::int64_t blocksPerMcu = 0;
    std::int64_t hMax = 1;
    std::int64_t vMax = 1;
    for (std::int64_t c = 0; c < components; ++c) {
        const auto sampling = static_cast<unsigned char>(file.at(sof + 11 + 3 * c));
        const std::int64_t hs = std::max(1, sampling >> 4);
        const std::int64_t vs = std::max(1, sampling & 0x0F);
        blocksPerMcu += hs * vs;
        hMax = std::max(hMax, hs);
        vMax = std::max(vMax, vs);
    }
    const std::int64_t mcus =
        ((width + 8 * hMax - 1) / (8 * hMax)) * ((height + 8 * vMax - 1) / (8 * vMax));
    return mcus * blocksPerMcu / 8;
}

}  // namespace

// The end-of-image mark, and for sequential Huffman JPEGs enough bytes for the size claimed.
std::optional<QString> jpegProblem(const QByteArray& file) {
    if (!file.endsWith(QByteArray::fromHex("ffd9"))) {
        return QCoreApplication::translate(
            "halvo::io::Load", "the file is cut short: its end-of-image mark is missing");
    }
    for (std::int64_t at = 2; at + 4 <= file.size();) {
        if (static_cast<unsigned char>(file.at(at)) != 0xFF) {
            return QCoreApplication::translate("halvo::io::Load",
                                               "its headers are damaged (no marker at byte %1)")
                .arg(at);
        }
        const auto marker = static_cast<unsigned char>(file.at(at + 1));
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const std::int64_t length = bigEndian(file, at + 2, 2);
        const bool sequentialHuffman = marker == 0xC0 || marker == 0xC1;
        if (sequentialHuffman && at + 2 + length <= file.size() && length >= 8) {
            const std::int64_t components = static_cast<unsigned char>(file.at(at + 9));
            if (length >= 8 + 3 * components) {
                const std::int64_t least = leastHuffmanBytes(file, at);
                if (file.size() < least) {
                    return claimsMorePixelsThanItHolds(file.size(), bigEndian(file, at + 7, 2),
                                                       bigEndian(file, at + 5, 2), least);
                }
            }
        }
        if (marker == 0xDA) {
            return std::nullopt;  // entropy-coded data follows; the decoder checks the rest
        }
        at += 2 + length;
    }
    return QCoreApplication::translate("halvo::io::Load",
                                       "the file is cut short before its image data");
}

}  // namespace halvo::io::checks
