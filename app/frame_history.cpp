/*
 * Keeps undo and redo for two frames by storing whole states, not reverse operations. recordAs()
 * runs a change, capture() packs both frames, and a difference from latest_ becomes a FrameStep on
 * the Qt stack. Undo and redo go through restore(), which unpacks the stored frames and then has
 * the window show them. latest_ ties the two paths together: it serves as the before state of the
 * next step, so it must match what the frames hold. An unchanged frame keeps its stored object,
 * which lets frames be compared and counted by pointer.
 */
#include "frame_history.h"

#include <QAction>
#include <QUndoCommand>
#include <QWidget>

#include <cstring>
#include <new>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "halvo/patterns/bilevel_conversion.h"

namespace halvo::app {
namespace {

constexpr int kCompression = 6;

// The bits' rows one after another, each rowBytes() long (most significant bit leftmost).
QByteArray packedRows(const BitPicture& bits) {
    const auto rowBytes = static_cast<qsizetype>(bits.rowBytes());
    QByteArray packed(rowBytes * bits.height(), '\0');
    for (std::int32_t y = 0; y < bits.height(); ++y) {
        // Copied row by row at offset y * rowBytes, so nothing is assumed about how BitPicture
        // spaces its rows; unpackedRows() reads the same layout back.
        std::memcpy(packed.data() + y * rowBytes, bits.row(y).data(),
                    static_cast<std::size_t>(rowBytes));
    }
    return packed;
}

BitPicture unpackedRows(const QByteArray& packed, std::int32_t width, std::int32_t height) {
    BitPicture bits = BitPicture::blank(width, height).value();
    const auto rowBytes = static_cast<qsizetype>(bits.rowBytes());
    for (std::int32_t y = 0; y < height; ++y) {
        std::memcpy(bits.row(y).data(), packed.constData() + y * rowBytes,
                    static_cast<std::size_t>(rowBytes));
    }
    return bits;
}

// The frame as it was made: its control size, no picture. Frames cannot be assigned, so the
// old one ends and a new one begins in its place; references to it stay valid.
void makeEmpty(Frame& frame) {
    // Both sides are read before the destructor runs, because the old frame cannot be asked
    // afterwards.
    const std::int32_t width = frame.width();
    const std::int32_t height = frame.height();
    frame.~Frame();
    new (&frame) Frame(width, height);
}

// A stored frame, the one already held when it is the same.
std::shared_ptr<const StoredFrame> shared(StoredFrame state,
                                          const std::shared_ptr<const StoredFrame>& held) {
    // Equality covers the flags, the size and the data bytes. Handing back the held object is what
    // makes the pointer comparison in recordAs() work and lets storedBytes() count a shared state
    // once.
    if (held && *held == state) {
        return held;
    }
    return std::make_shared<const StoredFrame>(std::move(state));
}

}  // namespace

StoredFrame StoredFrame::of(const Frame& frame) {
    StoredFrame state;
    // A frame already kept at one bit a pixel is packed directly, without going through a colour
    // picture.
    if (const BitPicture* bits = frame.bitsIfBilevel()) {
        state.present_ = true;
        state.width_ = bits->width();
        state.height_ = bits->height();
        state.bilevel_ = true;
        state.data_ = packedRows(*bits);
        return state;
    }
    const Picture* picture = frame.pictureIfAny();
    if (picture == nullptr) {
        return state;
    }
    state.present_ = true;
    state.width_ = picture->width();
    state.height_ = picture->height();
    // A colour picture that bilevelOf() can convert is stored in the same form as a one-bit frame,
    // so the two compare equal when size and bits agree.
    std::optional<BitPicture> bits = bilevelOf(*picture);
    state.bilevel_ = bits.has_value();
    if (state.bilevel_) {
        state.data_ = packedRows(*bits);
    } else {
        const auto& pixels = picture->pixels();
        state.data_ =
            qCompress(reinterpret_cast<const uchar*>(pixels.data()),
                      static_cast<qsizetype>(pixels.size() * sizeof(Colour)), kCompression);
    }
    return state;
}

void StoredFrame::restoreInto(Frame& frame) const {
    // Emptying comes first for all three kinds of state: an absent one is then complete, and the
    // others put their picture into a fresh frame.
    makeEmpty(frame);
    if (!present_) {
        return;
    }
    if (bilevel_) {
        frame.replacePicture(unpackedRows(data_, width_, height_));
        return;
    }
    const QByteArray raw = qUncompress(data_);
    Picture picture(width_, height_);
    for (std::int32_t y = 0; y < height_; ++y) {
        const std::span<Colour> row = picture.row(y);
        // The 4 is the bytes per pixel and must equal the sizeof(Colour) used when compressing. At
        // width 100, row 2 starts at byte 2 * 100 * 4 = 800.
        std::memcpy(row.data(), raw.constData() + static_cast<qsizetype>(y) * width_ * 4,
                    row.size_bytes());
    }
    frame.replacePicture(std::move(picture));
}

// One change to the frames: the window's state before and after it.
class FrameStep final : public QUndoCommand {
  public:
    FrameStep(FrameHistory& history, WindowState before, WindowState after, int control, bool joins)
        : history_(history),
          before_(std::move(before)),
          after_(std::move(after)),
          control_(control),
          joins_(joins) {}

