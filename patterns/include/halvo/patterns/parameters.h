#pragma once

#include <cstdint>

namespace halvo {

// The range of one parameter scroll bar: its Min, Max, start position and track step.
struct ParameterRange {
    std::int32_t minimum;
    std::int32_t maximum;
    std::int32_t start;
    std::int32_t largeChange;

    bool contains(std::int32_t v) const { return v >= minimum && v <= maximum; }
};

inline constexpr ParameterRange kSize1Range{0, 20, 5, 5};
inline constexpr ParameterRange kSize2Range{0, 20, 10, 5};
inline constexpr ParameterRange kSpacingRange{1, 50, 40, 5};
inline constexpr ParameterRange kRandomRange{0, 40, 0, 5};
inline constexpr ParameterRange kTileRatioRange{1, 5, 4, 2};
inline constexpr ParameterRange kCornerRatioRange{1, 20, 5, 5};

// The four pattern parameters as the generators read them. The generators expect values
// inside the ranges above; spacing of at least 1 keeps every division defined.
struct PatternParameters {
    std::int32_t size1 = kSize1Range.start;
    std::int32_t size2 = kSize2Range.start;
    std::int32_t spacing = kSpacingRange.start;
    std::int32_t random = kRandomRange.start;
};

}  // namespace halvo
