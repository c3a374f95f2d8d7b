/*
 * Turns a tone value into a black and white grain by comparing the ranks of a repeating square
 * array with a count of black cells. Arrays are built once per side and seed and shared between
 * screens. Drawing first renders one period of each cell row as packed bits, then repeats those
 * bytes across and down the sheet.
 */
#include "halvo/patterns/sand_screen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

#include "blue_noise_ranks.h"
#include "halvo/patterns/parallel_bands.h"

namespace halvo {

namespace {

// Rows of the sheet a worker draws at a time.
constexpr std::int64_t kRowsPerBand = 64;

bool isPowerOfTwo(std::int32_t side) {
    return side > 0 && (side & (side - 1)) == 0;
}

// x mod period in [0, period).
std::int64_t wrapped(std::int64_t x, std::int64_t period) {
    // C++ remainders take the sign of x: -3 % 8 is -3, which becomes 5.
    const std::int64_t rest = x % period;
    return rest < 0 ? rest + period : rest;
}

}  // namespace

std::shared_ptr<const SandArray> SandArray::forSeed(std::uint64_t seed, std::int32_t side) {
    if (!isPowerOfTwo(side) || side < 8 || side > 1024) {
        throw std::invalid_argument(
            "a sand array's side must be a power of two from 8 to 1024, not " +
            std::to_string(side));
    }
    static std::mutex guard;
    static std::map<std::pair<std::int32_t, std::uint64_t>, std::shared_ptr<const SandArray>> made;
    // The lock is held while an array is built, so two callers never build the same one, but
    // requests for other seeds wait too. If building throws, the slot stays null and the next call
    // tries again.
    const std::scoped_lock lock(guard);
    auto& array = made[{side, seed}];
    if (array == nullptr) {
        array =
            std::shared_ptr<const SandArray>(new SandArray(side, sand::blueNoiseRanks(side, seed)));
    }
    return array;
}

Outcome<SandScreen> SandScreen::make(const SandRequest& request) {
    if (!kSandGrainRange.contains(request.grain)) {
        return Outcome<SandScreen>::failure("a sand grain of " + std::to_string(request.grain) +
                                            " px is out of range: it must be " +
                                            std::to_string(kSandGrainRange.minimum) + " to " +
                                            std::to_string(kSandGrainRange.maximum));
    }
    // Both ranges are checked before forSeed(), so a refused request never pays for building an
    // array.
    if (!kValueSetting.contains(request.valuePercent)) {
        return Outcome<SandScreen>::failure("the tone value must be 0 to 100 %");
    }
    return SandScreen(SandArray::forSeed(request.seed), request);
}

std::int64_t SandScreen::blackCells(double valuePercent) const {
    // With 4096 cells, 33 % is 1351.68 and gives 1352 black cells. Ranks start at 0 and are
    // compared with <, so 0 % blackens none and 100 % all.
    return std::llround(std::clamp(valuePercent, 0.0, 100.0) / 100 *
                        static_cast<double>(array_->cells()));
}

std::uint32_t SandScreen::threshold(std::int64_t x, std::int64_t y) const {
    const std::int64_t tile = tileSide();
    // Wrapping comes before the division so that negative positions land in the right cell: with a
    // tile of 24 and a grain of 3, x = -1 wraps to 23, cell 7.
    return array_->rank(static_cast<std::int32_t>(wrapped(x, tile) / grain()),
                        static_cast<std::int32_t>(wrapped(y, tile) / grain()));
}

void drawSandTone(BitPicture& sheet, const SandScreen& screen, double valuePercent,
                  std::int64_t left, std::int64_t top) {
    if (sheet.empty()) {
        return;
    }
    const auto blackCells = static_cast<std::uint64_t>(screen.blackCells(valuePercent));
    const SandArray& array = screen.array();
    const std::int32_t grain = screen.grain();
    // One tile row of bytes per row of cells, from sheet column left on; the tile's side is a
    // multiple of 8 pixels.
    const std::int64_t tileSide = screen.tileSide();
    const auto tileBytes = static_cast<std::size_t>(tileSide) / 8;
    // Starting the tile at the sheet's left edge keeps every later copy on whole bytes, with no
    // shifting. Sheets drawn with matching left and top continue one another's grain.
    const std::int64_t firstColumn = wrapped(left, tileSide);
    std::vector<std::uint8_t> tileRows(static_cast<std::size_t>(array.side()) * tileBytes, 0);
    // Each band writes only the bytes of its own cell rows, so the workers need no lock.
    forEachBand(array.side(), 16, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t row = begin; row < end; ++row) {
            std::uint8_t* bytes = &tileRows[static_cast<std::size_t>(row) * tileBytes];
            for (std::int32_t x = 0; x < tileSide; ++x) {
                const auto column = static_cast<std::int32_t>((firstColumn + x) % tileSide);
                if (array.rank(column / grain, static_cast<std::int32_t>(row)) < blackCells) {
                    bytes[x / 8] |= static_cast<std::uint8_t>(
                        0x80U >> (static_cast<unsigned>(x) % 8U));  // NOLINT
                }
            }
        }
    });
    // Each sheet row: its tile row, then what is written so far copied after itself until the
    // row is full, the bits past the width cleared.
    const std::size_t rowBytes = sheet.rowBytes();
    const auto tailBits = static_cast<unsigned>(sheet.width()) % 8U;
    // The leftmost pixel is the highest bit: a width of 13 leaves 5 bits in the last byte, and the
    // mask is 0xF8.
    const auto tailMask =
        static_cast<std::uint8_t>(tailBits == 0 ? 0xFFU : 0xFFU << (8U - tailBits));
    forEachBand(sheet.height(), kRowsPerBand, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t y = begin; y < end; ++y) {
            std::uint8_t* out = sheet.row(static_cast<std::int32_t>(y)).data();
            const auto cellRow = static_cast<std::size_t>(wrapped(top + y, tileSide) / grain);
            // What is written stays a whole number of tiles until the last copy, so the pattern
            // keeps its phase. With 8 tile bytes and a 50-byte row it grows 8, 16, 32, 50. No copy
            // is longer than what precedes it, so source and target never overlap, as memcpy
            // requires.
            std::size_t written = std::min(tileBytes, rowBytes);
            std::memcpy(out, &tileRows[cellRow * tileBytes], written);
            while (written < rowBytes) {
                const std::size_t more = std::min(written, rowBytes - written);
                std::memcpy(out + written, out, more);  // NOLINT
                written += more;
            }
            out[rowBytes - 1] &= tailMask;  // NOLINT
        }
    });
}

}  // namespace halvo
