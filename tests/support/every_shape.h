#pragma once

#include <array>
#include <cstddef>

#include "halvo/patterns/screen.h"

namespace halvo::testing {

// Every dot shape the engine offers, in its order.
inline constexpr auto kEveryShape = [] {
    std::array<SpotShape, kSpotShapes.size()> shapes{};
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        shapes[i] = kSpotShapes[i].shape;
    }
    return shapes;
}();

}  // namespace halvo::testing
