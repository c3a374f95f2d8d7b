#pragma once

#include <cstdint>

// Division that rounds toward minus infinity, for lattice coordinates of any sign.
namespace halvo::screens {

// The largest q with q x divisor <= value; divisor > 0.
inline std::int64_t floorDiv(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

// value - floorDiv(value, divisor) x divisor, in [0, divisor); divisor > 0.
inline std::int64_t floorMod(std::int64_t value, std::int64_t divisor) {
    return value - floorDiv(value, divisor) * divisor;
}

}  // namespace halvo::screens
