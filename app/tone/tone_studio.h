#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

#include "halvo/patterns/frame.h"
#include "halvo/patterns/screened_sheet.h"
#include "history/pattern_replay.h"
#include "live_sheet.h"
#include "tone_panel.h"
#include "tone_recipe.h"
#include "toned_page.h"
#include "window/services.h"

class QAction;
class QBoxLayout;
class QRubberBand;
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
// the window's two, and Ctrl+T; opened, it shows its tone at once), draws each change of the
// panel into Frame2's view at once (the part in sight first, the rest while the window is
// idle), reads the sheet out under the panel, keeps each change as one step of the window's
// undo history, and saves the panel's tone as a flat-sheet recipe file and opens one. It also
// tones a page of line art: opened from the panel, filled by the fill tool (F: a click fills
// an area, a drag a rectangle) and scraped white by the scrape brush (E), its fills changed,
// deleted and reordered from the panel's list, saved and opened as a page recipe. While a tone
// or page is shown, Frame2's view shows the tone sheet at one bit a pixel in place of Frame2's
// picture; a handler that reads Frame2 first makes the sheet Frame2's picture, one that
// redraws Frame2 drops it.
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

    // Toning a page: opens the line art at path as the page (one step), showing why when it
    // cannot; and fills the area about a pixel of the page shown with the panel's tone and
    // close gap (one step), as the fill tool's click does. A pixel on a line or outside the
    // page, or no page shown, fills nothing.
    void openPageFile(const QString& path);
    void fillAt(QPoint pixel);
    // Fills the pixels of the page in rect (corners in either order, cut to the page) that
    // are not line pixels, as a drag of the fill tool does (one step).
    void fillRect(QRect rect);
    // Scrapes the tones white along a stroke of the scrape brush through page pixels, the
    // brush as wide as the panel's scrape width; lines stay as they are (one step).
    void scrape(const std::vector<QPoint>& stroke);

    QAction* FillTool = nullptr;
    QAction* ScrapeTool = nullptr;
    QToolButton* ToolButtonFill = nullptr;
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
    void showOpenedTone();
    bool draw(const std::shared_ptr<const ToneRecipe>& tone);
    void showNoTone();
    void handSheetToFrame2();
    void readOut();
    void askForArt();
    void askForExport();
    void saveRecipe();
    void openRecipe();
    void buildFillTool(QWidget& window, QWidget& strip, int buttonLeft);
    void showPage(const TonedPage& page);
    void showPageStep(const std::shared_ptr<const TonedPage>& page, int control);
    bool showPageOutcome(const PageOutcome& made, int control);
    bool changeSelectedFill(int control);
    void deleteFill(int index);
    void moveFill(int from, int to);
    void changeCloseGap(int closeGap);
    void savePageRecipe(const TonedPage& page);
    bool openPageRecipe(io::RecipeReader& reader, const QJsonObject& json);
    bool clickFills(QEvent* event);
    QPoint pagePixelAt(QPointF position) const;
    std::optional<QPoint> dragStart_;
    std::vector<QPoint> stroke_;
    bool scrapeEvent(QEvent* event);
    QRubberBand* dragBand_ = nullptr;

    Parts parts_;
    QWidget& window_;
    TonePanel* panel_ = nullptr;
    FrameHistory* history_ = nullptr;
    std::shared_ptr<const ToneRecipe> tone_;
    LiveSheet live_;
};

}  // namespace halvo::app
