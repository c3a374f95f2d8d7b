#include "SDIMain.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <variant>

#include "halvo/io/file_save.h"
#include "halvo/io/frame_export.h"
#include "halvo/io/image_io.h"
#include "halvo/io/sheet_files.h"
#include "halvo/patterns/bilevel_conversion.h"
#include "halvo/patterns/pattern_registry.h"
#include "halvo/patterns/raster.h"
#include "halvo/patterns/transfers.h"
#include "halvo/version.h"
#include "history/frame_history.h"
#include "parameter_scroll_bar.h"
#include "print_image.h"
#include "save_kinds.h"
#include "tone/tone_export.h"
#include "tone/tone_studio.h"
#include "view/frame_zoom.h"

TSDIAppForm* SDIAppForm = nullptr;

namespace {

using halvo::app::FileFilter;

// The window's content area is 1828 x 1691. Its top strip, the tool bar's 33 pixels, and its
// bottom 21 pixels, the status bar, stay at the window's edges; the part between them scrolls.
constexpr int kContentWidth = 1828;
constexpr int kStripHeight = 33;
constexpr int kStatusTop = 1670;
constexpr int kStatusHeight = 21;
constexpr QPoint kWindowPosition(159, 134);
constexpr QSize kWindowSize(743, 518);
constexpr int kFontPixels = 12;
constexpr QSize kToolButtonSize(23, 22);
constexpr QSize kToolIconSize(16, 16);

// The printout: Frame2 at twice its size, 72 device pixels in from the printable area's corner.
constexpr std::int32_t kPrintMargin = 72;
constexpr std::int32_t kPrintScale = 2;

const FileFilter kOpenFilter{QStringLiteral("bmpのみ"), QStringLiteral("*.bmp")};

struct LabelEntry {
    QLabel* TSDIAppForm::*control;
    const char* name;
    QRect rect;
    const char* caption;
};

const std::array kLabels{
    LabelEntry{&TSDIAppForm::Label1, "Label1", {112, 296, 8, 18}, "5"},
    LabelEntry{&TSDIAppForm::Label2, "Label2", {112, 320, 16, 18}, "10"},
    LabelEntry{&TSDIAppForm::Label3, "Label3", {112, 344, 16, 18}, "40"},
    LabelEntry{&TSDIAppForm::Label4, "Label4", {112, 392, 8, 18}, "4"},
    LabelEntry{&TSDIAppForm::Label5, "Label5", {0, 48, 120, 18}, "Frame1(200*200)"},
    LabelEntry{&TSDIAppForm::Label6, "Label6", {264, 48, 136, 18}, "Frame2(1600*1600)"},
    LabelEntry{&TSDIAppForm::Label7, "Label7", {136, 392, 92, 18}, "F1->F2[Rasio]"},
    LabelEntry{&TSDIAppForm::Label8, "Label8", {136, 296, 36, 18}, "Size1"},
    LabelEntry{&TSDIAppForm::Label9, "Label9", {136, 320, 36, 18}, "Size2"},
    LabelEntry{&TSDIAppForm::Label10, "Label10", {136, 344, 50, 18}, "spacing"},
    LabelEntry{&TSDIAppForm::Label11, "Label11", {112, 368, 8, 18}, "0"},
    LabelEntry{&TSDIAppForm::Label12, "Label12", {136, 368, 52, 18}, "Random"},
    LabelEntry{&TSDIAppForm::Label13, "Label13", {560, 48, 8, 18}, "0"},
    LabelEntry{&TSDIAppForm::Label14, "Label14", {504, 48, 48, 18}, "点の数"},
    LabelEntry{&TSDIAppForm::Label15, "Label15", {112, 416, 8, 18}, "5"},
    LabelEntry{&TSDIAppForm::Label16, "Label16", {136, 416, 92, 18}, "F2->F1[Rasio]"},
};

// The caption of a pattern's button, as the registry gives it (a string literal, so it ends in
// a NUL).
const char* patternCaption(std::string_view action) {
    return halvo::patternNamed(action).caption.data();
}

using halvo::app::Frame2Use;

// A window handler and what it does to Frame2, which the tone panel must know before it runs.
// Neither has a default, so a row that leaves either out does not compile; a row that runs
// nothing says so with kRunsNothing.
struct Frame2Handler {
    constexpr Frame2Handler(void (TSDIAppForm::*handler)(QObject*), Frame2Use use)
        : run(handler), frame2(use) {}

