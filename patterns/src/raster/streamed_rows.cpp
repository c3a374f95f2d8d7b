/*
 * Fills rows of pixels from coverage bits or copies them from a buffer, in several widths that
 * give the same result. Each vector version writes single pixels until the destination is aligned,
 * then streams whole vectors, fences, and finishes with single pixels. The kernels sit in two
 * constant tables, which the accessors at the end reduce to those the CPU can run.
 */
#include "streamed_rows.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "cpu/intrinsics.h"

namespace halvo::detail {
namespace {

bool bitAt(const std::uint64_t* bits, std::size_t x) {
    return ((bits[x / 64] >> (x % 64)) & 1U) != 0;
}

// The 32 bits from bit x on (bits past the row's words read as whatever the padding holds).
std::uint32_t bitsFrom(const std::uint64_t* bits, std::size_t x) {
    // Starting at byte x / 8 lets the 32 bits straddle two words, and the shift drops at most 7 of
    // the 64 read. This relies on little-endian words and on the spare word after the row: with 64
    // pixels, x = 48 reads bytes 6 to 13, past word 0.
    std::uint64_t window = 0;
    std::memcpy(&window, reinterpret_cast<const unsigned char*>(bits) + x / 8, sizeof window);
    return static_cast<std::uint32_t>(window >> (x % 8));
}

void writePlain(std::span<Colour> row, const std::uint64_t* bits, Colour set, Colour clear) {
    for (std::size_t x = 0; x < row.size(); ++x) {
        row[x] = bitAt(bits, x) ? set : clear;
    }
}

#if defined(__x86_64__)

// Pixels one by one up to the first address a multiple of `alignment` bytes; returns the next.
std::size_t writeUpToAligned(std::span<Colour> row, const std::uint64_t* bits, Colour set,
                             Colour clear, std::uintptr_t alignment) {
    // A streaming store faults on an address that is not a multiple of its size. With 4-byte
    // pixels and a row 48 bytes past a 64-byte boundary, 4 pixels go singly. A row that ends
    // sooner returns row.size(), so no vector is stored.
    std::size_t x = 0;
    for (; x < row.size() && reinterpret_cast<std::uintptr_t>(&row[x]) % alignment != 0; ++x) {
        row[x] = bitAt(bits, x) ? set : clear;
    }
    return x;
}

void writeTail(std::span<Colour> row, const std::uint64_t* bits, Colour set, Colour clear,
               std::size_t x) {
    for (; x < row.size(); ++x) {
        row[x] = bitAt(bits, x) ? set : clear;
    }
}

// Sixteen pixels a store: the sixteen bits are the store's blend mask.
[[gnu::target("avx512f")]] void writeAvx512(std::span<Colour> row, const std::uint64_t* bits,
                                            Colour set, Colour clear) {
    std::size_t x = writeUpToAligned(row, bits, set, clear, 64);
    const __m512i on = _mm512_set1_epi32(static_cast<int>(set));
    const __m512i off = _mm512_set1_epi32(static_cast<int>(clear));
    for (; x + 16 <= row.size(); x += 16) {
        // The cast keeps the low 16 of the 32 bits, bit i for pixel x + i; a 1 picks from on.
        const auto mask = static_cast<__mmask16>(bitsFrom(bits, x));
        _mm512_stream_si512(reinterpret_cast<__m512i*>(&row[x]),
                            _mm512_mask_blend_epi32(mask, off, on));
    }
    // Streaming stores are weakly ordered: without the fence another thread could see a later "row
    // done" flag before the pixels.
    _mm_sfence();
    writeTail(row, bits, set, clear, x);
}

// Eight pixels a store: each lane keeps the bit of its own pixel and compares it to that bit.
[[gnu::target("avx2")]] void writeAvx2(std::span<Colour> row, const std::uint64_t* bits, Colour set,
                                       Colour clear) {
    std::size_t x = writeUpToAligned(row, bits, set, clear, 32);
    const __m256i on = _mm256_set1_epi32(static_cast<int>(set));
    const __m256i off = _mm256_set1_epi32(static_cast<int>(clear));
    const __m256i lanes = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    for (; x + 8 <= row.size(); x += 8) {
        // For coverage 0b101, lane 2 gets 5 & 4 = 4, its own bit, so chosen is all ones there and
        // all four bytes come from on; lane 1 gets 5 & 2 = 0 and takes off.
        const __m256i eight = _mm256_set1_epi32(static_cast<int>(bitsFrom(bits, x) & 0xFFU));
        const __m256i chosen = _mm256_cmpeq_epi32(_mm256_and_si256(eight, lanes), lanes);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(&row[x]),
                            _mm256_blendv_epi8(off, on, chosen));
    }
    _mm_sfence();
    writeTail(row, bits, set, clear, x);
}

#endif

void copyPlain(std::span<Colour> row, const Colour* pixels) {
    std::copy(pixels, pixels + row.size(), row.begin());
}

#if defined(__x86_64__)

// Pixels one by one up to the first address a multiple of `alignment` bytes; returns the next.
std::size_t copyUpToAligned(std::span<Colour> row, const Colour* pixels, std::uintptr_t alignment) {
    std::size_t i = 0;
    for (; i < row.size() && reinterpret_cast<std::uintptr_t>(&row[i]) % alignment != 0; ++i) {
        row[i] = pixels[i];
    }
    return i;
}

// The target attribute enables AVX-512F for this function alone, so it may run only where the CPU
// has it. Only row is brought to alignment; pixels may sit at any offset from it, hence the
// unaligned load.
[[gnu::target("avx512f")]] void copyAvx512(std::span<Colour> row, const Colour* pixels) {
    std::size_t i = copyUpToAligned(row, pixels, 64);
    for (; i + 16 <= row.size(); i += 16) {
        _mm512_stream_si512(reinterpret_cast<__m512i*>(&row[i]), _mm512_loadu_si512(pixels + i));
    }
    _mm_sfence();
    std::copy(pixels + i, pixels + row.size(), row.begin() + static_cast<std::ptrdiff_t>(i));
}

[[gnu::target("avx2")]] void copyAvx2(std::span<Colour> row, const Colour* pixels) {
    std::size_t i = copyUpToAligned(row, pixels, 32);
    for (; i + 8 <= row.size(); i += 8) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(&row[i]),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i)));
    }
    _mm_sfence();
    std::copy(pixels + i, pixels + row.size(), row.begin() + static_cast<std::ptrdiff_t>(i));
}

