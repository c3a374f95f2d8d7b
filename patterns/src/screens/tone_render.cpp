/*
 * Turns a screen's rank table into packed one-bit pixels, and finds the smallest tile that repeats
 * the same tone. Drawing takes two passes: the ranks of each needed domain row are first compared
 * with the black count and laid out as a long run of bits, then each picture row is copied out of
 * one such run at the phase rankRun gives. The second pass reads what the first wrote, so the
 * first must finish before it starts. The tile search works on the screen's pixels alone and needs
 * no picture.
 */
#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "halvo/patterns/parallel_bands.h"
#include "halvo/patterns/screen.h"
#include "halvo/patterns/smallest_repeat.h"

namespace halvo {

namespace {

constexpr std::int64_t kRowsPerBand = 64;

// Copies rowBytes bytes of bits starting at bit `phase` of source into target.
void copyBits(const std::uint8_t* source, std::int64_t phase, std::uint8_t* target,
              std::size_t rowBytes) {
    // Bit 0 is a byte's highest. With phase 11 the copy starts at source byte 1 with shift 3, so
    // target byte 0 takes that byte's low five bits and the top three of byte 2. A non-zero shift
    // therefore reads source byte phase / 8 + rowBytes, which the caller has to provide.
    const std::uint8_t* from = source + phase / 8;
    const auto shift = static_cast<unsigned>(phase % 8);
    if (shift == 0) {
        std::memcpy(target, from, rowBytes);
        return;
    }
    for (std::size_t i = 0; i < rowBytes; ++i) {
        target[i] = static_cast<std::uint8_t>((static_cast<unsigned>(from[i]) << shift) |
                                              (static_cast<unsigned>(from[i + 1]) >> (8 - shift)));
    }
}

std::uint8_t tailMask(std::int32_t width) {
    // Width 13 leaves 5 bits in the last byte and gives 0xF8; a multiple of 8 uses the whole byte
    // and gives 0xFF.
    const auto tailBits = static_cast<unsigned>(width % 8);
    return static_cast<std::uint8_t>(tailBits == 0 ? 0xFFU : (0xFFU << (8 - tailBits)) & 0xFFU);
}

}  // namespace

void drawTone(const ToneScreen& screen, BitPicture& picture) {
    drawToneRegion(screen, picture, 0, 0);
}

// Picture pixel (x, y) shows tone pixel (left + x, top + y), so regions drawn separately join
// without a seam. Whole rows are overwritten, whatever the picture held before.
void drawToneRegion(const ToneScreen& screen, BitPicture& picture, std::int64_t left,
                    std::int64_t top) {
    if (picture.empty()) {
        return;
    }
    const std::size_t rowBytes = picture.rowBytes();
    const std::int64_t period = screen.repeat_;
    // From top 0, a picture shorter than the domain meets only its first rows, so the others need
    // not be expanded. Any other top may start mid-domain and wrap round, so all rows are
    // prepared.
    const std::int64_t domainRows =
        top == 0 ? std::min<std::int64_t>(screen.rows_, picture.height()) : screen.rows_;
    // Each domain row's bits repeated far enough that a row of the picture can be copied out
    // from any phase within one period (reading one byte past the row's last).
    const std::size_t bits = static_cast<std::size_t>(period) + 8 * (rowBytes + 1);
    const std::size_t bytesPerRow = (bits + 7) / 8;
    std::vector<std::uint8_t> repeated(bytesPerRow * static_cast<std::size_t>(domainRows), 0);
    // Each row fills its own bytesPerRow bytes, so bands never write to the same byte.
    forEachBand(domainRows, 1, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t row = begin; row < end; ++row) {
            const std::int32_t* ranks = screen.ranks() + row * period;
            std::uint8_t* out = repeated.data() + static_cast<std::size_t>(row) * bytesPerRow;
            std::int64_t x = 0;
            for (std::size_t bit = 0; bit < bits; ++bit) {
                if (ranks[x] < screen.blackCount_) {
                    out[bit / 8] = static_cast<std::uint8_t>(out[bit / 8] | (0x80U >> (bit % 8)));
                }
                x = x + 1 == period ? 0 : x + 1;
            }
        }
    });
    const std::uint8_t lastByteMask = tailMask(picture.width());
    forEachBand(picture.height(), kRowsPerBand, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t y = begin; y < end; ++y) {
            // Pixel (x, y) is domain pixel (x - steps x shift mod period, y mod rows).
            const ToneScreen::RankRun run = screen.rankRun(left, top + y);
            // The run points at the start of its domain row, so the distance from the table's
            // start is a whole number of periods.
            const std::int64_t row = (run.ranks - screen.ranks()) / period;
            const std::int64_t phase = run.column;
            auto target = picture.row(static_cast<std::int32_t>(y));
            copyBits(repeated.data() + static_cast<std::size_t>(row) * bytesPerRow, phase,
                     target.data(), rowBytes);
            // Clears the bits past the picture's width, which the copy filled with tone.
            target[rowBytes - 1] = static_cast<std::uint8_t>(target[rowBytes - 1] & lastByteMask);
        }
    });
}

Outcome<BitPicture> renderTone(const ToneScreen& screen, std::int64_t width, std::int64_t height) {
    auto picture = BitPicture::blank(width, height);
    if (picture) {
        drawTone(screen, picture.value());
    }
    return picture;
}

Outcome<TileSize> toneTile(const ToneScreen& screen) {
    const std::int64_t period = screen.latticeRepeat();
    const std::int64_t rows = std::gcd(screen.superCellSide().x, screen.superCellSide().y);
    // The tone repeats with the lattice, which holds (period, 0) and (0, period); its true
    // repeats along x and y divide those. A fundamental domain is period x rows.
    const auto repeatsWith = [&](std::int64_t dx, std::int64_t dy) {
        // One domain is enough, since every other pixel repeats one in it; for a side of (4, 2)
        // that is 10 x 2 pixels.
        for (std::int64_t y = 0; y < rows; ++y) {
            for (std::int64_t x = 0; x < period; ++x) {
                if (screen.black(x, y) != screen.black(x + dx, y + dy)) {
                    return false;
                }
            }
        }
        return true;
    };
    const std::int64_t width =
        smallestRepeatDividing(period, [&](std::int64_t d) { return repeatsWith(d, 0); });
    const std::int64_t height =
        smallestRepeatDividing(period, [&](std::int64_t d) { return repeatsWith(0, d); });
    // Checked before the sides are narrowed to 32 bits.
    if (width > kMaxTileSide || height > kMaxTileSide) {
        return Outcome<TileSize>::failure("the tone repeats only every " + std::to_string(width) +
                                          " x " + std::to_string(height) + " px, over the " +
                                          std::to_string(kMaxTileSide) +
                                          "-pixel limit of a tile side");
    }
    return TileSize{static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
}

}  // namespace halvo
