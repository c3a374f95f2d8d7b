/*
 * Keeps a picture's colours in one vector and lends out its rows as spans into it.
 */
#include "halvo/patterns/picture.h"

#include <algorithm>

namespace halvo {

Picture::Picture(std::int32_t width, std::int32_t height, Colour fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)) {
    // A side of 0 or less empties both, so 0 x 5 becomes 0 x 0.
    if (width_ == 0 || height_ == 0) {
        width_ = 0;
        height_ = 0;
    }
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill);
}

std::span<Colour> Picture::row(std::int32_t y) {
    return {pixels_.data() + index(0, y), static_cast<std::size_t>(width_)};
}

std::span<const Colour> Picture::row(std::int32_t y) const {
    return {pixels_.data() + index(0, y), static_cast<std::size_t>(width_)};
}

}  // namespace halvo