// Four pixels a store; SSE2 is part of every x86-64 processor.
void copySse2(std::span<Colour> row, const Colour* pixels) {
    std::size_t i = copyUpToAligned(row, pixels, 16);
    for (; i + 4 <= row.size(); i += 4) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(&row[i]),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i)));
    }
    _mm_sfence();
    std::copy(pixels + i, pixels + row.size(), row.begin() + static_cast<std::ptrdiff_t>(i));
}

#endif

// Order matters: callers are promised the fastest first and the plain one last. Off x86-64 the
// plain entry alone remains.
constexpr std::array kBitRowWriters {
#if defined(__x86_64__)
    BitRowKernel{CpuLevel::Avx512, "avx512", writeAvx512},
        BitRowKernel{CpuLevel::Avx2, "avx2", writeAvx2},
#endif
        BitRowKernel{CpuLevel::Plain, "plain", writePlain},
};

constexpr std::array kRowCopiers {
#if defined(__x86_64__)
    RowCopyKernel{CpuLevel::Avx512, "avx512", copyAvx512},
        RowCopyKernel{CpuLevel::Avx2, "avx2", copyAvx2},
        RowCopyKernel{CpuLevel::Sse2, "sse2", copySse2},
#endif
        RowCopyKernel{CpuLevel::Plain, "plain", copyPlain},
};

}  // namespace

// The table is reduced on the first call only; a function-local static is initialised once even
// when threads arrive together.
const RunnableKernels<BitRowWriter>& bitRowWriters() {
    static const auto family = runnableFamily(kBitRowWriters);
    return family;
}

const RunnableKernels<RowCopier>& rowCopiers() {
    static const auto family = runnableFamily(kRowCopiers);
    return family;
}

}  // namespace halvo::detail
