#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace halvo {

// The calendar clock as whole seconds; the window passes the system clock, tests and the
// renderer a fixed second.
using SecondsClock = std::function<std::int64_t()>;

// The system's calendar clock in whole seconds.
std::int64_t systemSeconds();

// The process's one pseudo-random state: SplitMix64 (state advanced by 0x9E3779B97F4A7C15,
// output mixed by the two multiply-xorshift rounds, its top 32 bits taken), its state set to
// the second the clock gives. Raw outputs are reduced by mod, so the same second gives the
// same sequence on every machine and build.
class RandomSource {
  public:
    explicit RandomSource(SecondsClock clock);

    // Seeds the generator from the clock; draws nothing.
    void Reseed();

    // 0 when n <= 0, drawing nothing; otherwise draws one value r and returns r mod n.
    std::int32_t RandomBelow(std::int32_t n) {
        if (n <= 0) {
            return 0;
        }
        return static_cast<std::int32_t>(remainder(next(), static_cast<std::uint32_t>(n)));
    }

    // RandomBelow(r) - r / 2: always 0 for r of 0 or 1; r of 0 draws nothing.
    std::int32_t Jitter(std::int32_t r) { return RandomBelow(r) - r / 2; }

    // out[i] = what the i-th of out.size() RandomBelow(n) calls would give, leaving the same state;
    // exact for every n, drawing nothing and filling zeros for n <= 0. Empty out draws nothing.
    void fillBelow(std::span<std::int32_t> out, std::int32_t n);

    // out[i] = what the i-th of out.size() Jitter(r) calls would give, leaving the same state;
    // r <= 0 draws nothing and fills -(r / 2) (0 for r of 0), as Jitter does.
    void fillJitter(std::span<std::int32_t> out, std::int32_t r);

    // What fillBelow(out, n) and fillJitter(out, r) would give once `ahead` more values had
    // been drawn, drawing nothing: the state is only read, so many threads may call them at
    // once.
    void belowAhead(std::uint64_t ahead, std::span<std::int32_t> out, std::int32_t n) const;
    void jitterAhead(std::uint64_t ahead, std::span<std::int32_t> out, std::int32_t r) const;

    // Moves the state on by `draws` draws at once, as that many next() calls would.
    void skip(std::uint64_t draws);

    // The next raw output, 0 to 2^32 - 1.
    std::uint32_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
        return static_cast<std::uint32_t>((z ^ (z >> 31U)) >> 32U);
    }

  private:
    // Fills out with RandomBelow(n) - shift per value: in blocks of the active CPU level's
    // kernel, the rest one draw at a time.
    void fillShifted(std::span<std::int32_t> out, std::int32_t n, std::int32_t shift);
    // RandomBelow(n) - shift per value, as fillShifted gives them `ahead` draws on.
    void shiftedAhead(std::uint64_t ahead, std::span<std::int32_t> out, std::int32_t n,
                      std::int32_t shift) const;

    // r mod n by multiplication with a reciprocal kept for the last n (exact for 32-bit values).
    std::uint32_t remainder(std::uint32_t r, std::uint32_t n) {
        if (n != divisor_) {
            divisor_ = n;
            reciprocal_ = ~std::uint64_t{0} / n + 1;
        }
        __extension__ using Wide = unsigned __int128;
        const std::uint64_t low = reciprocal_ * r;
        return static_cast<std::uint32_t>((static_cast<Wide>(low) * n) >> 64U);
    }

    SecondsClock clock_;
    std::uint64_t state_ = 0;
    std::uint32_t divisor_ = 1;
    std::uint64_t reciprocal_ = 0;
};

}  // namespace halvo
