#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <vector>

#include "halvo/io/image_io.h"
#include "halvo/io/line_art.h"
#include "temp_folder.h"

namespace halvo {
namespace {

using LineArtTest = halvo::testing::TempFolderTest;

// Grey 127 is darker than half grey, 128 is not, in colour and in grey pictures; a black
// pixel counts by how opaque it is; pure red and blue are dark.
TEST(LineArt, APixelDarkerThanHalfGreyIsALine) {
    QImage image(6, 1, QImage::Format_ARGB32);
    const std::vector<QRgb> colours{qRgb(127, 127, 127), qRgb(128, 128, 128), qRgba(0, 0, 0, 100),
                                    qRgba(0, 0, 0, 200), qRgb(255, 0, 0),     qRgb(0, 0, 255)};
    for (int x = 0; x < 6; ++x) {
        image.setPixel(x, 0, colours[static_cast<std::size_t>(x)]);
    }
    const std::vector<bool> black{true, false, false, true, true, true};
    for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_Grayscale8}) {
        const BitPicture bits = io::halfGreyBits(image.convertToFormat(format));
        for (int x = 0; x < 6; ++x) {
            if (format == QImage::Format_ARGB32 || x < 2) {
                EXPECT_EQ(bits.black(x, 0), black[static_cast<std::size_t>(x)])
                    << "pixel " << x << " of format " << format;
            }
        }
    }
}

// One-bit images read by their colours, whichever index holds black.
TEST(LineArt, OneBitImagesKeepTheirDarkColour) {
    for (const bool blackFirst : {true, false}) {
        QImage image(10, 2, QImage::Format_Mono);
        image.setColorTable(blackFirst ? QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}
                                       : QList<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)});
        image.fill(blackFirst ? 1 : 0);
        image.setPixel(3, 1, blackFirst ? 0 : 1);
        const BitPicture bits = io::halfGreyBits(image);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 10; ++x) {
                EXPECT_EQ(bits.black(x, y), x == 3 && y == 1) << x << "," << y;
            }
        }
    }
}

// A page wider than a picture Halvo loads elsewhere is read, with the resolution it records.
TEST_F(LineArtTest, APageBeyondThePictureLimitIsRead) {
    QImage image(io::kMaxPictureSide + 20, 3, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    image.setPixel(io::kMaxPictureSide + 5, 2, 1);
    image.setDotsPerMeterX(47244);
    image.setDotsPerMeterY(47244);
    ASSERT_TRUE(image.save(path("wide.png")));
    auto loaded = io::loadLineArt(path("wide.png"));
    ASSERT_TRUE(std::holds_alternative<io::LineArt>(loaded))
        << std::get<io::LoadError>(loaded).message.toStdString();
    const io::LineArt& art = std::get<io::LineArt>(loaded);
    EXPECT_EQ(art.bits.width(), io::kMaxPictureSide + 20);
    EXPECT_EQ(art.dpi, 1200);
    EXPECT_TRUE(art.bits.black(io::kMaxPictureSide + 5, 2));
    EXPECT_DOUBLE_EQ(blackPercent(art.bits), 100.0 / (3.0 * (io::kMaxPictureSide + 20)));
}

}  // namespace
}  // namespace halvo