    void (TSDIAppForm::*run)(QObject*);
    Frame2Use frame2;
};

constexpr Frame2Handler kRunsNothing{nullptr, Frame2Use::None};

struct ButtonEntry {
    QPushButton* TSDIAppForm::*control;
    const char* name;
    QRect rect;
    const char* caption;
    Frame2Handler click;
};

const std::array kButtons{
    ButtonEntry{&TSDIAppForm::Button1,
                "Button1",
                {128, 40, 65, 25},
                "F1->F2",
                {&TSDIAppForm::Button1Click, Frame2Use::Changes}},
    ButtonEntry{&TSDIAppForm::Button2,
                "Button2",
                {384, 8, 65, 25},
                patternCaption("hex"),
                {&TSDIAppForm::Button2Click, Frame2Use::Redraws}},
    ButtonEntry{&TSDIAppForm::Button3,
                "Button3",
                {104, 8, 65, 25},
                patternCaption("simple"),
                {&TSDIAppForm::Button3Click, Frame2Use::Redraws}},
    ButtonEntry{&TSDIAppForm::Button4,
                "Button4",
                {592, 40, 65, 25},
                "Copy2",
                {&TSDIAppForm::Button4Click, Frame2Use::ReadsOnly}},
    ButtonEntry{&TSDIAppForm::Button5,
                "Button5",
                {424, 40, 65, 25},
                "F2->F1",
                {&TSDIAppForm::Button5Click, Frame2Use::ReadsOnly}},
    ButtonEntry{&TSDIAppForm::Button6,
                "Button6",
                {176, 8, 65, 25},
                patternCaption("slit"),
                {&TSDIAppForm::Button6Click, Frame2Use::Redraws}},
    ButtonEntry{&TSDIAppForm::Button7,
                "Button7",
                {248, 8, 57, 25},
                patternCaption("circle"),
                {&TSDIAppForm::Button7Click, Frame2Use::Redraws}},
    ButtonEntry{&TSDIAppForm::Button8,
                "Button8",
                {200, 40, 57, 25},
                "Copy1",
                {&TSDIAppForm::Button8Click, Frame2Use::None}},
    ButtonEntry{&TSDIAppForm::Button9,
                "Button9",
                {312, 8, 65, 25},
                patternCaption("square"),
                {&TSDIAppForm::Button9Click, Frame2Use::Redraws}},
};

// The print tool button, Frame2 read and left as it was.
constexpr Frame2Handler kPrintFrame2{&TSDIAppForm::ToolButton18Click, Frame2Use::ReadsOnly};

struct ScrollBarEntry {
    QScrollBar* TSDIAppForm::*control;
    const char* name;
    QRect rect;
    halvo::ParameterRange range;
    void (TSDIAppForm::*change)(QObject*) const;
};

const std::array kScrollBars{
    ScrollBarEntry{&TSDIAppForm::ScrollBar1,
                   "ScrollBar1",
                   {8, 296, 97, 17},
                   halvo::kSize1Range,
                   &TSDIAppForm::ScrollBar1Change},
    ScrollBarEntry{&TSDIAppForm::ScrollBar2,
                   "ScrollBar2",
                   {8, 320, 97, 17},
                   halvo::kSize2Range,
                   &TSDIAppForm::ScrollBar2Change},
    ScrollBarEntry{&TSDIAppForm::ScrollBar3,
                   "ScrollBar3",
                   {8, 344, 97, 17},
                   halvo::kSpacingRange,
                   &TSDIAppForm::ScrollBar3Change},
    ScrollBarEntry{&TSDIAppForm::ScrollBar4,
                   "ScrollBar4",
                   {8, 392, 97, 17},
                   halvo::kTileRatioRange,
                   &TSDIAppForm::ScrollBar4Change},
    ScrollBarEntry{&TSDIAppForm::ScrollBar5,
                   "ScrollBar5",
                   {8, 368, 97, 17},
                   halvo::kRandomRange,
                   &TSDIAppForm::ScrollBar5Change},
    ScrollBarEntry{&TSDIAppForm::ScrollBar6,
                   "ScrollBar6",
                   {8, 416, 97, 17},
                   halvo::kCornerRatioRange,
                   &TSDIAppForm::ScrollBar6Change},
};

struct ActionEntry {
    QAction* TSDIAppForm::*action;
    const char* name;
    const char* category;
    const char* caption;
    const char* hint;
    const char* keyChord;
    Frame2Handler execute;
};

const std::array kActions{
    ActionEntry{&TSDIAppForm::FileNew1,
                "FileNew1",
                "ファイル",
                "新規作成(&N)",
                "新規|新規ファイルの作成",
                "Ctrl+N",
                {&TSDIAppForm::FileNew1Execute, Frame2Use::None}},
    ActionEntry{&TSDIAppForm::FileOpen1,
                "FileOpen1",
                "ファイル",
                "開く(&O)...",
                "開く|ファイルを開く",
                "Ctrl+O",
                {&TSDIAppForm::FileOpen1Execute, Frame2Use::None}},
    ActionEntry{&TSDIAppForm::FileSave1,
                "FileSave1",
                "ファイル",
                "上書き保存(&S)",
                "保存|現在のファイルを保存",
                "Ctrl+S",
                {&TSDIAppForm::FileSave1Execute, Frame2Use::ReadsOnly}},
    ActionEntry{&TSDIAppForm::FileSaveAs1,
                "FileSaveAs1",
                "ファイル",
                "名前をつけて保存(&A)...",
                "別名保存|現在のファイルに別の名前をつけて保存",
                "",
                {&TSDIAppForm::FileSave1Execute, Frame2Use::ReadsOnly}},
    ActionEntry{&TSDIAppForm::FileExit1,
                "FileExit1",
                "ファイル",
                "終了(&X)",
                "終了|アプリケーション終了",
                "",
                {&TSDIAppForm::FileExit1Execute, Frame2Use::None}},
    ActionEntry{&TSDIAppForm::EditCut1, "EditCut1", "編集", "切り取り(&T)",
                "切り取り|選択部分を切り取りクリップボードに送る", "Ctrl+X", kRunsNothing},
    ActionEntry{&TSDIAppForm::EditCopy1, "EditCopy1", "編集", "コピー(&C)",
                "子ぴ^ー|選択部分をコピーしクリップボードに送る", "Ctrl+C", kRunsNothing},
    ActionEntry{&TSDIAppForm::EditPaste1, "EditPaste1", "編集", "貼り付け(&P)",
                "貼り付け|クリップボードの内容を貼り付け", "Ctrl+V", kRunsNothing},
    ActionEntry{&TSDIAppForm::HelpAbout1, "HelpAbout1", "ヘルプ", "バージョン情報(&A)...",
                "バージョン情報|バージョンなど固有の情報を表示", "", kRunsNothing},
};

// A hint's two texts: the tooltip before the first '|' and the status text after it; a hint
// without '|' gives the same text for both.
struct Hint {
    QString shortText;
    QString longText;
};

Hint splitHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        return {hint, hint};
    }
    return {hint.left(bar), hint.mid(bar + 1)};
}

