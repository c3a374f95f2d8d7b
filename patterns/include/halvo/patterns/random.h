#pragma once

#include <cstdint>
#include <functional>
#include <random>

namespace halvo {

// The calendar clock as whole seconds; the window passes the system clock, tests and the
// renderer a fixed second.
using SecondsClock = std::function<std::int64_t()>;

// The system's calendar clock in whole seconds.
std::int64_t systemSeconds();

// The process's one pseudo-random state: std::mt19937 seeded with the second the clock
// gives (taken mod 2^32), its raw 32-bit outputs reduced by mod. The same second gives the
// same sequence on every machine and build.
class RandomSource {
  public:
    explicit RandomSource(SecondsClock clock);

    // Seeds the generator from the clock; draws nothing.
    void Reseed();
    // 0 when n <= 0, drawing nothing; otherwise draws one value r and returns r mod n.
    std::int32_t RandomBelow(std::int32_t n);
    // RandomBelow(r) - r / 2: always 0 for r of 0 or 1; r of 0 draws nothing.
    std::int32_t Jitter(std::int32_t r);

  private:
    SecondsClock clock_;
    std::mt19937 engine_;
};

}  // namespace halvo
