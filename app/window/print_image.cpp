/*
 * Turns pictures into images for printing, at one bit a pixel where they are black and white. Both
 * packing loops use the same layout, the leftmost pixel in a byte's highest bit, but start from
 * opposite sides: printableImage clears a row to black and sets white bits, printableEnlarged
 * fills with white and clears black bits.
 */
#include "print_image.h"

#include <algorithm>

#include "halvo/io/image_io.h"

namespace halvo::app {

bool isBilevel(const Picture& picture) {
    return std::ranges::all_of(picture.pixels(),
                               [](Colour c) { return c == kBlack || c == kWhite; });
}

QImage printableImage(const Picture& picture) {
    if (picture.empty() || !isBilevel(picture)) {
        return io::toQImage(picture);
    }
    QImage bits(picture.width(), picture.height(), QImage::Format_Mono);
    // Black first: Qt's PDF engine keeps a 1-bit image as a bitmap only with this table.
    bits.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        uchar* line = bits.scanLine(y);
        std::fill_n(line, bits.bytesPerLine(), uchar{0});
        const std::span<const Colour> row = picture.row(y);
        for (std::int32_t x = 0; x < picture.width(); ++x) {
            if (row[static_cast<std::size_t>(x)] == kWhite) {
                // Pixel 10 is in byte 1, under the mask 0x80 >> 2 = 0x20.
                line[x / 8] |= static_cast<uchar>(0x80U >> (x % 8));
            }
        }
    }
    return bits;
}

QImage printableEnlarged(const BitPicture& bits, int width, int height, int scale) {
    QImage image(width, height, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    image.fill(1);
    for (int y = 0; y < height; ++y) {
        // With scale 3, output rows 0 to 2 all read source row 0. Rows past the source keep the
        // white fill.
        const int sy = y / scale;
        if (sy >= bits.height()) {
            break;
        }
        uchar* line = image.scanLine(y);
        const int columns = std::min(width, bits.width() * scale);
        for (int x = 0; x < columns; ++x) {
            if (bits.black(x / scale, sy)) {
                line[x / 8] &= static_cast<uchar>(~(0x80U >> (x % 8)));
            }
        }
    }
    return image;
}

}  // namespace halvo::app
