#pragma once

#include <QObject>

#include <functional>
#include <memory>

#include "halvo/patterns/frame.h"
#include "halvo/patterns/screened_sheet.h"
#include "history/pattern_replay.h"
#include "live_sheet.h"
#include "tone_panel.h"
#include "tone_recipe.h"
#include "window/services.h"

class QAction;
class QBoxLayout;
class QToolButton;

namespace halvo::app {

class FrameHistory;
class FrameView;
class FrameZoom;

// How a window handler uses Frame2.
enum class Frame2Use {
    Redraws,    // draws all of it anew
    Changes,    // changes it, reading what it holds
    ReadsOnly,  // reads it and leaves it as it was
    None,       // leaves it alone
};

// The tone panel at work in the window: it opens and closes the panel (a tool button after
// the window's two, and Ctrl+T), draws each change of the panel into Frame2's view at once
// (the part in sight first, the rest while the window is idle), reads the sheet out under the
// panel, keeps each change as one step of the window's undo history, and saves the panel's
// tone as a flat-sheet recipe file and opens one. While a tone is
// shown, Frame2's view shows the tone sheet at one bit a pixel in place of Frame2's picture;
// a handler that reads Frame2 first makes the sheet Frame2's picture, one that redraws Frame2
// drops it.
class ToneStudio final : public QObject {
    Q_OBJECT

  public:
    struct Parts {
        Frame& frame2;
        PatternReplay& frame2Story;
        FrameView& view;
        FrameZoom& zoom;
        UserDialogs& dialogs;
    };

    // Puts the panel (closed) at the end of `row`, the tool button on `strip` at `buttonLeft`,
    // and the action and the drop of picture files on `window`.
    ToneStudio(Parts parts, QWidget& window, QBoxLayout& row, QWidget& strip, int buttonLeft);

    // The history that records each change of the panel; until set, changes are not recorded.
    void setHistory(FrameHistory* history) { history_ = history; }

    // The tone shown in Frame2's view, null while Frame2 shows its own picture; and shows one
    // (as undo and redo do), drawing it, or Frame2's picture for null.
    std::shared_ptr<const ToneRecipe> tone() const { return tone_; }
    void showTone(const std::shared_ptr<const ToneRecipe>& tone);

    // Runs a window handler that uses Frame2 as `use` says, while a tone is shown: one that
    // redraws all of Frame2 drops the tone; one that changes it first makes the whole sheet
    // Frame2's picture; one that only reads it sees the sheet as Frame2's
    // picture while it runs, and Frame2 and the tone are as they were after it.
    void runHandler(Frame2Use use, const std::function<void()>& handler);

    // Opens the recipe file at path into the panel (one step of the history) and shows its
    // tone; a page recipe (with line art and fills) or one that is refused changes nothing and
    // is told through the dialogs.
    void openRecipeFile(const QString& path);

    // Loads the picture file at path as the art to turn into dots, showing why when it cannot.
    void takeArtFile(const QString& path);

    TonePanel* panel() const { return panel_; }
    const LiveSheet& sheet() const { return live_; }

    QAction* ToneShow = nullptr;
    QToolButton* ToolButtonTone = nullptr;

  signals:
    // The export button asks for the sheet (or with tile, one seamless tile of it) to be
    // written: the one shown, else the panel's recipe drawn anew.
    void exportRequested(std::shared_ptr<const halvo::ScreenedSheet> sheet, bool tile);

  protected:
    // Takes picture files dropped onto the window as art.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildToggle(QWidget& window, QWidget& strip, int buttonLeft);
    void changeTone(ToneControl control);
    bool draw(const std::shared_ptr<const ToneRecipe>& tone);
    void showNoTone();
    void handSheetToFrame2();
    void readOut();
    void askForArt();
    void askForExport();
    void saveRecipe();
    void openRecipe();

    Parts parts_;
    QWidget& window_;
    TonePanel* panel_ = nullptr;
    FrameHistory* history_ = nullptr;
    std::shared_ptr<const ToneRecipe> tone_;
    LiveSheet live_;
};

}  // namespace halvo::app
