#include "random_block.h"

#include <array>

#include "cpu/intrinsics.h"

// SplitMix64 outputs depend only on the draw's index: draw k of a block is the mix of
// start + k * golden, so each 64-bit vector lane mixes its own state. A block is two vectors
// whose lanes the in-lane shuffle _mm*_shuffle_ps(first, second) puts back in order: within each
// 128 bits, two draws from the first vector, then two from the second.
namespace halvo::detail {
namespace {

constexpr std::uint64_t kMix1 = 0xBF58476D1CE4E5B9ULL;
constexpr std::uint64_t kMix2 = 0x94D049BB133111EBULL;

// One draw at a time, each from its own state, as RandomSource::next mixes it.
std::size_t fillPlain(std::uint64_t start, std::span<std::int32_t> out, std::uint32_t n,
                      std::int32_t shift) {
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::uint64_t z = start + (i + 1) * kSplitMixGolden;
        z = (z ^ (z >> 30U)) * kMix1;
        z = (z ^ (z >> 27U)) * kMix2;
        const auto r = static_cast<std::uint32_t>((z ^ (z >> 31U)) >> 32U);
        out[i] = static_cast<std::int32_t>(r % n) - shift;
    }
    return out.size();
}

#if defined(__x86_64__)

// The states of the first and second vectors of a block of 4 * kPairs draws.
template <std::size_t kPairs>
std::array<std::uint64_t, 4 * kPairs> laneStates(std::uint64_t start) {
    std::array<std::uint64_t, 4 * kPairs> states{};
    for (std::size_t lane = 0; lane < 2 * kPairs; ++lane) {
        const std::uint64_t draw = (lane / 2) * 4 + lane % 2 + 1;
        states[lane] = start + draw * kSplitMixGolden;
        states[2 * kPairs + lane] = start + (draw + 2) * kSplitMixGolden;
    }
    return states;
}

// The remainder on AVX2 is the scalar source's own method (Lemire, Kaser and Kurz, "Faster
// remainder by direct computation"): with m = ceil(2^64 / n), r mod n is the high 64 bits of
// (m * r mod 2^64) * n for every 32-bit r and n (m wraps to 0 for n = 1, giving 0). The lanes
// build it from 32 x 32 -> 64-bit products without loss: with low = a * 2^32 + b, the high half
// of low * n is (a * n + ((b * n) >> 32)) >> 32, and a * n + ((b * n) >> 32) <= (2^32 - 1)^2 +
// 2^32 - 1 < 2^64 cannot wrap, so it is exact for every n from 1 to 2^32 - 1.
struct Avx2Constants {
    __m256i mix1Low, mix1High, mix2Low, mix2High, mLow, mHigh, n, shift;
};

[[gnu::target("avx2")]] __m256i splat(std::uint64_t v) {
    return _mm256_set1_epi64x(static_cast<long long>(v));
}

[[gnu::target("avx2")]] Avx2Constants avx2Constants(std::uint32_t n, std::int32_t shift) {
    const std::uint64_t m = ~std::uint64_t{0} / n + 1;
    return {splat(kMix1 & 0xFFFFFFFFU),
            splat(kMix1 >> 32U),
            splat(kMix2 & 0xFFFFFFFFU),
            splat(kMix2 >> 32U),
            splat(m & 0xFFFFFFFFU),
            splat(m >> 32U),
            splat(n),
            _mm256_set1_epi32(shift)};
}

// The draw of each state, in the low 32 bits of its lane (the high 32 bits are left undefined).
// The second product is needed only in bits 32 to 63, the sum of the cross products' low halves
// and the high half of the low product; the output's last step, (z ^ (z >> 31)) >> 32, is
// h ^ (h >> 31) on those 32 bits h.
[[gnu::target("avx2")]] __m256i drawAvx2(__m256i z, const Avx2Constants& c) {
    z = _mm256_xor_si256(z, _mm256_srli_epi64(z, 30));
    const __m256i cross1 = _mm256_add_epi64(_mm256_mul_epu32(z, c.mix1High),
                                            _mm256_mul_epu32(_mm256_srli_epi64(z, 32), c.mix1Low));
    z = _mm256_add_epi64(_mm256_mul_epu32(z, c.mix1Low), _mm256_slli_epi64(cross1, 32));
    z = _mm256_xor_si256(z, _mm256_srli_epi64(z, 27));
    const __m256i cross2 = _mm256_add_epi64(_mm256_mul_epu32(z, c.mix2High),
                                            _mm256_mul_epu32(_mm256_srli_epi64(z, 32), c.mix2Low));
    const __m256i high =
        _mm256_add_epi32(cross2, _mm256_srli_epi64(_mm256_mul_epu32(z, c.mix2Low), 32));
    return _mm256_xor_si256(high, _mm256_srli_epi32(high, 31));
}

// Each lane's draw mod n, in the high 32 bits of its lane.
[[gnu::target("avx2")]] __m256i remainderAvx2(__m256i r, const Avx2Constants& c) {
    const __m256i low = _mm256_add_epi64(_mm256_mul_epu32(r, c.mLow),
                                         _mm256_slli_epi64(_mm256_mul_epu32(r, c.mHigh), 32));
    return _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(low, 32), c.n),
                            _mm256_srli_epi64(_mm256_mul_epu32(low, c.n), 32));
}

