#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "halvo/patterns/picture.h"
#include "replay.h"

namespace halvo::bench {

// A general-purpose 2-D library drawing recorded shape lists, without anti-aliasing, onto its
// own 1600 x 1600 32-bit image, kept from one list to the next as a window keeps its picture.
class Rasteriser {
  public:
    Rasteriser() = default;
    Rasteriser(const Rasteriser&) = delete;
    Rasteriser& operator=(const Rasteriser&) = delete;
    virtual ~Rasteriser() = default;

    // A short lower-case name for counters: "cairo", "qpainter".
    virtual std::string_view name() const = 0;
    // Draws every call, in order; all pixels are written when it returns.
    virtual void draw(std::span<const ShapeCall> calls) = 0;
    // How many pixels of its image differ from `picture` (1600 x 1600) in RGB.
    virtual std::size_t differingFrom(const Picture& picture) const = 0;
};

// The rasterisers this build has: Cairo and QPainter where their libraries were found.
std::vector<std::unique_ptr<Rasteriser>> availableRasterisers();

#ifdef HALVO_BENCH_CAIRO
std::unique_ptr<Rasteriser> makeCairoRasteriser();
#endif
#ifdef HALVO_BENCH_QPAINTER
std::unique_ptr<Rasteriser> makeQPainterRasteriser();
#endif

}  // namespace halvo::bench
