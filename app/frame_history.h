#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUndoStack>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "halvo/patterns/frame.h"
#include "pattern_replay.h"
#include "tone_recipe.h"

class QAction;
class QWidget;

namespace halvo::app {

// One frame as it was, held small: absent, or its picture packed one bit a pixel when it is
// black and white, else its pixels compressed with zlib.
class StoredFrame {
  public:
    // The frame's state; never creates its picture, nor widens one kept at one bit a pixel.
    static StoredFrame of(const Frame& frame);

    // Puts the state back into frame, whose control size it must have been taken at.
    void restoreInto(Frame& frame) const;
    // The bytes the state holds.
    std::size_t bytes() const { return static_cast<std::size_t>(data_.size()); }
    friend bool operator==(const StoredFrame&, const StoredFrame&) = default;

  private:
    bool present_ = false;
    bool bilevel_ = false;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    QByteArray data_;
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
    // The bytes all kept steps hold (a state two steps share counts once).
    std::size_t storedBytes() const;

    QAction* EditUndo = nullptr;
    QAction* EditRedo = nullptr;

  private:
    friend class FrameStep;

    WindowState capture() const;
    void recordAs(int control, const std::function<void()>& change);
    void restore(const WindowState& state);

    Parts parts_;
    QUndoStack stack_;
    WindowState latest_;
    // The tone control of the last step recorded, -1 when the last step was no tone change or
    // was undone or redone since.
    int lastToneControl_ = -1;
};

}  // namespace halvo::app
