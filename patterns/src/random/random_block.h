#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "cpu/cpu_level.h"

// Block kernels behind RandomSource::fillBelow and fillJitter, visible here for their tests.
namespace halvo::detail {

// SplitMix64's state step.
inline constexpr std::uint64_t kSplitMixGolden = 0x9E3779B97F4A7C15ULL;

// Writes (raw output mod n) - shift for the states start + (i + 1) * golden into out[i], for
// a whole number of the kernel's blocks from the front of out; returns how many it wrote (less
// than one block of out is left for the caller). n must be at least 1.
using BlockFill = std::size_t (*)(std::uint64_t start, std::span<std::int32_t> out, std::uint32_t n,
                                  std::int32_t shift);

using BlockKernel = Kernel<BlockFill>;

// The kernels the active CPU level runs, fastest first, and the fastest; the last is the plain
// one, whose block is one draw, so it fills all of out.
const RunnableKernels<BlockFill>& blockKernels();

}  // namespace halvo::detail
