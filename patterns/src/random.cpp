#include "halvo/patterns/random.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "halvo/patterns/parallel_bands.h"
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
    fillShifted(out, r, r / 2);
}

namespace {

// Fills that many draws or more are cut into bands of kDrawsPerBand, drawn on every core.
constexpr std::size_t kParallelDraws = std::size_t{1} << 16U;
constexpr std::int64_t kDrawsPerBand = std::int64_t{1} << 14U;

// (raw output mod n) - shift for the states start + (i + 1) * golden into out[i]: the active
// level's blocks, then the plain kernel (whose block is one draw) for the rest.
void fillFrom(std::uint64_t start, std::span<std::int32_t> out, std::uint32_t n,
              std::int32_t shift) {
    const std::size_t done = detail::chosenBlockFill()(start, out, n, shift);
    if (done < out.size()) {
        static const detail::BlockFill plain = detail::supportedBlockKernels().back().function;
        plain(start + detail::kSplitMixGolden * done, out.subspan(done), n, shift);
    }
}

}  // namespace

// Draw i depends only on the state and i, so a band starting at draw b starts from the state
// b draws on: any cut into bands gives the same values.
void RandomSource::fillShifted(std::span<std::int32_t> out, std::int32_t n, std::int32_t shift) {
    if (n <= 0) {
        std::fill(out.begin(), out.end(), -shift);
        return;
    }
    const auto divisor = static_cast<std::uint32_t>(n);
    if (out.size() < kParallelDraws) {
        fillFrom(state_, out, divisor, shift);
    } else {
        const std::uint64_t start = state_;
        forEachBand(static_cast<std::int64_t>(out.size()), kDrawsPerBand,
                    [&](std::int64_t begin, std::int64_t end) {
                        const auto first = static_cast<std::size_t>(begin);
                        fillFrom(start + detail::kSplitMixGolden * first,
                                 out.subspan(first, static_cast<std::size_t>(end - begin)), divisor,
                                 shift);
                    });
    }
    state_ += detail::kSplitMixGolden * out.size();
}

void RandomSource::jitterAhead(std::uint64_t ahead, std::span<std::int32_t> out,
                               std::int32_t r) const {
    if (r <= 0) {
        std::fill(out.begin(), out.end(), -(r / 2));
        return;
    }
    fillFrom(state_ + detail::kSplitMixGolden * ahead, out, static_cast<std::uint32_t>(r), r / 2);
}

void RandomSource::skip(std::uint64_t draws) {
    state_ += detail::kSplitMixGolden * draws;
}

}  // namespace halvo