// Shows text in a label that widens to fit it and never narrows.
void setCaption(QLabel* label, const QString& text) {
    label->setText(text);
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
}

// Echoes a scroll bar's position into its label.
void echo(QLabel* label, const QScrollBar* bar) {
    setCaption(label, QString::number(bar->value()));
}

// A picture from the desktop's icon theme, else Halvo's own.
QIcon themeIcon(const QString& name) {
    return QIcon::fromTheme(name, QIcon(QStringLiteral(":/halvo/icons/%1.png").arg(name)));
}

}  // namespace

TSDIAppForm::TSDIAppForm(halvo::app::Services services, halvo::SecondsClock clock, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      frame1_(halvo::kFrame1Side, halvo::kFrame1Side),
      frame2_(halvo::kFrame2Side, halvo::kFrame2Side),
      random_([this, clock = std::move(clock)] {
          seededSecond_ = clock();
          return seededSecond_;
      }) {
    buildWindow();
    buildStrip();
    buildContent();
    buildScrollBars();
    buildActions();
    buildToolButtons();
    buildStripMenu();
    wireHandlers();
    setFocusOrder();
    auto* zoom = new halvo::app::FrameZoom(*Image2, *scroller_, *this, *services_.dialogs,
                                           *services_.settings);
    showZoomIn(*StatusBar, *zoom);
    constexpr int kToneButtonLeft = 51;  // after ToolButton1 and ToolButton18
    tone_ = new halvo::app::ToneStudio({frame2_, frame2Story_, *Image2, *zoom, *services_.dialogs},
                                       *this, *middle_, *strip_, kToneButtonLeft);
    showLongHint(tone_->ToolButtonTone, tone_->ToneShow->statusTip());
    showLongHint(tone_->ToolButtonFill, tone_->FillTool->statusTip());
    connect(tone_, &halvo::app::ToneStudio::exportRequested, this,
            [this](std::shared_ptr<const halvo::ScreenedSheet> sheet, bool tile) {
                halvo::app::exportSheet(this, *services_.dialogs, std::move(sheet), tile);
            });
    history_ = new halvo::app::FrameHistory(
        {frame1_, frame2_, frame2Story_, [this] { return Label13->text(); },
         [this](const QString& dots) { setCaption(Label13, dots); }, [this] { showFrames(); },
         [this] { return tone_->tone(); },
         [this](const std::shared_ptr<const halvo::app::ToneRecipe>& tone) {
             tone_->showTone(tone);
         }},
        *this);
    tone_->setHistory(history_);
}

TSDIAppForm::~TSDIAppForm() = default;

void TSDIAppForm::buildWindow() {
    setObjectName(QStringLiteral("SDIAppForm"));
    setWindowTitle(QStringLiteral("Halvo"));
    setWindowIcon(QIcon(QStringLiteral(":/halvo/icons/halvo.png")));
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(kFontPixels);
    setFont(font);
    QPalette buttonFace = palette();
    buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
    setPalette(buttonFace);
    setAutoFillBackground(true);
    move(kWindowPosition);
    resize(kWindowSize);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    strip_ = new QWidget(this);
    strip_->setObjectName(QStringLiteral("toolStrip"));
    strip_->setFixedHeight(kStripHeight);
    layout->addWidget(strip_);
    scroller_ = new QScrollArea(this);
    scroller_->setObjectName(QStringLiteral("contentScroller"));
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setFocusPolicy(Qt::NoFocus);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("contentArea"));
    content_->setFixedSize(kContentWidth, kStatusTop - kStripHeight);
    scroller_->setWidget(content_);
    middle_ = new QHBoxLayout;
    middle_->setSpacing(0);
    middle_->addWidget(scroller_, 1);
    layout->addLayout(middle_, 1);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFixedHeight(kStatusHeight);
    layout->addWidget(StatusBar);
}

