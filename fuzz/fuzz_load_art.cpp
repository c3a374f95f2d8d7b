// Bytes written to a file and loaded as halftone art. A refused file must say why. Art that is
// not TIFF must be what the picture loader gives: the same refusal, word for word, or the
// darkness of the image it loads (PNG art is decoded its own way, once). TIFF art, read
// through libtiff, must keep to the side limit and hold a darkness for every pixel. Pictures
// within the side limit but of more than kLargestArea pixels are skipped, as a few bytes of
// header can claim 16384 x 16384.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSize>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <variant>

#include "fuzz_input.h"
#include "halvo/io/art_darkness.h"
#include "halvo/io/image_io.h"

namespace {

constexpr std::int64_t kLargestArea = std::int64_t{4096} * 4096;

[[noreturn]] void fail(const char* what) {
    halvo::fuzz::fail("fuzz_load_art", what);
}

// The file each input is written to: one per process, so that parallel jobs do not meet.
const QString& inputPath() {
    static const QString path = halvo::fuzz::inputPathFor(QStringLiteral("halvo-fuzz-art-%1"));
    return path;
}

void writeInput(const std::uint8_t* data, std::size_t size) {
    halvo::fuzz::writeInput(inputPath(), data, size, "fuzz_load_art");
}

bool isTiff(const std::uint8_t* data, std::size_t size) {
    return size >= 4 && ((data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M'));
}

// The value of `count` bytes at `at` in the file's byte order; 0 past the end.
std::uint32_t number(const std::uint8_t* data, std::size_t size, std::size_t at, int count) {
    std::uint32_t value = 0;
    const bool little = data[0] == 'I';
    for (int i = 0; i < count; ++i) {
        const std::size_t from = at + static_cast<std::size_t>(little ? count - 1 - i : i);
        value = (value << 8U) | (from < size ? data[from] : 0U);
    }
    return value;
}

// The area the first directory of a classic TIFF claims; 0 when it does not say. Each side is
// at most 2^32 - 1, so the product is taken unsigned: it cannot wrap in 64 bits.
std::uint64_t tiffArea(const std::uint8_t* data, std::size_t size) {
    const std::size_t directory = number(data, size, 4, 4);
    const std::uint32_t entries = number(data, size, directory, 2);
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    for (std::uint32_t i = 0; i < entries && directory + 2 + 12 * i < size; ++i) {
        const std::size_t entry = directory + 2 + 12 * std::size_t{i};
        const std::uint32_t tag = number(data, size, entry, 2);
        const std::uint32_t type = number(data, size, entry + 2, 2);
        const std::uint32_t value = number(data, size, entry + 8, type == 3 ? 2 : 4);
        if (tag == 256) {
            width = value;
        } else if (tag == 257) {
            height = value;
        }
    }
    return width * height;
}

// Whether a picture the loader would take is too large to fuzz with. BigTIFF is not parsed
// here: it is skipped.
bool tooLargeToFuzz(const std::uint8_t* data, std::size_t size) {
    if (isTiff(data, size)) {
        return number(data, size, 2, 2) != 42 ||
               tiffArea(data, size) > static_cast<std::uint64_t>(kLargestArea);
    }
    const QSize claimed = QImageReader(inputPath()).size();
    const bool loadable = claimed.width() <= halvo::io::kMaxPictureSide &&
                          claimed.height() <= halvo::io::kMaxPictureSide;
    return loadable && std::int64_t{claimed.width()} * claimed.height() > kLargestArea;
}

}  // namespace

extern "C" const char* __asan_default_options() {
    return "max_malloc_fill_size=0";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    writeInput(data, size);
    if (tooLargeToFuzz(data, size)) {
        return 0;
    }
    const auto art = halvo::io::loadArtDarkness(inputPath());
    const auto* refused = std::get_if<halvo::io::LoadError>(&art);
    if (refused != nullptr && refused->message.isEmpty()) {
        fail("a refused file without a reason");
    }
    if (isTiff(data, size)) {
        if (refused == nullptr) {
            const auto& darkness = std::get<halvo::ArtDarkness>(art);
            if (darkness.width < 1 || darkness.height < 1 ||
                darkness.width > halvo::io::kMaxPictureSide ||
                darkness.height > halvo::io::kMaxPictureSide ||
                darkness.darkness.size() != static_cast<std::size_t>(darkness.width) *
                                                static_cast<std::size_t>(darkness.height)) {
                fail("TIFF art outside the size limits or without a darkness a pixel");
            }
        }
        return 0;
    }
    const auto image = halvo::io::loadImage(inputPath());
    const auto* imageRefused = std::get_if<halvo::io::LoadError>(&image);
    if ((refused == nullptr) != (imageRefused == nullptr)) {
        fail("art and picture loading disagree on whether the file loads");
    }
    if (refused != nullptr) {
        if (refused->message != imageRefused->message) {
            fail("art and picture loading refuse the file for different reasons");
        }
        return 0;
    }
    const halvo::ArtDarkness expected = halvo::io::artDarknessOf(std::get<QImage>(image));
    const auto& darkness = std::get<halvo::ArtDarkness>(art);
    if (darkness.width != expected.width || darkness.height != expected.height ||
        darkness.darkness != expected.darkness) {
        fail("art is not the darkness of the picture the loader gives");
    }
    return 0;
}
