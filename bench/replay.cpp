#include "replay.h"

#include <cstring>

namespace halvo::bench {
namespace {

// A Frame2-sized canvas that keeps every call, or only counts the shapes when `keep` is false.
class Recorder final : public Canvas {
  public:
    Recorder(std::int32_t width, std::int32_t height, bool keep)
        : width_(width), height_(height), keep_(keep) {}

    std::int32_t width() const override { return width_; }
    std::int32_t height() const override { return height_; }
    void setBrushColour(Colour c) override { add({ShapeCall::Kind::Brush, c, {}}); }
    void setPenColour(Colour c) override { add({ShapeCall::Kind::Pen, c, {}}); }
    void FillRect(Rect r) override { addShape({ShapeCall::Kind::Fill, 0, r}); }
    using Canvas::Ellipse;
    void Ellipse(Rect box) override { addShape({ShapeCall::Kind::Ellipse, 0, box}); }

    ShapeList list;

  private:
    void add(const ShapeCall& call) {
        if (keep_) {
            list.calls.push_back(call);
        }
    }
    void addShape(const ShapeCall& call) {
        ++list.shapes;
        add(call);
    }

    std::int32_t width_;
    std::int32_t height_;
    bool keep_;
};

}  // namespace

ShapeList record(const Click& c, std::int32_t width, std::int32_t height) {
    Recorder recorder(width, height, true);
    RandomSource random = fixedRandom();
    runClick(c, recorder, random);
    return std::move(recorder.list);
}

std::size_t countShapes(const Click& c) {
    Recorder counter(1600, 1600, false);
    RandomSource random = fixedRandom();
    runClick(c, counter, random);
    return counter.list.shapes;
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

PlainCanvas::PlainCanvas(std::int32_t width, std::int32_t height)
    : picture_(width, height, kWhite) {}

void PlainCanvas::FillRect(Rect r) {
    fillRect(picture_, r, brush_);
}

void PlainCanvas::Ellipse(Rect box) {
    paintEllipse(picture_, box, brush_, pen_, shapes_);
}

std::size_t differingPixels(const Picture& picture, const unsigned char* bits,
                            std::ptrdiff_t strideBytes) {
    std::size_t differing = 0;
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        const auto row = picture.row(y);
        const unsigned char* line = bits + strideBytes * y;
        for (std::size_t x = 0; x < row.size(); ++x) {
            std::uint32_t other = 0;
            std::memcpy(&other, line + 4 * x, sizeof other);
            differing += ((other ^ row[x]) & 0xFFFFFFU) != 0 ? 1U : 0U;
        }
    }
    return differing;
}

}  // namespace halvo::bench