// Keeps the zoom of Frame2's view at the right of the status bar, beside its hints.
void TSDIAppForm::showZoomIn(QStatusBar& bar, const halvo::app::FrameZoom& zoom) const {
    auto* shown = new QLabel(halvo::app::zoomPercentText(Image2->zoom()), &bar);
    shown->setObjectName(QStringLiteral("zoomReadout"));
    bar.addPermanentWidget(shown);
    connect(&zoom, &halvo::app::FrameZoom::zoomed, shown,
            [shown](double now) { shown->setText(halvo::app::zoomPercentText(now)); });
}

void TSDIAppForm::buildStrip() {
    ToolBar1 = new QToolBar;
    place(ToolBar1, "ToolBar1", {0, 0, kContentWidth, kStripHeight});
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setFocusPolicy(Qt::NoFocus);
}

void TSDIAppForm::buildContent() {
    for (const LabelEntry& entry : kLabels) {
        auto* label = new QLabel(QString::fromUtf8(entry.caption));
        place(label, entry.name, entry.rect);
        this->*entry.control = label;
    }
    Image3 = new halvo::app::FrameView(frame1_, nullptr);
    place(Image3, "Image3", {0, 70, halvo::kFrame1Side, halvo::kFrame1Side});
    Image2 = new halvo::app::FrameView(frame2_, nullptr);
    place(Image2, "Image2", {228, 70, halvo::kFrame2Side, halvo::kFrame2Side});
    for (const ButtonEntry& entry : kButtons) {
        auto* button = new QPushButton(QString::fromUtf8(entry.caption));
        place(button, entry.name, entry.rect);
        this->*entry.control = button;
    }
    keepStripButtonsInView();
    QPalette green = Button1->palette();
    green.setColor(QPalette::ButtonText, QColor(0, 128, 0));
    Button1->setPalette(green);
    showLongHint(Button4, QStringLiteral("クリップボードにコピー"));
    showLongHint(Button8, QStringLiteral("クリップボードにコピー"));
}

