#pragma once

#include <QWidget>

#include <cstdint>
#include <optional>

#include "halvo/patterns/frame.h"
#include "halvo/patterns/generators.h"
#include "halvo/patterns/parameters.h"
#include "halvo/patterns/pattern_registry.h"
#include "halvo/patterns/random.h"
#include "history/pattern_replay.h"
#include "services.h"
#include "view/frame_view.h"

class QAction;
namespace halvo::app {
class FrameHistory;
class FrameZoom;
class ToneStudio;
enum class Frame2Use;
}  // namespace halvo::app
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QStatusBar;
class QToolBar;
class QToolButton;

// The main window: every control of the window, both frames, the random source and every
// event handler. Each handler ignores its sender, reads the controls it needs, calls the
// pattern engine or the picture layer and returns; the frames are shown anew after each.
// Controls carry their own names as Qt object names.
class TSDIAppForm final : public QWidget, public halvo::DotCountDisplay {
    Q_OBJECT

  public:
    // A window with every control at its start value and both frames empty. `clock` seeds the
    // random source of the pattern generators.
    explicit TSDIAppForm(halvo::app::Services services = {},
                         halvo::SecondsClock clock = &halvo::systemSeconds,
                         QWidget* parent = nullptr);
    ~TSDIAppForm() override;

    // Frame1 (shown by Image3) and Frame2 (shown by Image2).
    const halvo::Frame& frame1() const { return frame1_; }
    const halvo::Frame& frame2() const { return frame2_; }

    // Writes n in decimal into the dot-count label Label13.
    void ShowDotCount(std::int32_t n) override;
    // Shows the text of an error that escaped a handler in a message box.
    void ReportError(const QString& text);

    // The pattern buttons: each redraws all of Frame2 from the scroll bars it reads and shows
    // the dot count. Simple, Hex, Square, Slit, Circle.
    void Button3Click(QObject* Sender);
    void Button2Click(QObject* Sender);
    void Button9Click(QObject* Sender);
    void Button6Click(QObject* Sender);
    void Button7Click(QObject* Sender);
    // "F1->F2": tiles Frame1, shrunk by the ScrollBar4 ratio, over the whole of Frame2.
    void Button1Click(QObject* Sender);
    void TileFrame1OverFrame2();
    // "F2->F1": copies Frame2's (ScrollBar6 x 80)-pixel top-left square over all of Frame1.
    void Button5Click(QObject* Sender);
    // "Copy1" and "Copy2": the frame's whole picture to the clipboard; a frame nothing has drawn
    // on yet gives the white picture reading it would create.
    void Button8Click(QObject* Sender);
    void Button4Click(QObject* Sender);
    // Prints Frame2 at twice its size, 72 device pixels in, after the print dialog; a cancelled
    // dialog ends it silently, any failure shows "画像がありません！". Then shows the window.
    void ToolButton18Click(QObject* Sender);
    // Loads a picture file into Frame1, offering Retry while the chosen file cannot be opened;
    // a file that opens but is no picture throws std::runtime_error and leaves Frame1 as it was.
    void FileOpen1Execute(QObject* Sender);
    // Writes Frame2 to the file chosen in the save dialog, of the kind its extension names
    // (.png, .bmp, .tif where Qt writes TIFF, .svg, .pdf); a name without one gets that of the
    // selected filter. A failure is shown with its reason and leaves any existing file intact.
    void FileSave1Execute(QObject* Sender);
    // Does nothing.
    void FileNew1Execute(QObject* Sender);
    // Closes the window without asking, which ends the program.
    void FileExit1Execute(QObject* Sender);
    // Echo the scroll bar's position into its label (Label1, 2, 3, 4, 11, 15); redraw nothing.
    void ScrollBar1Change(QObject* Sender) const;
    void ScrollBar2Change(QObject* Sender) const;
    void ScrollBar3Change(QObject* Sender) const;
    void ScrollBar4Change(QObject* Sender) const;
    void ScrollBar5Change(QObject* Sender) const;
    void ScrollBar6Change(QObject* Sender) const;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label16 = nullptr;
    halvo::app::FrameView* Image3 = nullptr;
    halvo::app::FrameView* Image2 = nullptr;
    QStatusBar* StatusBar = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QToolButton* ToolButton18 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* Button8 = nullptr;
    QPushButton* Button9 = nullptr;
    QScrollBar* ScrollBar1 = nullptr;
    QScrollBar* ScrollBar2 = nullptr;
    QScrollBar* ScrollBar3 = nullptr;
    QScrollBar* ScrollBar4 = nullptr;
    QScrollBar* ScrollBar5 = nullptr;
    QScrollBar* ScrollBar6 = nullptr;
    QObject* ActionList1 = nullptr;
    QAction* FileNew1 = nullptr;
    QAction* FileOpen1 = nullptr;
    QAction* FileSave1 = nullptr;
    QAction* FileSaveAs1 = nullptr;
    QAction* FileExit1 = nullptr;
    QAction* EditCut1 = nullptr;
    QAction* EditCopy1 = nullptr;
    QAction* EditPaste1 = nullptr;
    QAction* HelpAbout1 = nullptr;

  protected:
    // Shows the long hint of a hinted control while the pointer is over it, else nothing.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Keeps the strip's menu button at the right end of the strip.
    void resizeEvent(QResizeEvent* event) override;

  private:
    using Handler = void (TSDIAppForm::*)(QObject*);

    void buildWindow();
    void showZoomIn(QStatusBar& bar, const halvo::app::FrameZoom& zoom) const;
    void buildStrip();
    void buildContent();
    void buildScrollBars();
    void buildActions();
    void buildToolButtons();
    void buildStripMenu();
    void placeStripMenu();
    void showAbout();
    void wireHandlers();
    void setFocusOrder();
    void place(QWidget* control, const char* name, QRect contentRect);
    void keepStripButtonsInView();
    void showLongHint(QWidget* control, const QString& hint);
    void runShowingFrames(Handler handler, halvo::app::Frame2Use use, QObject* sender);
    void showFrames() const;

    halvo::PatternParameters readParameters() const;
    bool openOnce();
    void printFrame2(halvo::app::PrintTarget& target);
    static void printSheet(halvo::app::PrintTarget& target, const halvo::BitPicture& sheet,
                           double dpi);
    std::optional<QString> saveFrame2(const QString& path);
    void drawPattern(const halvo::PatternEntry& pattern);

    halvo::app::Services services_;
    halvo::Frame frame1_;
    halvo::Frame frame2_;
    std::int64_t seededSecond_ = 0;
    halvo::RandomSource random_;
    halvo::app::PatternReplay frame2Story_;
    QWidget* strip_ = nullptr;
    QScrollArea* scroller_ = nullptr;
    QWidget* content_ = nullptr;
    QToolButton* stripMenu_ = nullptr;
    halvo::app::FrameHistory* history_ = nullptr;
    QHBoxLayout* middle_ = nullptr;
    halvo::app::ToneStudio* tone_ = nullptr;
};

// The one main window, set by start-up.
extern TSDIAppForm* SDIAppForm;
