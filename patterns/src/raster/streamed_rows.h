#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "cpu/cpu_level.h"
#include "halvo/patterns/picture.h"

// Rows of pixels written past the cache, in the widest stores the processor has: from a row of
// coverage bits, or copied from a row buffer. Visible here for their tests.
namespace halvo::detail {

// Writes pixel x of row, 0 <= x < row.size(), as `set` where bit x of bits (bit x % 64 of word
// x / 64) is 1 and as `clear` where it is 0. bits holds at least
// (row.size() + 63) / 64 + 1 words. The
// stores bypass the cache where the processor has them: for rows written once, read much later.
using BitRowWriter = void (*)(std::span<Colour> row, const std::uint64_t* bits, Colour set,
                              Colour clear);

using BitRowKernel = Kernel<BitRowWriter>;

// The writers the active CPU level runs, fastest first (the last is the plain one), and the
// fastest.
const RunnableKernels<BitRowWriter>& bitRowWriters();

// Copies pixels[0, row.size()) over row (pixels holds at least that many; the two do not
// overlap), with stores that bypass the cache where the processor has them.
using RowCopier = void (*)(std::span<Colour> row, const Colour* pixels);

using RowCopyKernel = Kernel<RowCopier>;

// The copiers the active CPU level runs, fastest first (the last is the plain one), and the
// fastest.
const RunnableKernels<RowCopier>& rowCopiers();

}  // namespace halvo::detail