void TSDIAppForm::buildScrollBars() {
    for (const ScrollBarEntry& entry : kScrollBars) {
        auto* bar = new halvo::app::ParameterScrollBar;
        place(bar, entry.name, entry.rect);
        bar->setRange(entry.range.minimum, entry.range.maximum);
        bar->setValue(entry.range.start);
        bar->setSingleStep(1);
        bar->setPageStep(entry.range.largeChange);
        bar->setFocusPolicy(Qt::StrongFocus);
        this->*entry.control = bar;
    }
}

void TSDIAppForm::buildActions() {
    ActionList1 = new QObject(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    for (const ActionEntry& entry : kActions) {
        auto* action = new QAction(QString::fromUtf8(entry.caption), ActionList1);
        action->setObjectName(QLatin1String(entry.name));
        action->setProperty("category", QString::fromUtf8(entry.category));
        const Hint hint = splitHint(QString::fromUtf8(entry.hint));
        action->setToolTip(hint.shortText);
        action->setStatusTip(hint.longText);
        action->setShortcut(QKeySequence(QString::fromLatin1(entry.keyChord)));
        addAction(action);
        this->*entry.action = action;
    }
    FileOpen1->setIcon(themeIcon(QStringLiteral("document-open")));
}

void TSDIAppForm::buildToolButtons() {
    ToolButton1 = new QToolButton(ToolBar1);
    ToolButton1->setDefaultAction(FileOpen1);
    ToolButton18 = new QToolButton(ToolBar1);
    ToolButton18->setIcon(themeIcon(QStringLiteral("document-print")));
    ToolButton18->setToolTip(QStringLiteral("Frame2を印刷"));
    showLongHint(ToolButton18, ToolButton18->toolTip());
    showLongHint(ToolButton1, FileOpen1->statusTip());
    const std::array buttons{std::pair{ToolButton1, "ToolButton1"},
                             std::pair{ToolButton18, "ToolButton18"}};
    int left = 5;
    for (const auto& [button, name] : buttons) {
        button->setObjectName(QLatin1String(name));
        button->setGeometry(QRect(QPoint(left, 2), kToolButtonSize));
        button->setIconSize(kToolIconSize);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        left += kToolButtonSize.width();
    }
}

// A menu button of the program's own at the right end of the strip, holding the About box. It
// stands right of every control on the strip and moves none of them; a window too narrow for
// it clips it.
void TSDIAppForm::buildStripMenu() {
    auto* about = new QAction(tr("About Halvo"), this);
    about->setObjectName(QStringLiteral("AboutHalvo"));
    connect(about, &QAction::triggered, this, &TSDIAppForm::showAbout);
    stripMenu_ = new QToolButton(strip_);
    stripMenu_->setObjectName(QStringLiteral("stripMenu"));
    auto* menu = new QMenu(stripMenu_);
    menu->addAction(about);
    stripMenu_->setMenu(menu);
    stripMenu_->setPopupMode(QToolButton::InstantPopup);
    stripMenu_->setArrowType(Qt::DownArrow);
    stripMenu_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    stripMenu_->setAutoRaise(true);
    stripMenu_->setFocusPolicy(Qt::NoFocus);
    stripMenu_->resize(kToolButtonSize);
    placeStripMenu();
}

void TSDIAppForm::placeStripMenu() {
    constexpr int kRightOfStripControls = 456;  // the Hex button, rightmost, ends at 449
    constexpr int kRightMargin = 5;
    const int left =
        std::max(kRightOfStripControls, width() - kToolButtonSize.width() - kRightMargin);
    stripMenu_->move(left, 2);
}

void TSDIAppForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeStripMenu();
}

void TSDIAppForm::showAbout() {
    const QString text = tr("Halvo %1\n\nMakes black-and-white screen tones.\n"
                            "From the command line, halvo-render draws them.")
                             .arg(QLatin1String(halvo::kVersion));
    services_.dialogs->showAbout(this, tr("About Halvo"), text);
}

