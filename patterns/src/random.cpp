#include "halvo/patterns/random.h"

#include <ctime>
#include <utility>

namespace halvo {

std::int64_t systemSeconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

RandomSource::RandomSource(SecondsClock clock) : clock_(std::move(clock)) {}

void RandomSource::Reseed() {
    engine_.seed(
        static_cast<std::mt19937::result_type>(static_cast<std::uint64_t>(clock_()) & 0xFFFFFFFFU));
}

std::int32_t RandomSource::RandomBelow(std::int32_t n) {
    if (n <= 0) {
        return 0;
    }
    return static_cast<std::int32_t>(engine_() % static_cast<std::uint32_t>(n));
}

std::int32_t RandomSource::Jitter(std::int32_t r) {
    return RandomBelow(r) - r / 2;
}

}  // namespace halvo
