#include "halvo/patterns/frame.h"

#include <utility>

namespace halvo {

Frame::Frame(std::int32_t controlWidth, std::int32_t controlHeight)
    : controlWidth_(controlWidth), controlHeight_(controlHeight) {}

// A fill of the whole picture hides everything drawn before it, so it is only remembered and
// written together with whatever comes next; other fills join the gathered shapes.
void Frame::FillRect(Rect r) {
    const Picture& target = created();
    if (clipToPicture(r, target.width(), target.height()) ==
        Rect{0, 0, target.width(), target.height()}) {
        gathered_.discard();
        layered_.discard();
        background_ = brush_;
        return;
    }
    if (!layered_.empty()) {
        writeGathered();
    }
    if (!gathered_.addRect(r, brush_, target.width(), target.height())) {
        writeGathered();
        gathered_.addRect(r, brush_, target.width(), target.height());
    }
}

void Frame::addEllipse(Rect box) {
    const Rect b = normalized(box);
    Picture& target = created();
    if (b.isEmpty()) {
        return;
    }
    // While ellipses are layered, the following ones join them too: going back and forth
    // between the two batches would write the picture once per change.
    const bool solid =
        brush_ == pen_ && b.width() <= DotBatch::kMaxSide && b.height() <= DotBatch::kMaxSide;
    if (!solid || !layered_.empty()) {
        if (!gathered_.empty()) {
            writeGathered();
        }
        layered_.add(b, brush_, pen_);
        if (layered_.full()) {
            writeGathered();
        }
        return;
    }
    if (!layered_.empty()) {
        writeGathered();
    }
    if (!gathered_.add(b, brush_, target.width(), target.height(), shapes_)) {
        writeGathered();
        gathered_.add(b, brush_, target.width(), target.height(), shapes_);
    }
}

// Writes whatever is gathered over the pending background, if any; at most one of the two
// batches holds anything at a time.
void Frame::writeGathered() const {
    if (!gathered_.empty()) {
        gathered_.writeInto(*picture_, background_);
    } else if (!layered_.empty()) {
        layered_.writeInto(*picture_, background_);
    } else if (background_) {
        streamFill(*picture_, *background_);
    }
    background_.reset();
}

Rect Frame::ClipRect() {
    const Picture& p = created();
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
    writeGathered();
    return *picture_;
}

const Picture* Frame::pictureIfAny() const {
    writeGathered();
    return picture_ ? &*picture_ : nullptr;
}

void Frame::replacePicture(Picture p) {
    gathered_.discard();
    layered_.discard();
    background_.reset();
    picture_ = std::move(p);
}

}  // namespace halvo
