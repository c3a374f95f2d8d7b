/*
 * Runs the remembered drawing function again on a scratch frame that logs its shapes, and returns
 * that log only if the pixels equal the shown picture; otherwise the picture itself becomes the
 * base.
 */
#include "pattern_replay.h"

#include <utility>

namespace halvo::app {
namespace {

class NoDotCount final : public DotCountDisplay {
  public:
    void ShowDotCount(std::int32_t /*n*/) override {}
};

}  // namespace

void PatternReplay::remember(Draw draw, std::int64_t second) {
    draw_ = std::move(draw);
    second_ = second;
}

void PatternReplay::forget() {
    draw_ = nullptr;
}

ShapeLog PatternReplay::shapesOf(const Frame& frame2) const {
    ShapeLog log(frame2.width(), frame2.height());
    const Picture* shown = frame2.pictureIfAny();
    if (shown == nullptr) {
        return log;
    }
    if (draw_) {
        Frame again(frame2.width(), frame2.height());
        LoggingCanvas canvas(again, log);
        // Answers the remembered second on every call, so the generator draws from the same seed
        // again.
        RandomSource random([second = second_] { return second; });
        NoDotCount dots;
        draw_(canvas, random, dots);
        if (again.picture() == *shown) {
            return log;
        }
    }
    log.setPicture(*shown);
    return log;
}

}  // namespace halvo::app