[[gnu::target("avx2")]] std::size_t fillAvx2(std::uint64_t start, std::span<std::int32_t> out,
                                             std::uint32_t n, std::int32_t shift) {
    constexpr std::size_t kBlock = 8;
    const Avx2Constants c = avx2Constants(n, shift);
    const auto states = laneStates<kBlock / 4>(start);
    __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(states.data()));
    __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(states.data() + 4));
    const __m256i step = splat(kBlock * kSplitMixGolden);
    const std::size_t whole = out.size() - out.size() % kBlock;
    for (std::size_t i = 0; i < whole; i += kBlock) {
        const __m256 values = _mm256_shuffle_ps(
            _mm256_castsi256_ps(remainderAvx2(drawAvx2(first, c), c)),
            _mm256_castsi256_ps(remainderAvx2(drawAvx2(second, c), c)), _MM_SHUFFLE(3, 1, 3, 1));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.data() + i),
                            _mm256_sub_epi32(_mm256_castps_si256(values), c.shift));
        first = _mm256_add_epi64(first, step);
        second = _mm256_add_epi64(second, step);
    }
    return whole;
}

// AVX-512DQ multiplies 64-bit lanes outright; the remainder goes through doubles, with
// x = 2^52 + r (r's bits under the exponent of 2^52). q = floor(fma(r, 1/n, 0.5/n)) is r div n
// exactly: the computed value is (r + 0.5) / n within a relative 2^-51, so within 2^-19 / n for
// r < 2^32, while (r + 0.5) / n lies at least 0.5 / n from every integer. Then x - q * n =
// 2^52 + r mod n is an integer below 2^53, exact, whose low 32 bits are the remainder.
struct Avx512Constants {
    __m512i mix1, mix2, exponent;
    __m512d twoTo52, reciprocal, halfReciprocal, n;
    __m512i shift;
};

constexpr double kTwoTo52 = 4503599627370496.0;

[[gnu::target("avx512f,avx512dq")]] Avx512Constants avx512Constants(std::uint32_t n,
                                                                    std::int32_t shift) {
    const double divisor = n;
    return {_mm512_set1_epi64(static_cast<long long>(kMix1)),
            _mm512_set1_epi64(static_cast<long long>(kMix2)),
            _mm512_set1_epi64(0x4330000000000000LL),
            _mm512_set1_pd(kTwoTo52),
            _mm512_set1_pd(1.0 / divisor),
            _mm512_set1_pd(0.5 / divisor),
            _mm512_set1_pd(divisor),
            _mm512_set1_epi32(shift)};
}

// 2^52 + r mod n per lane, as a double's bits, where r is the draw of the lane's state.
[[gnu::target("avx512f,avx512dq")]] __m512i remainderOfDrawAvx512(__m512i z,
                                                                  const Avx512Constants& c) {
    z = _mm512_xor_si512(z, _mm512_srli_epi64(z, 30));
    z = _mm512_mullo_epi64(z, c.mix1);
    z = _mm512_xor_si512(z, _mm512_srli_epi64(z, 27));
    z = _mm512_mullo_epi64(z, c.mix2);
    constexpr int kXorThenOr = 0xBE;
    const __m512d x = _mm512_castsi512_pd(_mm512_ternarylogic_epi64(
        _mm512_srli_epi64(z, 32), _mm512_srli_epi64(z, 63), c.exponent, kXorThenOr));
    const __m512d q = _mm512_floor_pd(
        _mm512_fmadd_pd(_mm512_sub_pd(x, c.twoTo52), c.reciprocal, c.halfReciprocal));
    return _mm512_castpd_si512(_mm512_fnmadd_pd(q, c.n, x));
}

[[gnu::target("avx512f,avx512dq")]] std::size_t fillAvx512(std::uint64_t start,
                                                           std::span<std::int32_t> out,
                                                           std::uint32_t n, std::int32_t shift) {
    constexpr std::size_t kBlock = 16;
    const Avx512Constants c = avx512Constants(n, shift);
    const auto states = laneStates<kBlock / 4>(start);
    __m512i first = _mm512_loadu_si512(states.data());
    __m512i second = _mm512_loadu_si512(states.data() + 8);
    constexpr std::uint64_t kStep = kBlock * kSplitMixGolden;
    const __m512i step = _mm512_set1_epi64(static_cast<long long>(kStep));
    const std::size_t whole = out.size() - out.size() % kBlock;
    for (std::size_t i = 0; i < whole; i += kBlock) {
        const __m512 values = _mm512_shuffle_ps(
            _mm512_castsi512_ps(remainderOfDrawAvx512(first, c)),
            _mm512_castsi512_ps(remainderOfDrawAvx512(second, c)), _MM_SHUFFLE(2, 0, 2, 0));
        _mm512_storeu_si512(out.data() + i, _mm512_sub_epi32(_mm512_castps_si512(values), c.shift));
        first = _mm512_add_epi64(first, step);
        second = _mm512_add_epi64(second, step);
    }
    return whole;
}

#endif

constexpr std::array kBlockKernels {
#if defined(__x86_64__)
    BlockKernel{CpuLevel::Avx512, "avx512", fillAvx512},
        BlockKernel{CpuLevel::Avx2, "avx2", fillAvx2},
#endif
        BlockKernel{CpuLevel::Plain, "plain", fillPlain},
};

}  // namespace

const RunnableKernels<BlockFill>& blockKernels() {
    static const auto family = runnableFamily(kBlockKernels);
    return family;
}

}  // namespace halvo::detail
