#pragma once

#include <algorithm>
#include <cstdint>

namespace halvo {

// Columns left to right - 1 and rows top to bottom - 1, in picture pixels, y downward.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    // Rectangle sizes as 64-bit values, so that any pair of 32-bit corners fits.
    constexpr std::int64_t width() const { return std::int64_t{right} - left; }
    constexpr std::int64_t height() const { return std::int64_t{bottom} - top; }
    // True when the rectangle covers no pixel (right <= left or bottom <= top).
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }

    friend bool operator==(const Rect&, const Rect&) = default;
};

// The same box with its corners exchanged where right < left or bottom < top.
constexpr Rect normalized(Rect r) {
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
            std::max(r.top, r.bottom)};
}

// The part of r inside the picture (0, 0, width, height); empty when they do not meet.
// The painted primitives and the batches' rectangles clip through it; the dot batch's stamps
// and the layered rows cut each row to the picture themselves.
constexpr Rect clipToPicture(Rect r, std::int32_t width, std::int32_t height) {
    Rect clipped{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width),
                 std::min(r.bottom, height)};
    if (clipped.isEmpty()) {
        return {};
    }
    return clipped;
}

}  // namespace halvo
