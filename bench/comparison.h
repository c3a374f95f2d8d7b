#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <span>

#include "clicks.h"
#include "rasterisers.h"

namespace halvo::bench {

// Records the click's shape list once, then draws it in paired rounds with Halvo's Frame, the
// plain one-shape-at-a-time path and every rasteriser, until about a second has passed (at
// least one round). The benchmark's time is Halvo's median; the counters give each other
// path's median ratio to Halvo within its round ("cairo_ratio", "qpainter_ratio",
// "plain_ratio"), whether Frame and the plain path drew the same pixels ("same_pixels" 1 or 0)
// and the share of pixels each rasteriser drew differently ("cairo_differs_pct"). Register it
// with Iterations(1) and UseManualTime().
void compareClick(benchmark::State& state, const Click& click,
                  std::span<const std::unique_ptr<Rasteriser>> rasterisers);

}  // namespace halvo::bench
