#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/canvas.h"
#include "halvo/patterns/picture.h"
#include "halvo/patterns/rect.h"

namespace halvo {

class Frame;

// A frame's picture as it stood when the snapshot was taken: none, one bit a pixel or 32 bits a
// pixel, shared with the frame rather than copied, as copies of the snapshot share it too. It
// never changes: a frame copies a picture it shares before it changes it.
class FrameSnapshot {
  public:
    // No picture.
    FrameSnapshot() = default;
    // bits, as a frame that had them put in by replacePicture would show them.
    static FrameSnapshot of(BitPicture bits);

    bool hasPicture() const { return bits_ != nullptr || picture_ != nullptr; }
    // The picture at one bit a pixel; nullptr when there is none or it is at 32 bits.
    const BitPicture* bits() const { return bits_.get(); }
    // The picture at 32 bits a pixel; nullptr when there is none or it is at one bit.
    const Picture* picture() const { return picture_.get(); }
    // The frame's revision the snapshot shows (see Frame::revision).
    std::uint64_t revision() const { return revision_; }

  private:
    friend class Frame;

    std::shared_ptr<BitPicture> bits_;
    std::shared_ptr<Picture> picture_;
    std::uint64_t revision_ = 0;
};

// A picture control and the picture it shows, with its brush and pen (both black at first).
// The picture is absent until the first operation draws on it or reads it, which creates it
// white at the control's size. Ellipses are gathered (small solid dots as one union, other
// ellipses in drawing order) and written together when anything else happens to the frame;
// every read of the picture sees them. Only one of the two batches holds shapes at a time:
// before a shape joins one batch the other is written out, so the order in which shapes were
// drawn never has to be rebuilt across batches.
// While the picture holds only black and white it is kept at one bit a pixel; drawing in any
// other colour, replacing it by a picture with other colours, or reading it through picture()
// or pictureIfAny() widens it to 32 bits, and a fill of the whole picture in black or white
// narrows it again.
// Every change of the picture moves the frame's revision, so that a frame whose revision has not
// moved shows the picture it showed then; snapshots share the picture without copying it.
class Frame final : public Canvas {
  public:
    // A frame whose control is controlWidth x controlHeight (both at least 1).
    Frame(std::int32_t controlWidth, std::int32_t controlHeight);
    ~Frame() override;

    std::int32_t width() const override { return controlWidth_; }
    std::int32_t height() const override { return controlHeight_; }

    Colour brushColour() const { return brush_; }
    Colour penColour() const { return pen_; }
    void setBrushColour(Colour c) override { brush_ = c; }
    void setPenColour(Colour c) override { pen_ = c; }

    void FillRect(Rect r) override;
    using Canvas::Ellipse;
    void Ellipse(Rect box) override;

    // Solid dots of sizes the batch already holds are marked straight into it, without a
    // call each; every other box goes through Ellipse, as do rows of a step below 1.
    void ellipseRow(const BoxRow& row, std::int32_t count) override;
    void ellipseRowMoved(const BoxRow& row, std::span<const std::int32_t> moves) override;
    void ellipseRowOfTwo(const BoxRow& first, const BoxRow& second,
                         std::span<const std::uint8_t> pickSecond) override;
    // Rows are drawn one by one until the batch holds a stamp for their size; the rest are
    // then marked in bands of rows on every core.
    void ellipseRowsMoved(const BoxRow& first, std::int32_t rowStep, std::int32_t rows,
                          std::int32_t count, const RowMoves& movesOf) override;
    // Pairs are drawn one by one until the batch holds stamps for all three sizes; the rest
    // are then marked in bands of pairs on every core.
    void ellipseRowPairs(const BoxRow& plain, const BoxRow& first, const BoxRow& second,
                         std::int32_t rowStep, std::int32_t pairs, std::int32_t count,
                         const RowPicks& picksOf) override;

    // (0, 0, picture width, picture height), creating the picture first if absent.
    Rect ClipRect();
    // Copies rectangle `from` of `source`'s picture, scaled, into rectangle `to` of this
    // frame's picture (the rules of scaleCopy). Creates either picture if absent. Widens
    // neither: a source kept at one bit a pixel is read through the part `from` covers, and
    // a target kept at one bit stays so while what lands in it is black and white.
    void CopyRect(Rect to, Frame& source, Rect from);

