/*
 * Fills spans with pseudo-random integers drawn from one 64-bit state, which Reseed takes from the
 * clock. A draw depends only on the state and its index, so the const methods read draws further
 * on without moving the state. The fill methods read from offset 0 and then skip what they used.
 */
#include "halvo/patterns/random.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "random_block.h"

namespace halvo {

std::int64_t systemSeconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

RandomSource::RandomSource(SecondsClock clock) : clock_(std::move(clock)) {}

void RandomSource::Reseed() {
    state_ = static_cast<std::uint64_t>(clock_());
}

void RandomSource::fillBelow(std::span<std::int32_t> out, std::int32_t n) {
    fillShifted(out, n, 0);
}

void RandomSource::fillJitter(std::span<std::int32_t> out, std::int32_t r) {
    // An r of 5 gives -2 to 2; an r of 4 gives -2 to 1.
    fillShifted(out, r, r / 2);
}

namespace {

// (raw output mod n) - shift for the states start + (i + 1) * golden into out[i]: the active
// level's blocks, then the plain kernel (whose block is one draw) for the rest.
void fillFrom(std::uint64_t start, std::span<std::int32_t> out, std::uint32_t n,
              std::int32_t shift) {
    const std::size_t done = detail::blockKernels().chosen(start, out, n, shift);
    if (done < out.size()) {
        static const detail::BlockFill plain = detail::blockKernels().kernels.back().function;
        // With 20 draws and blocks of 8, done is 16, so the plain kernel starts 16 steps on.
        plain(start + detail::kSplitMixGolden * done, out.subspan(done), n, shift);
    }
}

}  // namespace

void RandomSource::fillShifted(std::span<std::int32_t> out, std::int32_t n, std::int32_t shift) {
    shiftedAhead(0, out, n, shift);
    // A range of zero or less uses no draws, so the state stays put.
    if (n > 0) {
        skip(out.size());
    }
}

void RandomSource::belowAhead(std::uint64_t ahead, std::span<std::int32_t> out,
                              std::int32_t n) const {
    shiftedAhead(ahead, out, n, 0);
}

void RandomSource::jitterAhead(std::uint64_t ahead, std::span<std::int32_t> out,
                               std::int32_t r) const {
    shiftedAhead(ahead, out, r, r / 2);
}

void RandomSource::shiftedAhead(std::uint64_t ahead, std::span<std::int32_t> out, std::int32_t n,
                                std::int32_t shift) const {
    if (n <= 0) {
        std::fill(out.begin(), out.end(), -shift);
        return;
    }
    fillFrom(state_ + detail::kSplitMixGolden * ahead, out, static_cast<std::uint32_t>(n), shift);
}

void RandomSource::skip(std::uint64_t draws) {
    // Unsigned wraparound makes one jump equal to that many single steps.
    state_ += detail::kSplitMixGolden * draws;
}

}  // namespace halvo
