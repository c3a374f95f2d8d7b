/*
 * Keeps undo and redo for two frames as stored states, using frame revisions to avoid needless
 * comparing and copying. recordAs() runs a change and capture() asks stateOf() for each frame's
 * state, which reuses the latest one if the revision or the pixels are unchanged; a difference is
 * pushed as a FrameStep. Undo and redo call restore(), which rewrites just the frames that differ.
 * latest_ and latestRevisions_ belong together: a revision vouches for the stored frame beside it,
 * so they have to be kept in step.
 */
#include "frame_history.h"

#include <QAction>
#include <QUndoCommand>
#include <QWidget>

#include <map>
#include <optional>
#include <utility>

#include "halvo/patterns/bilevel_conversion.h"

namespace halvo::app {

StoredFrame::StoredFrame(const FrameSnapshot& snapshot, PackingWorkers& workers) {
    // Colour pictures are packed; one-bit and absent ones stay as the snapshot itself. The
    // constructor does not narrow, so callers pass the snapshot through narrowed() first to have
    // black and white pictures kept as bits.
    if (snapshot.picture() != nullptr) {
        packed_ = std::make_unique<PackedPicture>(snapshot, workers);
    } else {
        kept_ = snapshot;
    }
}

// Gives black and white content one form however the frame holds it, which shows() relies on when
// it compares.
FrameSnapshot StoredFrame::narrowed(FrameSnapshot snapshot) {
    if (snapshot.picture() != nullptr) {
        if (std::optional<BitPicture> bits = bilevelOf(*snapshot.picture())) {
            return FrameSnapshot::of(std::move(*bits));
        }
    }
    return snapshot;
}

void StoredFrame::restoreInto(Frame& frame) const {
    if (packed_) {
        packed_->restoreInto(frame);
    } else {
        frame.restore(kept_);
    }
}

// Expects a narrowed snapshot: a packed state never matches bits, even if they would look the
// same.
bool StoredFrame::shows(const FrameSnapshot& snapshot) const {
    if (packed_) {
        return snapshot.picture() != nullptr && packed_->samePixels(*snapshot.picture());
    }
    // When either side lacks bits, they agree only if neither has a picture at all.
    if (kept_.bits() == nullptr || snapshot.bits() == nullptr) {
        return !kept_.hasPicture() && !snapshot.hasPicture();
    }
    // Shared bits are recognised by address, which saves comparing their contents.
    return kept_.bits() == snapshot.bits() || *kept_.bits() == *snapshot.bits();
}

std::size_t StoredFrame::bytes() const {
    if (packed_) {
        return packed_->bytes();
    }
    const BitPicture* bits = kept_.bits();
    // Counts whole strides, including any padding at the row ends; an absent picture counts 0.
    return bits != nullptr ? bits->strideBytes() * static_cast<std::size_t>(bits->height()) : 0;
}

// Identifies the memory behind the state, not the StoredFrame object: two states over the same
// bits give the same key, and absent ones all give null.
const void* StoredFrame::storage() const {
    if (packed_) {
        return packed_.get();
    }
    return kept_.bits();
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
    // Qt calls this for equal ids other than -1. The newer step's joins_ still has to agree, since
    // an undo may have come between. Merging A to B with B to C leaves one step from A to C.
    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = static_cast<const FrameStep*>(other);
        if (!next->joins_) {
            return false;
        }
        after_ = next->after_;
        return true;
    }

    void undo() override { history_.restore(before_); }
    // The first call returns without restoring, so a push leaves latest_ and lastToneControl_ as
    // recordAs() set them.
    void redo() override {
        // Pushing the step redoes it; the change has just been made.
        if (pushed_) {
            history_.restore(after_);
        }
        pushed_ = true;
    }

