/*
 * Runs a click against a recorder instead of a frame, to keep or count its shape calls, and
 * compares pictures pixel by pixel.
 */
#include "replay.h"

#include <cstring>
#include <utility>

namespace halvo::bench {
ShapeList record(const Click& c, std::int32_t width, std::int32_t height) {
    ShapeRecorder recorder(width, height);
    RandomSource random = fixedRandom();
    runClick(c, recorder, random);
    return {std::move(recorder.calls), recorder.shapes};
}

std::size_t countShapes(const Click& c) {
    ShapeRecorder counter(1600, 1600, false);
    RandomSource random = fixedRandom();
    runClick(c, counter, random);
    return counter.shapes;
}

std::size_t differingPixels(const Picture& picture, const unsigned char* bits,
                            std::ptrdiff_t strideBytes) {
    std::size_t differing = 0;
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        const auto row = picture.row(y);
        const unsigned char* line = bits + strideBytes * y;
        for (std::size_t x = 0; x < row.size(); ++x) {
            std::uint32_t other = 0;
            // Copying the four bytes avoids assuming that the foreign buffer is aligned for 32-bit
            // reads.
            std::memcpy(&other, line + 4 * x, sizeof other);
            // XOR leaves the differing bits and the mask drops the top byte: 0xFF112233 against
            // 0x00112233 gives 0xFF000000, masked to 0, so they match.
            differing += ((other ^ row[x]) & 0xFFFFFFU) != 0 ? 1U : 0U;
        }
    }
    return differing;
}

}  // namespace halvo::bench
