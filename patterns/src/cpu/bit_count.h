#pragma once

#include <cstddef>
#include <cstdint>

#include "cpu/cpu_level.h"

// Kernels that count set bits, behind blackPercent, visible here for their tests.
namespace halvo::detail {

// The set bits of the size bytes from bytes (any alignment, size 0 included).
using BitCount = std::int64_t (*)(const std::uint8_t* bytes, std::size_t size);

using BitCountKernel = Kernel<BitCount>;

// The kernels the active CPU level runs, fastest first, and the fastest; the last is the plain
// one.
const RunnableKernels<BitCount>& bitCountKernels();

}  // namespace halvo::detail