    void addStates(std::map<const void*, const StoredFrame*>& states) const {
        for (const WindowState* state : {&before_, &after_}) {
            for (const StoredFrame* frame : {state->frame1.get(), state->frame2.get()}) {
                // emplace() keeps the first state for a key, so storage shared by several states
                // is counted once.
                states.emplace(frame->storage(), frame);
            }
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
    // Set while the stack is still empty, the only time Qt accepts a limit.
    stack_.setUndoLimit(kSteps);
    // latest_ holds no frames yet, so both states are built anew and the starting revisions are
    // filled in.
    latest_ = capture(latestRevisions_);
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
    // Steps hold a reference to this history, so they go while its members are still alive.
    stack_.clear();
}

// The window's state now; revisions (latestRevisions_'s values at first) become those at
// which the frames show it.
WindowState FrameHistory::capture(Revisions& revisions) {
    return {stateOf(parts_.frame1, latest_.frame1, revisions[0], workers_),
            stateOf(parts_.frame2, latest_.frame2, revisions[1], workers_), parts_.frame2Story,
            parts_.readDotCount(), parts_.readTone()};
}

// The state frame shows: latest, when its revision has not moved since it was last seen to show
// it or when it shows it still, else a new one. revision becomes the frame's.
std::shared_ptr<const StoredFrame> FrameHistory::stateOf(
    const Frame& frame, const std::shared_ptr<const StoredFrame>& latest, std::uint64_t& revision,
    PackingWorkers& workers) {
    if (latest && frame.revision() == revision) {
        // Debug builds check the shortcut by comparing pixels; where Qt's assertions are disabled,
        // the revision alone is trusted, so a frame must move it with each change of its picture.
        Q_ASSERT_X(latest->shows(StoredFrame::narrowed(frame.snapshot())), "FrameHistory",
                   "a frame changed without moving its revision");
        return latest;
    }
    // Updated even if the pixels turn out equal, so that the next capture can take the short way.
    // A handler that redraws the same picture thus costs one comparison and no new state.
    revision = frame.revision();
    const FrameSnapshot now = StoredFrame::narrowed(frame.snapshot());
    if (latest && latest->shows(now)) {
        return latest;
    }
    return std::make_shared<const StoredFrame>(now, workers);
}

void FrameHistory::record(const std::function<void()>& change) {
    recordAs(-1, change);
}

void FrameHistory::recordTone(int control, const std::function<void()>& change) {
    recordAs(control, change);
}

void FrameHistory::recordAs(int control, const std::function<void()>& change) {
    WindowState before = latest_;
    const auto push = [this, &before, control] {
        // capture() works on a copy, so if it throws, latestRevisions_ still belongs to latest_.
        // The copy is kept even when no step follows, as the frames then still show latest_ at
        // their new revisions.
        Revisions revisions = latestRevisions_;
        WindowState after = capture(revisions);
        latestRevisions_ = revisions;
        // Pointer comparison is enough for the frames because stateOf() returns the latest object
        // for an unchanged one.
        if (after.frame1 == before.frame1 && after.frame2 == before.frame2 &&
            after.dotCount == before.dotCount && after.tone == before.tone) {
            return;
        }
        latest_ = after;
        // Joining needs the same control as the last recorded step; -1 never joins.
        const bool joins = control >= 0 && control == lastToneControl_;
        lastToneControl_ = control;
        stack_.push(new FrameStep(*this, std::move(before), std::move(after), control, joins));
    };
    try {
        change();
    } catch (...) {
        // What the change did before throwing is recorded too, so it can be undone and latest_
        // stays true to the frames.
        push();
        throw;
    }
    push();
}

// Restores the frame to wanted unless it shows it already: wanted is the state it was last
// seen to show, at the revision it has now. revision becomes the frame's.
void FrameHistory::restoreFrame(Frame& frame, const std::shared_ptr<const StoredFrame>& wanted,
                                const std::shared_ptr<const StoredFrame>& shown,
                                std::uint64_t& revision) {
    // Undoing a step that altered Frame2 alone finds Frame1's wanted and shown states to be the
    // same object and leaves that frame untouched. A moved revision forces the restore, as the
    // frame may no longer show that state.
    if (wanted != shown || frame.revision() != revision) {
        wanted->restoreInto(frame);
    }
    // Read after restoring, which may itself have moved the revision.
    revision = frame.revision();
}

void FrameHistory::restore(const WindowState& state) {
    // Both calls need latest_ as it was before the restore, so it is replaced only after them.
    restoreFrame(parts_.frame1, state.frame1, latest_.frame1, latestRevisions_[0]);
    restoreFrame(parts_.frame2, state.frame2, latest_.frame2, latestRevisions_[1]);
    parts_.frame2Story = state.frame2Story;
    parts_.showDotCount(state.dotCount);
    parts_.showTone(state.tone);
    latest_ = state;
    lastToneControl_ = -1;
    parts_.showFrames();
}

std::size_t FrameHistory::storedBytes() const {
    // Keyed by storage() and not by StoredFrame, so different states over the same memory add
    // their bytes once.
    std::map<const void*, const StoredFrame*> states;
    for (int i = 0; i < stack_.count(); ++i) {
        static_cast<const FrameStep*>(stack_.command(i))->addStates(states);
    }
    std::size_t bytes = 0;
    for (const auto& [storage, state] : states) {
        bytes += state->bytes();
    }
    return bytes;
}

}  // namespace halvo::app
