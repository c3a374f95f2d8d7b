#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "halvo/patterns/canvas.h"
#include "halvo/patterns/generators.h"
#include "halvo/patterns/random.h"

namespace halvo::testing {

// One call a generator made on its canvas.
struct CanvasCall {
    enum class Kind { Brush, Pen, Fill, Ellipse } kind;
    Rect rect{};
    Colour colour = 0;

    friend bool operator==(const CanvasCall&, const CanvasCall&) = default;
};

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

// A 1600 x 1600 canvas that records every call instead of drawing.
class RecordingCanvas final : public Canvas {
  public:
    std::int32_t width() const override { return 1600; }
    std::int32_t height() const override { return 1600; }
    void setBrushColour(Colour c) override { calls.push_back(brushCall(c)); }
    void setPenColour(Colour c) override { calls.push_back(penCall(c)); }
    void FillRect(Rect r) override { calls.push_back(fillCall(r)); }
    using Canvas::Ellipse;
    void Ellipse(Rect box) override { calls.push_back(ellipseCall(box)); }

    std::vector<CanvasCall> calls;
};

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