    // Steps of one tone control join; the others (-1) never do.
    int id() const override { return control_; }
    // Qt calls this only when both ids are equal and not -1. Equal ids are not enough, as an undo
    // may lie between two changes of one control, so the newer step's joins_ decides. Joining A to
    // B with B to C keeps before_ and leaves one step from A to C.
    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = static_cast<const FrameStep*>(other);
        if (!next->joins_) {
            return false;
        }
        after_ = next->after_;
        return true;
    }

    void undo() override { history_.restore(before_); }
    // Skipping the first call also spares latest_ and lastToneControl_, which restore() would
    // overwrite in the middle of a push.
    void redo() override {
        // Pushing the step redoes it; the change has just been made.
        if (pushed_) {
            history_.restore(after_);
        }
        pushed_ = true;
    }

    // The set drops repeated pointers, such as a frame that the step left unchanged and that is in
    // both states.
    void addStates(std::set<const StoredFrame*>& states) const {
        for (const WindowState* state : {&before_, &after_}) {
            states.insert(state->frame1.get());
            states.insert(state->frame2.get());
        }
    }

  private:
    FrameHistory& history_;
    WindowState before_;
    WindowState after_;
    int control_;
    bool joins_;
    bool pushed_ = false;
};

FrameHistory::FrameHistory(Parts parts, QWidget& window)
    : QObject(&window), parts_(std::move(parts)) {
    setObjectName(QStringLiteral("frameHistory"));
    // Qt accepts an undo limit only while the stack is empty, so it is set before any step can be
    // pushed.
    stack_.setUndoLimit(kSteps);
    // The starting state has to exist before the first record(), which takes latest_ as its before
    // state.
    latest_ = capture();
    EditUndo = new QAction(tr("Undo"), this);
    EditUndo->setObjectName(QStringLiteral("EditUndo"));
    EditUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    EditRedo = new QAction(tr("Redo"), this);
    EditRedo->setObjectName(QStringLiteral("EditRedo"));
    EditRedo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    connect(EditUndo, &QAction::triggered, &stack_, &QUndoStack::undo);
    connect(EditRedo, &QAction::triggered, &stack_, &QUndoStack::redo);
    window.addAction(EditUndo);
    window.addAction(EditRedo);
}

FrameHistory::~FrameHistory() {
    // The steps refer back to this history, so they are deleted while its members still exist.
    stack_.clear();
}

WindowState FrameHistory::capture() const {
    return {shared(StoredFrame::of(parts_.frame1), latest_.frame1),
            shared(StoredFrame::of(parts_.frame2), latest_.frame2), parts_.frame2Story,
            parts_.readDotCount(), parts_.readTone()};
}

void FrameHistory::record(const std::function<void()>& change) {
    recordAs(-1, change);
}

void FrameHistory::recordTone(int control, const std::function<void()>& change) {
    recordAs(control, change);
}

void FrameHistory::recordAs(int control, const std::function<void()>& change) {
    // The before state is the remembered one, not a new capture, which saves packing both frames
    // twice for one change.
    WindowState before = latest_;
    const auto push = [this, &before, control] {
        WindowState after = capture();
        // Frames and tone are compared by pointer, the dot count by value. Returning here leaves
        // lastToneControl_ alone, so a tone change without effect does not stop the next one from
        // joining.
        if (after.frame1 == before.frame1 && after.frame2 == before.frame2 &&
            after.dotCount == before.dotCount && after.tone == before.tone) {
            return;
        }
        latest_ = after;
        // With control 2 recorded twice in a row, the second step joins; a record() between them
        // sets lastToneControl_ to -1 and keeps them apart.
        const bool joins = control >= 0 && control == lastToneControl_;
        lastToneControl_ = control;
        // The stack takes ownership of the step, calls its redo() at once and deletes it if it was
        // merged. before and after are moved from, so latest_ had to be set earlier.
        stack_.push(new FrameStep(*this, std::move(before), std::move(after), control, joins));
    };
    try {
        change();
    } catch (...) {
        // A change that throws may already have altered a frame; recording that keeps latest_ in
        // line with the frames and makes the partial change undoable.
        push();
        throw;
    }
    push();
}

void FrameHistory::restore(const WindowState& state) {
    state.frame1->restoreInto(parts_.frame1);
    state.frame2->restoreInto(parts_.frame2);
    parts_.frame2Story = state.frame2Story;
    parts_.showDotCount(state.dotCount);
    parts_.showTone(state.tone);
    // The next change starts from the restored state, and clearing the tone control makes it a
    // step of its own. Both are in place before showFrames() runs.
    latest_ = state;
    lastToneControl_ = -1;
    parts_.showFrames();
}

std::size_t FrameHistory::storedBytes() const {
    // One step's after state is usually the next one's before state, so stored frames are
    // collected by address before their sizes are added.
    std::set<const StoredFrame*> states;
    for (int i = 0; i < stack_.count(); ++i) {
        static_cast<const FrameStep*>(stack_.command(i))->addStates(states);
    }
    std::size_t bytes = 0;
    for (const StoredFrame* state : states) {
        bytes += state->bytes();
    }
    return bytes;
}

}  // namespace halvo::app
