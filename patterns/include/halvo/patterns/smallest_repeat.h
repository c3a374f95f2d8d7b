#pragma once

#include <concepts>

namespace halvo {

// The smallest divisor d of `side` for which repeats(d) holds, trying 1 upward; side itself
// when no smaller divisor does (repeats(side) is not asked). `side` is at least 1. It finds a
// picture's smallest period along one direction from a period it is known to have: every
// period of a periodic picture divides that one's multiples, so only divisors need trying.
template <std::integral Side, class Repeats>
Side smallestRepeatDividing(Side side, Repeats repeats) {
    for (Side d = 1; d < side; ++d) {
        if (side % d == 0 && repeats(d)) {
            return d;
        }
    }
    return side;
}

}  // namespace halvo
