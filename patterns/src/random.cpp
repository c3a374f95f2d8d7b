#include "halvo/patterns/random.h"

#include <ctime>
#include <utility>

namespace halvo {

std::int64_t systemSeconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

RandomSource::RandomSource(SecondsClock clock) : clock_(std::move(clock)) {}

void RandomSource::Reseed() {
    state_ = static_cast<std::uint64_t>(clock_());
}

}  // namespace halvo
