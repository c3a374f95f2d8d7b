#pragma once

#include <cmath>
#include <cstddef>

#include "halvo/patterns/filled_shapes.h"

namespace halvo::testing {

// The signed area of a ring by the shoelace formula.
inline double ringArea(const Ring& ring) {
    double twice = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const SheetPoint p = ring[i];
        const SheetPoint q = ring[(i + 1) % ring.size()];
        twice += p.x * q.y - q.x * p.y;
    }
    return twice / 2;
}

// The area of a shape: the sum of its rings' signed areas, taken positive.
inline double shapeArea(const FilledShape& shape) {
    double area = 0;
    for (const Ring& ring : shape.rings) {
        area += ringArea(ring);
    }
    return std::abs(area);
}

// The length of all the shape's rings.
inline double perimeterOf(const FilledShape& shape) {
    double length = 0;
    for (const Ring& ring : shape.rings) {
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const SheetPoint p = ring[i];
            const SheetPoint q = ring[(i + 1) % ring.size()];
            length += std::hypot(q.x - p.x, q.y - p.y);
        }
    }
    return length;
}

}  // namespace halvo::testing
