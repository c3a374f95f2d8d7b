#include "halvo/patterns/reference.h"

#include <cstdlib>

namespace halvo {
namespace {

// Whether the centre of pixel (x, y) lies on or inside the ellipse inscribed in the box:
// with n = 2x + 1 - w and m = 2y + 1 - h, the centre's distances from the box's middle in
// half-pixels, (n / w)^2 + (m / h)^2 <= 1.
bool centreInside(std::int64_t w, std::int64_t h, std::int64_t x, std::int64_t y) {
    const std::int64_t n = 2 * x + 1 - w;
    const std::int64_t m = 2 * y + 1 - h;
    return n * n * h * h + m * m * w * w <= w * w * h * h;
}

bool covered(std::int64_t w, std::int64_t h, std::int64_t x, std::int64_t y) {
    if (x < 0 || x >= w || y < 0 || y >= h) {
        return false;
    }
    if (centreInside(w, h, x, y)) {
        return true;
    }
    // The middle row(s) reach both sides of the box.
    if (std::abs(2 * y + 1 - h) <= 1) {
        return true;
    }
    // A row no centre reaches keeps its middle pixel(s), so the ellipse touches top and bottom.
    // Looking from the middle column outwards finds a centre inside at once when there is one.
    for (std::int64_t offset = 0; offset <= w / 2; ++offset) {
        if (centreInside(w, h, w / 2 - offset, y) || centreInside(w, h, w / 2 + offset, y)) {
            return false;
        }
    }
    return std::abs(2 * x + 1 - w) <= 1;
}

}  // namespace

EllipsePixel ellipsePixel(std::int64_t width, std::int64_t height, std::int64_t x, std::int64_t y) {
    if (!covered(width, height, x, y)) {
        return EllipsePixel::Outside;
    }
    const bool inner = covered(width, height, x - 1, y) && covered(width, height, x + 1, y) &&
                       covered(width, height, x, y - 1) && covered(width, height, x, y + 1);
    return inner ? EllipsePixel::Fill : EllipsePixel::Outline;
}

void replay(std::span<const ShapeCall> calls, Canvas& canvas) {
    for (const ShapeCall& call : calls) {
        switch (call.kind) {
            case ShapeCall::Kind::Brush:
                canvas.setBrushColour(call.colour);
                break;
            case ShapeCall::Kind::Pen:
                canvas.setPenColour(call.colour);
                break;
            case ShapeCall::Kind::Fill:
                canvas.FillRect(call.rect);
                break;
            case ShapeCall::Kind::Ellipse:
                canvas.Ellipse(call.rect);
                break;
        }
    }
}

}  // namespace halvo