void TSDIAppForm::wireHandlers() {
    for (const ButtonEntry& entry : kButtons) {
        QPushButton* button = this->*entry.control;
        connect(button, &QPushButton::clicked, this, [this, button, click = entry.click] {
            runShowingFrames(click.run, click.frame2, button);
        });
    }
    connect(ToolButton18, &QToolButton::clicked, this,
            [this] { runShowingFrames(kPrintFrame2.run, kPrintFrame2.frame2, ToolButton18); });
    for (const ActionEntry& entry : kActions) {
        if (entry.execute.run == nullptr) {
            continue;
        }
        QAction* action = this->*entry.action;
        connect(action, &QAction::triggered, this, [this, action, execute = entry.execute] {
            runShowingFrames(execute.run, execute.frame2, action);
        });
    }
    for (const ScrollBarEntry& entry : kScrollBars) {
        QScrollBar* bar = this->*entry.control;
        connect(bar, &QScrollBar::valueChanged, this,
                [this, bar, change = entry.change] { (this->*change)(bar); });
    }
}

void TSDIAppForm::setFocusOrder() {
    const std::array<QWidget*, 15> order{Button1, Button2,    ScrollBar1, ScrollBar2, ScrollBar3,
                                         Button3, ScrollBar4, Button4,    Button5,    ScrollBar5,
                                         Button6, Button7,    Button8,    ScrollBar6, Button9};
    for (std::size_t i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    Button1->setFocus();
}

// Puts a control at its rectangle in the content area: on the fixed strip when it lies there,
// else in the scrolling part, whose origin is the strip's height further down.
void TSDIAppForm::place(QWidget* control, const char* name, QRect contentRect) {
    control->setObjectName(QLatin1String(name));
    const bool onStrip = contentRect.top() < kStripHeight;
    control->setParent(onStrip ? strip_ : content_);
    control->setGeometry(onStrip ? contentRect : contentRect.translated(0, -kStripHeight));
}

// The strip stays while the content scrolls, so the window is never narrower than the strip's
// buttons and a small gap after the last of them.
void TSDIAppForm::keepStripButtonsInView() {
    constexpr int kGapAfterLastButton = 8;
    int right = 0;
    for (const QPushButton* button : strip_->findChildren<QPushButton*>()) {
        right = std::max(right, button->geometry().right() + 1);
    }
    setMinimumWidth(right + kGapAfterLastButton);
}

// The status bar shows `hint` while the pointer is over the control.
void TSDIAppForm::showLongHint(QWidget* control, const QString& hint) {
    control->setStatusTip(hint);
    control->installEventFilter(this);
}

bool TSDIAppForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter) {
        StatusBar->showMessage(static_cast<QWidget*>(watched)->statusTip());
    } else if (event->type() == QEvent::Leave) {
        StatusBar->clearMessage();
    }
    return QWidget::eventFilter(watched, event);
}

// Runs a handler, as one step of the frames' undo history, telling the tone panel first what
// it does to Frame2 (`use`), then shows both frames as it left them. An error that escapes the
// handler ends it and is reported here, so that it never unwinds through Qt's own frames.
void TSDIAppForm::runShowingFrames(Handler handler, halvo::app::Frame2Use use, QObject* sender) {
    try {
        history_->record([this, handler, use, sender] {
            tone_->runHandler(use, [this, handler, sender] { (this->*handler)(sender); });
        });
    } catch (const std::exception& error) {
        showFrames();
        ReportError(QString::fromUtf8(error.what()));
        return;
    }
    showFrames();
}

void TSDIAppForm::showFrames() const {
    Image3->refresh();
    Image2->refresh();
}

void TSDIAppForm::ShowDotCount(std::int32_t n) {
    setCaption(Label13, QString::number(n));
}

void TSDIAppForm::ReportError(const QString& text) {
    services_.dialogs->showMessage(this, text);
}

halvo::PatternParameters TSDIAppForm::readParameters() const {
    return {ScrollBar1->value(), ScrollBar2->value(), ScrollBar3->value(), ScrollBar5->value()};
}

void TSDIAppForm::Button3Click(QObject* /*Sender*/) {
    drawPattern(halvo::patternNamed("simple"));
}

void TSDIAppForm::Button2Click(QObject* /*Sender*/) {
    drawPattern(halvo::patternNamed("hex"));
}

// Draws a pattern on Frame2 with the scroll bars as they stand and remembers how, for a vector
// save.
void TSDIAppForm::drawPattern(const halvo::PatternEntry& pattern) {
    halvo::app::PatternReplay::Draw draw = [p = readParameters(), drawing = pattern.draw](
                                               halvo::Canvas& frame2, halvo::RandomSource& random,
                                               halvo::DotCountDisplay& dots) {
        drawing(p, frame2, random, dots);
    };
    draw(frame2_, random_, *this);
    frame2Story_.remember(std::move(draw), seededSecond_);
}

