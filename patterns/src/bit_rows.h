#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "halvo/patterns/picture.h"

// Rows of pixels written straight from a row of coverage bits, in the widest stores the processor
// has; visible here for their tests.
namespace halvo::detail {

// Writes pixel x of row, 0 <= x < row.size(), as `set` where bit x of bits (bit x % 64 of word
// x / 64) is 1 and as `clear` where it is 0. bits holds at least
// (row.size() + 63) / 64 + 1 words. The
// stores bypass the cache where the processor has them: for rows written once, read much later.
using BitRowWriter = void (*)(std::span<Colour> row, const std::uint64_t* bits, Colour set,
                              Colour clear);

struct BitRowKernel {
    const char* name;
    BitRowWriter write;
};

// The writers this processor can run, fastest first; the last is the plain one, always there.
std::span<const BitRowKernel> supportedBitRowWriters();

// The fastest supported writer, chosen on the first call.
BitRowWriter chosenBitRowWriter();

}  // namespace halvo::detail
