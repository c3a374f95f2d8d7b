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
    fillShifted(out, r, r / 2);
}

void RandomSource::fillShifted(std::span<std::int32_t> out, std::int32_t n, std::int32_t shift) {
    if (n <= 0) {
        std::fill(out.begin(), out.end(), -shift);
        return;
    }
    const std::size_t done =
        detail::chosenBlockFill()(state_, out, static_cast<std::uint32_t>(n), shift);
    state_ += detail::kSplitMixGolden * done;
    for (std::int32_t& value : out.subspan(done)) {
        value = RandomBelow(n) - shift;
    }
}

}  // namespace halvo