void TSDIAppForm::Button9Click(QObject* /*Sender*/) {
    drawPattern(halvo::patternNamed("square"));
}

void TSDIAppForm::Button6Click(QObject* /*Sender*/) {
    drawPattern(halvo::patternNamed("slit"));
}

void TSDIAppForm::Button7Click(QObject* /*Sender*/) {
    drawPattern(halvo::patternNamed("circle"));
}

void TSDIAppForm::Button1Click(QObject* /*Sender*/) {
    TileFrame1OverFrame2();
}

void TSDIAppForm::TileFrame1OverFrame2() {
    halvo::tileAcross(frame1_, frame2_, ScrollBar4->value());
    frame2Story_.forget();
}

void TSDIAppForm::Button5Click(QObject* /*Sender*/) {
    halvo::copyCorner(frame2_, frame1_, ScrollBar6->value());
}

void TSDIAppForm::Button8Click(QObject* /*Sender*/) {
    services_.clipboard->setImage(halvo::app::pictureOrWhiteOf(frame1_));
}

void TSDIAppForm::Button4Click(QObject* /*Sender*/) {
    services_.clipboard->setImage(halvo::app::pictureOrWhiteOf(frame2_));
}

void TSDIAppForm::ToolButton18Click(QObject* /*Sender*/) {
    halvo::app::PrintTarget& target = *services_.printTarget;
    if (!services_.dialogs->runPrintDialog(this, target.printer())) {
        return;
    }
    try {
        printFrame2(target);
    } catch (...) {
        target.endDocument();
        services_.dialogs->showMessage(this, QStringLiteral("画像がありません！"));
    }
    show();
    raise();
    activateWindow();
}

// One page: Frame2 doubled by the scaled copy, its top-left corner 72 device pixels in, drawn
// losslessly (one bit a pixel when it is black and white). A tone sheet shown in its place is
// printed as printSheet prints it.
void TSDIAppForm::printFrame2(halvo::app::PrintTarget& target) {
    if (const halvo::BitPicture* sheet = Image2->sheet()) {
        printSheet(target, *sheet, Image2->pictureDpi());
        return;
    }
    const halvo::Rect client{0, 0, frame2_.width(), frame2_.height()};
    const halvo::Rect page{client.left + kPrintMargin, client.top + kPrintMargin,
                           kPrintScale * client.right + kPrintMargin,
                           kPrintScale * client.bottom + kPrintMargin};
    QPainter& painter = target.beginDocument();
    const auto width = static_cast<std::int32_t>(page.width());
    const auto height = static_cast<std::int32_t>(page.height());
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.setPen(Qt::black);
    // A black-and-white Frame2 is doubled at one bit a pixel, never widened to 32 bits.
    if (const halvo::BitPicture* bits = frame2_.bitsIfBilevel()) {
        painter.drawImage(QPoint(page.left, page.top),
                          halvo::app::printableEnlarged(*bits, width, height, kPrintScale));
        target.endDocument();
        return;
    }
    halvo::Picture doubled(width, height);
    halvo::scaleCopy(doubled, {0, 0, width, height}, frame2_.picture(), client);
    painter.drawImage(QPoint(page.left, page.top), halvo::app::printableImage(doubled));
    target.endDocument();
}

// One page: the sheet at its size on paper, from the printable area's top-left corner, at one
// bit a pixel: each sheet pixel takes the printer's resolution / dpi device pixels a side,
// repeated whole where that is a whole number, else scaled by the print engine.
void TSDIAppForm::printSheet(halvo::app::PrintTarget& target, const halvo::BitPicture& sheet,
                             double dpi) {
    const double scale = target.printer().resolution() / dpi;
    const double whole = std::round(scale);
    QPainter& painter = target.beginDocument();
    painter.setRenderHint(QPainter::LosslessImageRendering);
    if (whole >= 1 && std::abs(scale - whole) < 1e-9) {
        const auto times = static_cast<int>(whole);
        painter.drawImage(QPoint(0, 0),
                          halvo::app::printableEnlarged(sheet, sheet.width() * times,
                                                        sheet.height() * times, times));
    } else {
        painter.drawImage(QRectF(0, 0, sheet.width() * scale, sheet.height() * scale),
                          halvo::app::printableEnlarged(sheet, sheet.width(), sheet.height(), 1));
    }
    target.endDocument();
}

