/*
 * Keeps a bounded record of drawn rectangles and ellipses over an optional base picture, each
 * shape holding one-byte indices into a shared palette. Adding past the shape or colour limit
 * drops the shapes and ignores later ones until clear().
 */
#include "halvo/patterns/shape_log.h"

#include <algorithm>
#include <utility>

namespace halvo {
namespace {

// Palette indices are one byte.
constexpr std::size_t kMaxColours = 256;

static_assert(sizeof(Rect) == 16);

}  // namespace

ShapeLog::ShapeLog(std::int32_t width, std::int32_t height, std::size_t capacity)
    : width_(width), height_(height), capacity_(capacity) {}

void ShapeLog::clear() {
    base_.reset();
    entries_.clear();
    palette_.clear();
    overflowed_ = false;
}

void ShapeLog::addRect(Rect r, Colour fill) {
    // A rectangle over the whole picture hides all before it, so the log restarts, which also ends
    // an overflow.
    if (r.left <= 0 && r.top <= 0 && r.right >= width_ && r.bottom >= height_) {
        clear();
    }
    add(Kind::Rect, r, fill, fill);
}

void ShapeLog::addEllipse(Rect box, Colour fill, Colour outline) {
    add(Kind::Ellipse, normalized(box), fill, outline);
}

void ShapeLog::setPicture(Picture p) {
    clear();
    base_ = std::move(p);
}

ShapeLog::Shape ShapeLog::operator[](std::size_t i) const {
    const Entry& e = entries_[i];
    return {e.kind, e.box, palette_[e.fill], palette_[e.outline]};
}

void ShapeLog::add(Kind kind, Rect box, Colour fill, Colour outline) {
    // Tested before the palette lookup, so a shape outside the picture uses up neither a colour
    // slot nor capacity.
    if (overflowed_ || box.isEmpty() || clipToPicture(box, width_, height_).isEmpty()) {
        return;
    }
    const std::optional<std::uint8_t> f = paletteIndex(fill);
    const std::optional<std::uint8_t> o = paletteIndex(outline);
    if (!f || !o || entries_.size() >= capacity_) {
        overflow();
        return;
    }
    entries_.push_back({box, kind, *f, *o});
}

// The palette slot of c, added if new; nullopt when the palette is full.
std::optional<std::uint8_t> ShapeLog::paletteIndex(Colour c) {
    const auto found = std::find(palette_.begin(), palette_.end(), c);
    if (found != palette_.end()) {
        return static_cast<std::uint8_t>(found - palette_.begin());
    }
    if (palette_.size() >= kMaxColours) {
        return std::nullopt;
    }
    palette_.push_back(c);
    // At most 256 colours are held, so the highest index is 255 and the cast loses nothing.
    return static_cast<std::uint8_t>(palette_.size() - 1);
}

// Gives the shapes' memory back; the base stays, though the frame's picture replaces it.
void ShapeLog::overflow() {
    overflowed_ = true;
    // Swapping with an empty temporary frees the buffer; clear() on the vector would keep its
    // capacity.
    std::vector<Entry>().swap(entries_);
}

}  // namespace halvo
