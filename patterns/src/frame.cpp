#include "halvo/patterns/frame.h"

#include <utility>

namespace halvo {

Frame::Frame(std::int32_t controlWidth, std::int32_t controlHeight)
    : controlWidth_(controlWidth), controlHeight_(controlHeight) {}

void Frame::FillRect(Rect r) { fillRect(picture(), r, brush_); }

void Frame::Ellipse(Rect box) {
    const Rect b = normalized(box);
    created();
    if (b.isEmpty()) {
        return;
    }
    if (pending_ && extendsRun(b)) {
        pending_->lastLeft = b.left;
        return;
    }
    Picture& target = picture();
    const bool gatherable = brush_ == pen_ && b.width() <= EllipseShapeCache::kMaxCachedSide &&
                            b.height() <= EllipseShapeCache::kMaxCachedSide;
    if (!gatherable) {
        paintEllipse(target, b, brush_, pen_, shapes_);
        return;
    }
    pending_ = PendingRun{&shapes_.shape(b.width(), b.height()), b, b.left, brush_};
}

// A solid box of the pending run's size and row, at most the run's narrowest row to the right
// of its last box, joins the run: on every row the union stays one unbroken span.
bool Frame::extendsRun(Rect box) const {
    const PendingRun& run = *pending_;
    return brush_ == pen_ && brush_ == run.colour && box.top == run.firstBox.top &&
           box.width() == run.firstBox.width() && box.height() == run.firstBox.height() &&
           box.left >= run.lastLeft && box.left - run.lastLeft <= run.shape->narrowestRow();
}

void Frame::flushRun() const {
    if (!pending_) {
        return;
    }
    const PendingRun run = *pending_;
    pending_.reset();
    paintEllipseRun(*picture_, *run.shape, run.firstBox.left, run.lastLeft, run.firstBox.top,
                    run.colour);
}

Rect Frame::ClipRect() {
    const Picture& p = picture();
    return {0, 0, p.width(), p.height()};
}

void Frame::CopyRect(Rect to, Frame& source, Rect from) {
    Picture& target = picture();
    if (&source == this) {
        const Picture copy = target;
        scaleCopy(target, to, copy, from);
        return;
    }
    scaleCopy(target, to, source.picture(), from);
}

Picture& Frame::created() {
    if (!picture_) {
        picture_.emplace(controlWidth_, controlHeight_, kWhite);
    }
    return *picture_;
}

Picture& Frame::picture() {
    created();
    flushRun();
    return *picture_;
}

const Picture* Frame::pictureIfAny() const {
    flushRun();
    return picture_ ? &*picture_ : nullptr;
}

void Frame::replacePicture(Picture p) {
    pending_.reset();
    picture_ = std::move(p);
}

}  // namespace halvo