void TSDIAppForm::FileOpen1Execute(QObject* /*Sender*/) {
    while (openOnce()) {
    }
}

// One pass of the open command: the dialog, then the load. True when the file could not be
// opened and the user chose Retry. A file that opens but holds no picture throws.
bool TSDIAppForm::openOnce() {
    const std::optional<QString> path = services_.dialogs->openFile(this, kOpenFilter);
    if (!path) {
        return false;
    }
    auto loaded = halvo::io::loadPicture(*path);
    if (auto* picture = std::get_if<halvo::Picture>(&loaded)) {
        frame1_.replacePicture(std::move(*picture));
        return false;
    }
    const auto& error = std::get<halvo::io::LoadError>(loaded);
    if (error.kind != halvo::io::LoadError::Kind::CannotOpen) {
        throw std::runtime_error(error.message.toStdString());
    }
    return services_.dialogs->askRetry(this, error.message, QStringLiteral("OPenError!"));
}

void TSDIAppForm::FileSave1Execute(QObject* /*Sender*/) {
    const QList<FileFilter> filters = halvo::app::saveFilters();
    const std::optional<halvo::app::SaveChoice> chosen = services_.dialogs->saveFile(this, filters);
    if (!chosen) {
        return;
    }
    const FileFilter& filter =
        filters.at(std::clamp<qsizetype>(chosen->filter, 0, filters.size() - 1));
    if (const std::optional<QString> failure =
            saveFrame2(halvo::app::withExtension(chosen->path, filter))) {
        services_.dialogs->showMessage(this, *failure);
    }
}

// Writes Frame2 to path in the kind its extension names: its picture, or for SVG and PDF its
// shapes; a tone sheet shown in its place as the tone export writes it (at one bit, at the
// sheet's dpi and size, a flat tone's dots as vectors in SVG and PDF); the reason on failure.
std::optional<QString> TSDIAppForm::saveFrame2(const QString& path) {
    using halvo::io::FileKind;
    const std::optional<FileKind> kind = halvo::io::fileKindForPath(path);
    if (!kind) {
        return tr("Cannot write \"%1\": Halvo writes %2 files.")
            .arg(path, halvo::app::writtenKinds());
    }
    const halvo::ScreenedSheet* tone = tone_ != nullptr ? tone_->sheet().sheet() : nullptr;
    const halvo::BitPicture* bits = frame2_.bitsIfBilevel();
    if (tone != nullptr && Image2->sheet() != nullptr && bits != nullptr) {
        halvo::io::ExportOptions how;
        how.dpi = static_cast<std::int32_t>(std::lround(Image2->pictureDpi()));
        const halvo::io::EncodedFile file{
            path, halvo::io::encodeSheet(*bits, *kind, how,
                                         tone->isFlat() ? tone->dotScreen() : nullptr)};
        return halvo::io::saveFiles(std::span(&file, 1));
    }
    // A black-and-white Frame2 is written from its bits, never widened.
    std::optional<halvo::ShapeLog> shapes;
    if (halvo::io::isVectorKind(*kind)) {
        shapes = frame2Story_.shapesOf(frame2_);
    }
    const halvo::io::EncodedFile file{
        path, halvo::io::encodeFrame(frame2_, shapes ? &*shapes : nullptr, *kind)};
    return halvo::io::saveFiles(std::span(&file, 1));
}

void TSDIAppForm::FileNew1Execute(QObject* /*Sender*/) {}

void TSDIAppForm::FileExit1Execute(QObject* /*Sender*/) {
    close();
}

void TSDIAppForm::ScrollBar1Change(QObject* /*Sender*/) const {
    echo(Label1, ScrollBar1);
}

void TSDIAppForm::ScrollBar2Change(QObject* /*Sender*/) const {
    echo(Label2, ScrollBar2);
}

void TSDIAppForm::ScrollBar3Change(QObject* /*Sender*/) const {
    echo(Label3, ScrollBar3);
}

void TSDIAppForm::ScrollBar4Change(QObject* /*Sender*/) const {
    echo(Label4, ScrollBar4);
}

void TSDIAppForm::ScrollBar5Change(QObject* /*Sender*/) const {
    echo(Label11, ScrollBar5);
}

void TSDIAppForm::ScrollBar6Change(QObject* /*Sender*/) const {
    echo(Label15, ScrollBar6);
}
