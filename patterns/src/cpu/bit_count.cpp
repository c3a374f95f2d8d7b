#include "bit_count.h"

#include <array>
#include <bit>
#include <cstring>

namespace halvo::detail {
namespace {

// The 64-bit word at bytes, in any alignment.
inline std::uint64_t wordAt(const std::uint8_t* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The set bits of the size bytes from bytes, 64-bit words four at a time (independent sums, so
// the counts overlap), the bytes past the last whole word one by one. Inlined into each kernel,
// so that std::popcount compiles to that kernel's instruction.
[[gnu::always_inline]] inline std::int64_t countBits(const std::uint8_t* bytes, std::size_t size) {
    constexpr std::size_t kWord = sizeof(std::uint64_t);
    std::array<std::int64_t, 4> sums{};
    std::size_t at = 0;
    for (; at + 4 * kWord <= size; at += 4 * kWord) {
        for (std::size_t lane = 0; lane < sums.size(); ++lane) {
            sums[lane] += std::popcount(wordAt(bytes + at + lane * kWord));
        }
    }
    for (; at + kWord <= size; at += kWord) {
        sums[0] += std::popcount(wordAt(bytes + at));
    }
    for (; at < size; ++at) {
        sums[0] += std::popcount(bytes[at]);
    }
    return sums[0] + sums[1] + sums[2] + sums[3];
}

// A software count of each word.
std::int64_t countPlain(const std::uint8_t* bytes, std::size_t size) {
    return countBits(bytes, size);
}

#if defined(__x86_64__)

// One POPCNT instruction a word.
[[gnu::target("popcnt")]] std::int64_t countPopcnt(const std::uint8_t* bytes, std::size_t size) {
    return countBits(bytes, size);
}

#endif

// The AVX2 level includes POPCNT (cpu_level.h); AVX-512 F and DQ hold no wider bit count.
constexpr std::array kBitCountKernels {
#if defined(__x86_64__)
    BitCountKernel{CpuLevel::Avx2, "popcnt", countPopcnt},
#endif
        BitCountKernel{CpuLevel::Plain, "plain", countPlain},
};

}  // namespace

const RunnableKernels<BitCount>& bitCountKernels() {
    static const auto family = runnableFamily(kBitCountKernels);
    return family;
}

}  // namespace halvo::detail
