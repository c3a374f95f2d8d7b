#pragma once

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "halvo/patterns/frame.h"
#include "packed_picture.h"
#include "pattern_replay.h"
#include "tone/tone_recipe.h"

class QAction;
class QWidget;

namespace halvo::app {

// One frame's picture as it was, held small: absent; one bit a pixel when it is black and
// white, shared with the frame that had it (a 32-bit black-and-white picture is packed to one
// bit); else its pixels compressed with zlib on the workers (see PackedPicture).
class StoredFrame {
  public:
    // The state of the picture `snapshot` shows, as narrowed() gives it.
    StoredFrame(const FrameSnapshot& snapshot, PackingWorkers& workers);

    // The snapshot with a 32-bit picture of only black and white in it at one bit a pixel;
    // others as they are.
    static FrameSnapshot narrowed(FrameSnapshot snapshot);

    // Puts the state back into frame, whose control size it must have been taken at.
    void restoreInto(Frame& frame) const;
    // Whether the narrowed snapshot shows this state: both no picture, or the same pixels at
    // the same size and depth.
    bool shows(const FrameSnapshot& snapshot) const;
    // The bytes the state holds (those of the packed pixels once packed, waiting for them), and
    // what they are stored in, the same for two states that share them.
    std::size_t bytes() const;
    const void* storage() const;

  private:
    // No picture or the one-bit one; else null, and packed_ holds the picture.
    FrameSnapshot kept_;
    std::unique_ptr<PackedPicture> packed_;
};

// What the window looked like after a change: both frames, how Frame2 came to be (for vector
// saves), the dot count shown, and the tone Frame2 shows in place of its picture (null when
// none: a tone is kept as the recipe that draws it).
struct WindowState {
    std::shared_ptr<const StoredFrame> frame1;
    std::shared_ptr<const StoredFrame> frame2;
    PatternReplay frame2Story;
    QString dotCount;
    std::shared_ptr<const ToneRecipe> tone;
};

// The undo history of the frames, on Qt's undo stack: every handler run that changes a frame
// (a pattern, a transfer, a load) and every tone change is one step, at most kSteps kept;
// changes of one tone control in a row make one step. Undo (Ctrl+Z) and redo
// (Ctrl+Shift+Z) put both frames, the dot count and Frame2's story back as they were.
// A frame's state is taken again only when its revision has moved, and a frame is restored only
// when it does not show the state wanted, so a step costs nothing for a frame it leaves alone.
class FrameHistory final : public QObject {
    Q_OBJECT

  public:
    static constexpr int kSteps = 32;

    // The parts of the window a step holds, and how to show them after a step is undone or
    // redone.
    struct Parts {
        Frame& frame1;
        Frame& frame2;
        PatternReplay& frame2Story;
        std::function<QString()> readDotCount;
        std::function<void(const QString&)> showDotCount;
        std::function<void()> showFrames;
        // The tone Frame2 shows, and how to show one again (null: Frame2's own picture).
        std::function<std::shared_ptr<const ToneRecipe>()> readTone = [] {
            return std::shared_ptr<const ToneRecipe>();
        };
        std::function<void(const std::shared_ptr<const ToneRecipe>&)> showTone =
            [](const std::shared_ptr<const ToneRecipe>&) {};
    };

    // Adds the undo and redo actions to `window`.
    FrameHistory(Parts parts, QWidget& window);
    ~FrameHistory() override;

    // Runs change and records what it did to the frames as one step (none when they and the dot
    // count come out as they went in), also when it throws, which it then passes on. The frames
    // are taken to be as the last step or undo left them: change them only through record().
    void record(const std::function<void()>& change);

    // As record, for a change of the tone control `control` (0 or more; -1 never joins): made
    // right after a change recorded for the same control, with no other step, undo or redo
    // between, it joins that step.
    void recordTone(int control, const std::function<void()>& change);

    const QUndoStack& stack() const { return stack_; }
    // The bytes all kept steps hold (a state two steps share counts once), once every picture
    // is packed: waits for them.
    std::size_t storedBytes() const;

    QAction* EditUndo = nullptr;
    QAction* EditRedo = nullptr;

  private:
    friend class FrameStep;

    // The frames' revisions at which they were last seen to show latest_'s states.
    using Revisions = std::array<std::uint64_t, 2>;

    WindowState capture(Revisions& revisions);
    static std::shared_ptr<const StoredFrame> stateOf(
        const Frame& frame, const std::shared_ptr<const StoredFrame>& latest,
        std::uint64_t& revision, PackingWorkers& workers);
    static void restoreFrame(Frame& frame, const std::shared_ptr<const StoredFrame>& wanted,
                             const std::shared_ptr<const StoredFrame>& shown,
                             std::uint64_t& revision);
    void recordAs(int control, const std::function<void()>& change);
    void restore(const WindowState& state);

    Parts parts_;
    // Before the stack, so that the steps let their pictures go before the workers end.
    PackingWorkers workers_;
    QUndoStack stack_;
    WindowState latest_;
    Revisions latestRevisions_{};
    // The tone control of the last step recorded, -1 when the last step was no tone change or
    // was undone or redone since.
    int lastToneControl_ = -1;
};

}  // namespace halvo::app
