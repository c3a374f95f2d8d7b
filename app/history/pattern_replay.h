#pragma once

#include <cstdint>
#include <functional>

#include "halvo/patterns/canvas.h"
#include "halvo/patterns/frame.h"
#include "halvo/patterns/generators.h"
#include "halvo/patterns/random.h"
#include "halvo/patterns/shape_log.h"

namespace halvo::app {

// How Frame2 came to show what it shows, kept so that a vector save can draw it again shape
// by shape: the last pattern click (its generator with the parameters it read, and the second
// it seeded its random source with), or nothing once a transfer has put a picture there.
// Clicks keep the frame's fastest drawing path; the shapes are only made when they are saved.
class PatternReplay {
  public:
    using Draw = std::function<void(Canvas&, RandomSource&, DotCountDisplay&)>;

    // Frame2 was just drawn by draw, with a random source seeded at `second`.
    void remember(Draw draw, std::int64_t second);
    // Frame2 now holds a picture no pattern made.
    void forget();

    // Frame2's shapes over its base picture: the last pattern drawn again, or, when there is
    // none or drawing it again does not give frame2's picture, that picture as the base.
    ShapeLog shapesOf(const Frame& frame2) const;

  private:
    Draw draw_;
    std::int64_t second_ = 0;
};

}  // namespace halvo::app
