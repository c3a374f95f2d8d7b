#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "halvo/patterns/canvas.h"
#include "halvo/patterns/generators.h"
#include "halvo/patterns/random.h"
#include "halvo/patterns/reference.h"

namespace halvo::testing {

// The engine's record of canvas calls, under the names these tests use.
using CanvasCall = ShapeCall;
using RecordingCanvas = ShapeRecorder;

inline CanvasCall brushCall(Colour c) {
    return {CanvasCall::Kind::Brush, {}, c};
}
inline CanvasCall penCall(Colour c) {
    return {CanvasCall::Kind::Pen, {}, c};
}
inline CanvasCall fillCall(Rect r) {
    return {CanvasCall::Kind::Fill, r, 0};
}
inline CanvasCall ellipseCall(Rect r) {
    return {CanvasCall::Kind::Ellipse, r, 0};
}

// The rectangles of the calls of one kind (Ellipse boxes or FillRect rectangles), in order.
inline std::vector<Rect> rectsOf(const std::vector<CanvasCall>& calls, CanvasCall::Kind kind) {
    std::vector<Rect> out;
    for (const CanvasCall& c : calls) {
        if (c.kind == kind) {
            out.push_back(c.rect);
        }
    }
    return out;
}

// Remembers what the dot-count label would show.
class DotCountRecorder final : public DotCountDisplay {
  public:
    void ShowDotCount(std::int32_t n) override { shown.push_back(n); }
    std::vector<std::int32_t> shown;
};

// A clock stopped at one second.
inline SecondsClock stoppedAt(std::int64_t second) {
    return [second] { return second; };
}

}  // namespace halvo::testing