    bool hasPicture() const { return picture_ != nullptr || bits_ != nullptr; }
    // The picture at 32 bits a pixel, created if absent and widened if kept at one bit, for
    // reading and writing; the reference holds until the next drawing call on the frame or the
    // next snapshot of it.
    Picture& picture();
    // The picture, or nullptr while the frame has none; does not create it, widens it as
    // picture() does.
    const Picture* pictureIfAny() const;
    // The picture at one bit a pixel while it holds only black and white and has not been
    // widened; nullptr otherwise or while the frame has none. Never creates or widens it.
    const BitPicture* bitsIfBilevel() const;
    // The picture at one bit a pixel for writing black and white into, created if absent;
    // nullptr while it is kept at 32 bits. The pointer holds until the next drawing call or the
    // next snapshot.
    BitPicture* bitsForWriting();
    // Replaces the picture by p, of any size (loading); the control's size stays. A picture of
    // only black and white is kept at one bit a pixel.
    void replacePicture(Picture p);
    // Replaces the picture by bits, of any size, kept at one bit a pixel (a black-and-white
    // sheet handed over without widening); the control's size stays.
    void replacePicture(BitPicture bits);

    // A number that moves with every change of the picture: every drawing call, replacement
    // and restore, every hand-out of picture() or bitsForWriting(), and the picture's creation.
    // Reading never moves it (widening to 32 bits included). Revisions are unique in the
    // process, except that restore gives the frame the snapshot's: two equal revisions of a
    // frame stand for the same picture.
    std::uint64_t revision() const { return revision_; }
    // The picture as it stands, gathered shapes written, shared: nothing is copied.
    FrameSnapshot snapshot() const;
    // Puts the snapshot's picture (none for an empty snapshot) in place of the frame's, shared,
    // and takes the snapshot's revision; gathered shapes are dropped; the control size, the
    // brush and the pen stay.
    void restore(const FrameSnapshot& snapshot);

  private:
    // The two batches of gathered shapes and the cache of ellipse shapes they mark from.
    struct Gathered;

    // The colour of brush and pen while they are the same, the only case dots are stamped.
    std::optional<Colour> solidColour() const {
        return brush_ == pen_ ? std::optional(brush_) : std::nullopt;
    }

    // The picture's bounds, the picture created white at the control's size (at one bit a
    // pixel) if absent; gathered dots not yet written.
    Rect created();
    // Whether the gathered shapes and the pending background are all black or white.
    bool gatheredBlackAndWhite() const;
    // Turns the one-bit picture, if held, into the 32-bit one.
    void widen() const;
    // This frame's picture for reading rectangle from at 32 bits: the picture itself, or, when
    // kept at one bit, the part of it from covers, made in part, with from moved to match.
    const Picture& readablePart(Rect& from, std::optional<Picture>& part) const;
    // scaleCopy from source (a Picture or a BitPicture) into the one-bit picture; false,
    // having changed nothing, when the copy would bring in a colour other than black and white.
    template <class Source>
    bool copyIntoBits(Rect to, const Source& source, Rect from);
    // Keeps p's storage for the next widening when it is small enough, else frees it.
    void keepAsSpare(Picture&& p) const;
    // Gives up the 32-bit picture, keeping its storage as the spare unless a snapshot shares it.
    void dropPicture() const;
    // The pictures for writing into: copied first while a snapshot (or another frame) shares
    // them. Both must be held.
    Picture& ownPicture() const;
    BitPicture& ownBits() const;
    // Moves the revision on: the picture has changed, or may change through a reference handed
    // out.
    void changed();
    void addEllipse(Rect box);
    void writeGathered() const;

    std::int32_t controlWidth_;
    std::int32_t controlHeight_;
    Colour brush_ = kBlack;
    Colour pen_ = kBlack;
    // Mutable so that reading a picture through a const frame still sees the gathered dots.
    // At most one of the two is held: the 32-bit picture or the one-bit one; snapshots may
    // share either.
    mutable std::shared_ptr<Picture> picture_;
    mutable std::shared_ptr<BitPicture> bits_;
    // The 32-bit picture's storage while the picture is kept at one bit, for the next widening
    // to write into; only kept for pictures of up to kMaxSparePixels.
    mutable std::optional<Picture> spare_;
    std::unique_ptr<Gathered> gathered_;
    mutable std::optional<Colour> background_;
    std::uint64_t revision_ = 0;
};

}  // namespace halvo
