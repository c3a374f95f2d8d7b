/*
 * Runs the tone studio: a change in the panel, a file chosen or dropped, or a mouse stroke on
 * Frame2's view becomes a ToneRecipe, goes through draw and, if it can be drawn, is kept in tone_
 * as the tone shown. Sheets are drawn by live_, while pages arrive already drawn inside their
 * recipe. User changes go through the history when one is set; showTone displays a tone without
 * recording a step. Recipes and pages are shared as const, so an edit builds a new one and leaves
 * those held elsewhere as they were.
 */
#include "tone_studio.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QJsonObject>
#include <QMetaMethod>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRubberBand>
#include <QToolButton>
#include <QUrl>

#include <cmath>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "halvo/io/art_darkness.h"
#include "halvo/io/file_names.h"
#include "halvo/io/file_save.h"
#include "halvo/io/image_io.h"
#include "halvo/io/sheet_files.h"
#include "halvo/io/sheet_recipe.h"
#include "halvo/io/tone_sheet_label.h"
#include "halvo/patterns/bilevel_conversion.h"
#include "history/frame_history.h"
#include "tone_export.h"
#include "view/frame_view.h"
#include "view/frame_zoom.h"
#include "window/save_kinds.h"

namespace halvo::app {
namespace {

constexpr QSize kButtonSize(23, 22);
constexpr int kIconSide = 16;

// The picture files offered as art.
FileFilter artFilter() {
    // The same patterns serve as the label's text and as the filter. They bind only the file
    // dialog; a dropped file goes straight to the loader, which reports what it cannot read.
    const QString patterns = QStringLiteral("*.png *.jpg *.jpeg *.tif *.tiff *.bmp");
    return {TonePanel::tr("Pictures (%1)").arg(patterns), patterns};
}

// The recipe files the panel saves and opens.
FileFilter recipeFilter() {
    return {TonePanel::tr("Recipes (*.json)"), QStringLiteral("*.json")};
}

// The tool button's picture: dots of a tone growing from light to dark.
QIcon toneIcon() {
    QPixmap pixmap(kIconSide, kIconSide);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // The radius grows along the diagonal from 0.5 at the top left to 0.5 + 0.45 * 6 = 3.2
            // at the bottom right. Centres lie 4 pixels apart, so dots start to merge where row +
            // column reaches 4 (radius 2.3).
            const double radius = 0.5 + 0.45 * (row + column);
            painter.drawEllipse(QPointF(2 + column * 4, 2 + row * 4), radius, radius);
        }
    }
    return {pixmap};
}

// The fill tool's picture: a square of line art, half of it toned.
QIcon fillIcon() {
    QPixmap pixmap(kIconSide, kIconSide);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int y = 3; y < kIconSide - 2; y += 2) {
        // Every other row starts one pixel further right, which staggers the dots: row 3 starts at
        // x = 4, row 5 at x = 3.
        for (int x = 3 + (y / 2) % 2; x < kIconSide - 2; x += 2) {
            // Keeps the dots above the falling diagonal, so the lower right half of the square
            // stays empty.
            if (x + y < kIconSide) {
                painter.drawRect(x, y, 1, 1);
            }
        }
    }
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(1, 1, kIconSide - 3, kIconSide - 3);
    return {pixmap};
}

// The local file dropped or dragged, empty when the data holds none.
QString droppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) {
        return {};
    }
    // Of several files dropped together the first alone counts. A web address gives an empty
    // string, so the drag is not accepted.
    const QUrl url = data->urls().constFirst();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

// A tool button of the strip for `action`, at `left`, as the window's own tool buttons are.
QToolButton* toolButtonOf(QAction* action, const char* name, QWidget& strip, int left) {
    auto* button = new QToolButton(&strip);
    button->setObjectName(QLatin1String(name));
    button->setDefaultAction(action);
    button->setGeometry(QRect(QPoint(left, 2), kButtonSize));
    button->setIconSize(QSize(kIconSide, kIconSide));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    // Without this a click on the button could take the keyboard focus from the widget being
    // worked in.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

ToneStudio::ToneStudio(Parts parts, QWidget& window, QBoxLayout& row, QWidget& strip,
                       int buttonLeft)
    : QObject(&window), parts_(parts), window_(window) {
    setObjectName(QStringLiteral("toneStudio"));
    panel_ = new TonePanel(&window);
    row.addWidget(panel_);
    // Hidden before buildToggle connects to the panel's visibility, matching the action, which
    // starts unchecked.
    panel_->hide();
    buildToggle(window, strip, buttonLeft);
    // The fill button sits directly right of the tone button: with buttonLeft at 100 it starts at
    // 123.
    buildFillTool(window, strip, buttonLeft + kButtonSize.width());
    connect(panel_, &TonePanel::recipeChanged, this, &ToneStudio::changeTone);
    connect(panel_, &TonePanel::artAsked, this, &ToneStudio::askForArt);
    connect(panel_, &TonePanel::exportAsked, this, &ToneStudio::askForExport);
    connect(panel_, &TonePanel::recipeSaveAsked, this, &ToneStudio::saveRecipe);
    connect(panel_, &TonePanel::recipeOpenAsked, this, &ToneStudio::openRecipe);
    connect(&live_, &LiveSheet::rowsDrawn, this, [this](std::int32_t top, std::int32_t bottom) {
        parts_.view.repaintRows(top, bottom);
    });
    // Measuring the whole sheet waits until the view has shown the new tone.
    connect(&live_, &LiveSheet::completed, this, &ToneStudio::readOut, Qt::QueuedConnection);
    window.setAcceptDrops(true);
    // The window's events bring dropped files; the filter set on the view further down brings the
    // mouse for the fill and scrape tools. Both arrive in eventFilter.
    window.installEventFilter(this);
    connect(panel_, &TonePanel::pageOpenAsked, this, [this] {
        if (const std::optional<QString> path = parts_.dialogs.openFile(&window_, artFilter())) {
            openPageFile(*path);
        }
    });
    connect(panel_, &TonePanel::fillDeleteAsked, this, &ToneStudio::deleteFill);
    connect(panel_, &TonePanel::fillMoveAsked, this, &ToneStudio::moveFill);
    connect(panel_, &TonePanel::closeGapChanged, this, &ToneStudio::changeCloseGap);
    parts_.view.installEventFilter(this);
}

void ToneStudio::buildToggle(QWidget& window, QWidget& strip, int buttonLeft) {
    ToneShow = new QAction(toneIcon(), TonePanel::tr("Tone"), this);
    ToneShow->setObjectName(QStringLiteral("ToneShow"));
    ToneShow->setCheckable(true);
    ToneShow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    ToneShow->setToolTip(TonePanel::tr("Tone"));
    ToneShow->setStatusTip(TonePanel::tr("Open or close the tone panel"));
    window.addAction(ToneShow);
    connect(ToneShow, &QAction::toggled, this, [this](bool open) {
        panel_->setVisible(open);
        if (open) {
            panel_->focusValue();
            showOpenedTone();
        }
    });
    // Keeps the action in step when the panel is shown or closed by other means, such as its own
    // close button or takeArtFile. The signal's argument is ignored because it also turns false
    // when the dock is merely covered by another tab, whereas isHidden tells whether it was really
    // closed.
    connect(panel_, &QDockWidget::visibilityChanged, this, [this](bool) {
        // Without the blocker, setChecked would run the toggled handler above, which sets the
        // panel's visibility again and moves the focus.
        const QSignalBlocker quiet(ToneShow);
        ToneShow->setChecked(!panel_->isHidden());
    });
    ToolButtonTone = toolButtonOf(ToneShow, "ToolButtonTone", strip, buttonLeft);
}

void ToneStudio::changeTone(ToneControl control) {
    // With a page shown and a fill selected, the controls edit that fill. An opened recipe is the
    // exception: it replaces what is shown rather than the tone of one fill.
    if (panel_->recipe().page && panel_->selectedFill() >= 0 && control != ToneControl::Recipe) {
        changeSelectedFill(static_cast<int>(control));
        return;
    }
    auto tone = std::make_shared<const ToneRecipe>(panel_->recipe());
    // The lambda holds tone by reference, so it has to run before this function returns. tone_
    // moves on only when drawing succeeds; after a failure it still names the last tone drawn.
    const auto change = [this, &tone] {
        if (draw(tone)) {
            tone_ = tone;
        }
    };
    if (history_ != nullptr) {
        // Each picture taken and recipe opened is a step of its own; moves of one control in a
        // row are one.
        const bool own = control == ToneControl::Art || control == ToneControl::Recipe ||
                         control == ToneControl::Opened;
        // The control's number is the key that joins steps: two moves of the angle in a row both
        // pass 3 and become one step, while -1 joins nothing.
        history_->recordTone(own ? -1 : static_cast<int>(control), change);
    } else {
        change();
    }
}

// The panel opened shows its tone at once, as a step of the history, unless one is shown.
void ToneStudio::showOpenedTone() {
    if (!tone_) {
        changeTone(ToneControl::Opened);
    }
}

// Draws tone into the view, the part in sight at once; false, with the reason in the
// readout, when it cannot be drawn.
bool ToneStudio::draw(const std::shared_ptr<const ToneRecipe>& tone) {
    // A page carries its finished picture, so there is no screening that could fail here.
    if (tone->page) {
        showPage(*tone->page);
        return true;
    }
    // The sheet is made before the view is touched, so a recipe refused at this point leaves the
    // picture on screen as it was.
    Outcome<ScreenedSheet> made = screenedSheetOf(*tone);
    if (!made) {
        panel_->setReadout(
            TonePanel::tr("Cannot draw: %1").arg(QString::fromStdString(made.error())));
        return false;
    }
    auto sheet = std::make_shared<const ScreenedSheet>(std::move(made).value());
    QRect seen = parts_.view.visiblePictureRect();
    // With nothing in sight the first pixel stands in, so the rows asked for are 0 to 0 rather
    // than an empty range.
    if (seen.isEmpty()) {
        seen = QRect(0, 0, 1, 1);
    }
    // The size is taken before the view may let go of its sheet below, which could change it and
    // spoil the comparison at the end.
    const QSize before = parts_.view.frameSize();
    // A sheet of another size is drawn into new bits: the view lets go of the old ones first.
    if (!live_.keepsBitsFor(*sheet)) {
        parts_.view.showSheet(nullptr, 0);
    }
    if (const std::optional<QString> failure = live_.show(sheet, seen.top(), seen.bottom())) {
        panel_->setReadout(TonePanel::tr("Cannot draw: %1").arg(*failure));
        return false;
    }
    parts_.view.showSheet(live_.bits(), tone->tone.dpi);
    // The zoom is fitted anew only when the picture's size changed, so moving a control on the
    // same sheet keeps the user's zoom and position.
    if (parts_.view.frameSize() != before) {
        parts_.zoom.fitViewToFrame();
    }
    return true;
}

void ToneStudio::showNoTone() {
    tone_.reset();
    panel_->setReadout(TonePanel::tr("Frame2 shows no tone."));
    const QSize before = parts_.view.frameSize();
    // The view lets go of the sheet's bits before live_ clears them.
    parts_.view.showSheet(nullptr, 0);
    live_.clear();
    if (parts_.view.frameSize() != before) {
        parts_.zoom.fitViewToFrame();
    }
}

void ToneStudio::showTone(const std::shared_ptr<const ToneRecipe>& tone) {
    // Recipes are compared by pointer, not by content: the same object, or null while no tone is
    // shown, needs no work. An equal recipe in another object is drawn again.
    if (tone == tone_) {
        return;
    }
    if (!tone) {
        showNoTone();
        return;
    }
    // The controls follow the tone even when drawing it then fails; in that case the readout gives
    // the reason and tone_ stays as it was.
    panel_->showRecipe(*tone);
    if (draw(tone)) {
        tone_ = tone;
    }
}

// Frame2 shares the sheet's bits: nothing is copied.
void ToneStudio::handSheetToFrame2() {
    if (tone_ && tone_->page) {
        // A page keeps a snapshot of its picture ready, so there are no rows left to finish.
        parts_.frame2.restore(tone_->page->drawn);
        return;
    }
    // Rows out of sight may still be undrawn, so the sheet is completed before its snapshot is
    // taken.
    live_.finish();
    parts_.frame2.restore(live_.snapshot());
}

void ToneStudio::runHandler(Frame2Use use, const std::function<void()>& handler) {
    // With no tone shown, or a handler that leaves Frame2 alone, there is nothing to hand over and
    // the tone stays on screen.
    if (!tone_ || use == Frame2Use::None) {
        handler();
        return;
    }
    if (use == Frame2Use::ReadsOnly) {
        // Frame2 comes back as it was, its revision too, so no step sees a change.
        const FrameSnapshot before = parts_.frame2.snapshot();
        handSheetToFrame2();
        // The former frame has to come back on both ways out, so an exception restores it too
        // before passing on.
        try {
            handler();
        } catch (...) {
            parts_.frame2.restore(before);
            throw;
        }
        parts_.frame2.restore(before);
        return;
    }
    // The handover must come before showNoTone, which drops both tone_ and the live sheet it reads
    // from. A handler that changes Frame2 then works on the tone's picture as an ordinary frame.
    // For the remaining uses the tone is dropped without a handover.
    if (use == Frame2Use::Changes) {
        handSheetToFrame2();
        parts_.frame2Story.forget();
    }
    showNoTone();
    handler();
}

void ToneStudio::readOut() {
    // This runs from a queued signal, so by now the sheet may have been cleared or replaced by one
    // still being drawn. Such a late call does nothing.
    if (live_.sheet() != nullptr && live_.complete()) {
        const ToneScreen& screen = *live_.sheet()->dotScreen();
        QString text = io::toneSheetLabel(screen, *live_.bits(), live_.sheet()->askedPercent());
        if (const std::optional<QString> note = io::fewLevelsNote(screen)) {
            text += QLatin1Char('\n') + *note;
        }
        panel_->setReadout(text);
    }
}

void ToneStudio::askForArt() {
    if (const std::optional<QString> path = parts_.dialogs.openFile(&window_, artFilter())) {
        takeArtFile(*path);
    }
}

void ToneStudio::takeArtFile(const QString& path) {
    // The darkness halvo-render's halftone takes, at 16 bits, so both give the same dots.
    auto loaded = io::loadArtDarkness(path);
    // A file that cannot be read is reported, and the panel keeps the art it had.
    if (const auto* error = std::get_if<io::LoadError>(&loaded)) {
        parts_.dialogs.showMessage(&window_, error->message);
        return;
    }
    panel_->takeArt(path,
                    std::make_shared<const ArtDarkness>(std::get<ArtDarkness>(std::move(loaded))));
    // A file can be dropped while the panel is closed, so it is opened to show what was taken.
    panel_->show();
}

void ToneStudio::askForExport() {
    if (tone_ && tone_->page) {
        const std::shared_ptr<const TonedPage> page = tone_->page;
        // The pointer to the picture shares ownership of the whole page, so the picture stays
        // valid for an export that goes on after another page is shown.
        exportPage(&window_, parts_.dialogs,
                   std::shared_ptr<const BitPicture>(page, &page->picture()), page->dpi,
                   panel_->exportsTile());
        return;
    }
    // The sheet already on display is preferred. Only without one, as after showNoTone, is a sheet
    // made from the panel's recipe.
    std::shared_ptr<const ScreenedSheet> sheet = live_.sharedSheet();
    if (!sheet) {
        Outcome<ScreenedSheet> made = screenedSheetOf(panel_->recipe());
        if (!made) {
            parts_.dialogs.showMessage(
                &window_,
                TonePanel::tr("Cannot draw: %1").arg(QString::fromStdString(made.error())));
            return;
        }
        sheet = std::make_shared<const ScreenedSheet>(std::move(made).value());
    }
    // An emitted signal with no receiver would be lost without a word, so the user is told
    // instead.
    if (!isSignalConnected(QMetaMethod::fromSignal(&ToneStudio::exportRequested))) {
        parts_.dialogs.showMessage(&window_, TonePanel::tr("Export is not available yet."));
        return;
    }
    emit exportRequested(std::move(sheet), panel_->exportsTile());
}

// Writes the panel's recipe, when it draws a sheet, to the file the user chooses.
void ToneStudio::saveRecipe() {
    const ToneRecipe& recipe = panel_->recipe();
    if (recipe.page) {
        savePageRecipe(*recipe.page);
        return;
    }
    // The sheet is made only to learn whether the recipe draws, then thrown away. The check comes
    // before the file dialog, so nobody picks a name for a recipe that is refused.
    if (const Outcome<ScreenedSheet> made = screenedSheetOf(recipe); !made) {
        parts_.dialogs.showMessage(
            &window_, TonePanel::tr("Cannot draw: %1").arg(QString::fromStdString(made.error())));
        return;
    }
    const FileFilter filter = recipeFilter();
    const std::optional<SaveChoice> chosen = parts_.dialogs.saveFile(&window_, {filter});
    if (!chosen) {
        return;
    }
    const QString path = withExtension(chosen->path, filter);
    const io::EncodedFile file{path, io::sheetRecipeJson(sheetRecipeOf(recipe), path)};
    if (const std::optional<QString> failure = io::saveFiles(std::span(&file, 1))) {
        parts_.dialogs.showMessage(&window_, *failure);
    }
}

void ToneStudio::openRecipe() {
    if (const std::optional<QString> path = parts_.dialogs.openFile(&window_, recipeFilter())) {
        openRecipeFile(*path);
    }
}

void ToneStudio::openRecipeFile(const QString& path) {
    io::SheetRecipe recipe;
    try {
        io::RecipeReader reader(path);
        const QJsonObject json = reader.parsed();
        if (io::isPageRecipe(json)) {
            // This call belongs inside the try block: reading the page's recipe can throw the same
            // RecipeRefusal as the reader's other steps.
            openPageRecipe(reader, json);
            return;
        }
        recipe = reader.sheetOf(json);
    } catch (const io::RecipeRefusal& refusal) {
        parts_.dialogs.showMessage(
            &window_, TonePanel::tr("Cannot open the recipe: %1").arg(refusal.message));
        return;
    }
    panel_->openRecipe(toneRecipeOf(recipe));
    panel_->show();
}

bool ToneStudio::eventFilter(QObject* watched, QEvent* event) {
    // The fill tool is asked first, then the scrape brush; their action group allows at most one
    // of them on. An event neither claims goes on to the view as usual.
    if (watched == &parts_.view && (clickFills(event) || scrapeEvent(event))) {
        return true;
    }
    if (watched == &window_ && event->type() == QEvent::DragEnter) {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        if (!droppedFile(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
            return true;
        }
    }
    if (watched == &window_ && event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = droppedFile(drop->mimeData());
        if (!path.isEmpty()) {
            drop->acceptProposedAction();
            // A dropped file is taken as art for a halftone, whatever is shown, and never as a
            // page of line art.
            takeArtFile(path);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// The page section: a fill tool beside the panel's button, pages opened, filled, changed and
// saved, each change one step of the history.

void ToneStudio::buildFillTool(QWidget& window, QWidget& strip, int buttonLeft) {
    FillTool = new QAction(fillIcon(), TonePanel::tr("Fill"), this);
    FillTool->setObjectName(QStringLiteral("FillTool"));
    FillTool->setCheckable(true);
    FillTool->setShortcut(QKeySequence(Qt::Key_F));
    FillTool->setToolTip(TonePanel::tr("Fill (F)"));
    FillTool->setStatusTip(
        TonePanel::tr("Click inside an area of the page to fill it with the panel's tone"));
    window.addAction(FillTool);
    ScrapeTool = new QAction(TonePanel::tr("Scrape"), this);
    ScrapeTool->setObjectName(QStringLiteral("ScrapeTool"));
    ScrapeTool->setCheckable(true);
    ScrapeTool->setShortcut(QKeySequence(Qt::Key_E));
    ScrapeTool->setStatusTip(TonePanel::tr("Drag over the page to scrape its tones white"));
    window.addAction(ScrapeTool);
    auto* tools = new QActionGroup(this);
    // At most one of the two tools is on, and triggering the active one again turns it off. A
    // plain exclusive group would always keep one on.
    tools->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    tools->addAction(FillTool);
    tools->addAction(ScrapeTool);
    // Switching from fill to scrape turns the fill tool off, so this handler also brings back the
    // arrow.
    connect(FillTool, &QAction::toggled, this,
            [this](bool on) { parts_.view.setCursor(on ? Qt::CrossCursor : Qt::ArrowCursor); });
    ToolButtonFill = toolButtonOf(FillTool, "ToolButtonFill", strip, buttonLeft);
}

// Shows a page in Frame2's view in place of a sheet, with its size and fills in the readout.
void ToneStudio::showPage(const TonedPage& page) {
    const QSize before = parts_.view.frameSize();
    // Partial repainting holds only if the page this one was drawn over is still alive, is the
    // tone shown and is what the view displays. tone_ must therefore still name the former page
    // here, which is why draw's callers assign it after drawing.
    const std::shared_ptr<const TonedPage> over = page.drawnOver.lock();
    if (over && tone_ && tone_->page == over && parts_.view.sheet() == &over->picture()) {
        // One fill more over the page shown: only its box is painted anew.
        const PageRect& box = page.added;
        parts_.view.changeSheet(&page.picture(), QRect(box.x, box.y, box.width, box.height));
    } else {
        parts_.view.showSheet(&page.picture(), page.dpi);
    }
    // Cleared only after the view has turned to the page, since until then it may still show the
    // live sheet's bits.
    live_.clear();
    if (parts_.view.frameSize() != before) {
        parts_.zoom.fitViewToFrame();
    }
    // Qt puts the fill count into %n; the arg calls fill the numbered places.
    panel_->setReadout(TonePanel::tr("Page %1 x %2 px at %3 dpi, %n fill(s)", nullptr,
                                     static_cast<int>(page.fills.size()))
                           .arg(page.picture().width())
                           .arg(page.picture().height())
                           .arg(page.dpi));
}

// Makes page the one shown, with the panel's tone, as one step of the history (joining the
// last step made for the same control, -1 for none).
void ToneStudio::showPageStep(const std::shared_ptr<const TonedPage>& page, int control) {
    auto recipe = std::make_shared<ToneRecipe>(panel_->recipe());
    recipe->page = page;
    // The page's resolution overrides the panel's: with the panel at 600 and a page of 1200 dpi,
    // the recipe and the controls go to 1200.
    recipe->tone.dpi = page->dpi;
    const std::shared_ptr<const ToneRecipe> tone = recipe;
    // The panel is set first, so its controls already show the recipe when the page is drawn. The
    // lambda refers to a local variable and must not be kept beyond this call.
    const auto change = [this, &tone] {
        panel_->showRecipe(*tone);
        if (draw(tone)) {
            tone_ = tone;
        }
    };
    if (history_ != nullptr) {
        history_->recordTone(control, change);
    } else {
        change();
    }
}

// Shows the page made as a step, or why it could not be made in the readout; whether it was.
bool ToneStudio::showPageOutcome(const PageOutcome& made, int control) {
    // A refused page makes no step, so the page shown and the history stay as they were.
    if (!made) {
        panel_->setReadout(
            TonePanel::tr("Cannot draw: %1").arg(QString::fromStdString(made.error())));
        return false;
    }
    showPageStep(made.value(), control);
    return true;
}

// The panel's tone given to the fill selected in the page's list, the page drawn anew.
bool ToneStudio::changeSelectedFill(int control) {
    const ToneRecipe& recipe = panel_->recipe();
    // The caller has checked that a fill is selected; -1 would turn into a huge index here and
    // at() would throw.
    const auto index = static_cast<std::size_t>(panel_->selectedFill());
    // The page is const and may be shared with earlier steps, so its list of fills is copied and
    // the change goes into a new page.
    std::vector<TonedFill> fills = recipe.page->fills;
    auto tone = std::make_shared<ToneRecipe>(recipe);
    // A fill's tone must not hold a page. Otherwise each new page would keep the former one alive
    // through its fills, and with it the whole chain before.
    tone->page.reset();
    fills.at(index).tone = std::move(tone);
    return showPageOutcome(withFills(*recipe.page, std::move(fills)), control);
}

void ToneStudio::openPageFile(const QString& path) {
    const PageOutcome made = openPage(path, panel_->closeGap());
    if (!made) {
        parts_.dialogs.showMessage(
            &window_,
            TonePanel::tr("Cannot open the page: %1").arg(QString::fromStdString(made.error())));
        return;
    }
    showPageStep(made.value(), -1);
    panel_->show();
}

void ToneStudio::fillAt(QPoint pixel) {
    if (!tone_ || !tone_->page) {
        return;
    }
    const TonedPage& page = *tone_->page;
    const BitPicture& lines = page.areas.lines();
    // The bounds are tested before the pixel is read. A click outside the page or on a black line
    // fills nothing, without a message.
    if (pixel.x() < 0 || pixel.y() < 0 || pixel.x() >= lines.width() ||
        pixel.y() >= lines.height() || lines.black(pixel.x(), pixel.y())) {
        return;
    }
    auto tone = std::make_shared<ToneRecipe>(panel_->recipe());
    tone->page.reset();
    showPageOutcome(withFill(tone_->page, {PagePoint{pixel.x(), pixel.y()}, {}, std::move(tone)}),
                    -1);
}

void ToneStudio::deleteFill(int index) {
    if (!tone_ || !tone_->page || index < 0 ||
        index >= static_cast<int>(tone_->page->fills.size())) {
        return;
    }
    // The index was checked against this same list: with three fills, 0 to 2 are accepted.
    std::vector<TonedFill> fills = tone_->page->fills;
    fills.erase(fills.begin() + index);
    showPageOutcome(withFills(*tone_->page, std::move(fills)), -1);
}

void ToneStudio::moveFill(int from, int to) {
    // Without a page the count is 0, so the range test below refuses that case as well.
    const int count = tone_ && tone_->page ? static_cast<int>(tone_->page->fills.size()) : 0;
    if (from < 0 || to < 0 || from >= count || to >= count) {
        return;
    }
    std::vector<TonedFill> fills = tone_->page->fills;
    // The two fills trade places, which for neighbours is a move by one. Fills between them stay
    // put: A B C with from 0 and to 2 gives C B A.
    std::swap(fills[static_cast<std::size_t>(from)], fills[static_cast<std::size_t>(to)]);
    // The new page is shown first, then the selection follows the moved fill to its new place. A
    // refused page leaves the selection alone.
    if (showPageOutcome(withFills(*tone_->page, std::move(fills)), -1)) {
        panel_->selectFill(to);
    }
}

void ToneStudio::scrape(const std::vector<QPoint>& stroke) {
    if (!tone_ || !tone_->page || stroke.empty()) {
        return;
    }
    const TonedPage& page = *tone_->page;
    constexpr double kMmPerInch = 25.4;
    // Millimetres become page pixels through the page's resolution: 2 mm at 600 dpi is 2 / 25.4 *
    // 600, about 47 pixels. The stroke keeps its printed width whatever the view's zoom.
    const double width = panel_->scrapeWidthMm() / kMmPerInch * page.dpi;
    // Scraping erases nothing: the stroke becomes one more fill, a flat tone of 0 percent laid
    // within its mask. It can therefore be undone, deleted or moved in the list like other fills.
    auto white = std::make_shared<ToneRecipe>(panel_->recipe());
    white->page.reset();
    white->content = ToneContent::Flat;
    white->tone.valuePercent = 0;
    const PageMask mask = strokeMask(page, stroke, width);
    showPageOutcome(withFill(tone_->page, {mask, {}, std::move(white)}), -1);
}

// While the scrape brush is on, a drag with the left button on Frame2's view scrapes along
// it, once released; whether the event was the brush's.
bool ToneStudio::scrapeEvent(QEvent* event) {
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool move = event->type() == QEvent::MouseMove;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    if (!ScrapeTool->isChecked() || !(press || move || release)) {
        return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (press && mouse->button() == Qt::LeftButton) {
        // Starting the stroke with one point marks it as begun, since an empty stroke_ means that
        // none is under way. A click without a move ends with the press and release points, enough
        // to scrape one spot.
        stroke_ = {pagePixelAt(mouse->position())};
        return true;
    }
    if (stroke_.empty()) {
        return false;
    }
    if (move) {
        stroke_.push_back(pagePixelAt(mouse->position()));
        return true;
    }
    // Another button pressed or released during the stroke is passed on and does not end it.
    if (mouse->button() != Qt::LeftButton) {
        return false;
    }
    stroke_.push_back(pagePixelAt(mouse->position()));
    const std::vector<QPoint> stroke = std::move(stroke_);
    // A vector moved from may hold anything, so it is cleared explicitly; later moves would
    // otherwise look like part of a stroke.
    stroke_.clear();
    scrape(stroke);
    return true;
}

void ToneStudio::changeCloseGap(int closeGap) {
    // Asking for the gap the page already has makes no new page and no step.
    if (tone_ && tone_->page && tone_->page->areas.closeGap() != closeGap) {
        showPageOutcome(withCloseGap(*tone_->page, closeGap), -1);
    }
}

// Writes the page as a page recipe to the file the user chooses; a page without fills has
// none to write.
void ToneStudio::savePageRecipe(const TonedPage& page) {
    if (page.fills.empty()) {
        parts_.dialogs.showMessage(&window_,
                                   TonePanel::tr("The page has no fills yet: fill an area first."));
        return;
    }
    const FileFilter filter = recipeFilter();
    const std::optional<SaveChoice> chosen = parts_.dialogs.saveFile(&window_, {filter});
    if (!chosen) {
        return;
    }
    const QString path = withExtension(chosen->path, filter);
    io::RecipePage recipe = recipePageOf(page);
    std::vector<io::EncodedFile> files;
    // The masks of the scrape brush's strokes go beside the recipe, as NAME-scrape-N.png.
    for (std::size_t i = 0; i < recipe.fills.size(); ++i) {
        const auto* mask = std::get_if<PageMask>(&recipe.fills[i].place);
        // Rectangles and clicked areas have no mask to write, and a mask that already has a file
        // keeps it.
        if (mask == nullptr || !recipe.fills[i].maskPath.isEmpty()) {
            continue;
        }
        const QFileInfo named(path);
        // The number is the fill's place among all fills, so it can skip: when just the third fill
        // of page.json is a stroke, its mask is page-scrape-3.png.
        const QString maskPath = named.dir().filePath(
            QStringLiteral("%1-scrape-%2.png").arg(named.completeBaseName()).arg(i + 1));
        auto png = io::encodeSheet(**mask, io::FileKind::Png, {page.dpi, false});
        if (const auto* failure = std::get_if<QString>(&png)) {
            parts_.dialogs.showMessage(&window_, *failure);
            // Nothing has been written yet, so a mask that cannot be encoded leaves no partial set
            // of files behind.
            return;
        }
        recipe.fills[i].maskPath = maskPath;
        files.push_back({maskPath, std::get<QByteArray>(std::move(png))});
    }
    // The recipe's text is made after the loop because the new mask paths are filled in there.
    // Masks and recipe then go to saveFiles in one call.
    files.push_back({path, io::pageRecipeJson(recipe, path)});
    if (const std::optional<QString> failure = io::saveFiles(files)) {
        parts_.dialogs.showMessage(&window_, *failure);
    }
}

// Opens a page recipe as the page shown (one step); refusals pass on as RecipeRefusal, a page
// the engine cannot draw is told. Whether it was opened.
bool ToneStudio::openPageRecipe(io::RecipeReader& reader, const QJsonObject& json) {
    const PageOutcome made = tonedPageOf(reader.pageOf(json));
    if (!made) {
        parts_.dialogs.showMessage(
            &window_,
            TonePanel::tr("Cannot open the recipe: %1").arg(QString::fromStdString(made.error())));
        return false;
    }
    showPageStep(made.value(), -1);
    panel_->show();
    return true;
}

void ToneStudio::fillRect(QRect rect) {
    if (!tone_ || !tone_->page) {
        return;
    }
    const BitPicture& lines = tone_->page->areas.lines();
    // The rectangle may be spanned in any direction and reach past the page. Corners (-5, 10) and
    // (20, 30) on a page of 100 x 100 leave x 0, y 10, width 21, height 21, as both corners count.
    // One wholly outside becomes empty and fills nothing.
    rect = rect.normalized() & QRect(0, 0, lines.width(), lines.height());
    if (rect.isEmpty()) {
        return;
    }
    auto tone = std::make_shared<ToneRecipe>(panel_->recipe());
    tone->page.reset();
    const PageRect place{rect.x(), rect.y(), rect.width(), rect.height()};
    showPageOutcome(withFill(tone_->page, {place, {}, std::move(tone)}), -1);
}

// The page's pixel under a position in Frame2's view.
QPoint ToneStudio::pagePixelAt(QPointF position) const {
    // Mouse positions are in logical units, so they are scaled to device pixels and then divided
    // by the zoom: 100 at a device ratio of 2 and zoom 4 is page pixel 50.
    const QPointF at = position * (parts_.view.devicePixelRatioF() / parts_.view.zoom());
    // Rounding down matters left of and above the page: -0.5 becomes -1, which is outside, where a
    // plain cast would give pixel 0. The result is not clipped; callers check it.
    return {static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y()))};
}

// While the fill tool is on, the left button on Frame2's view fills: a click the area under
// it, a drag (of more than a few screen pixels) the rectangle it spans, shown while dragged.
// Whether the event was the fill tool's.
bool ToneStudio::clickFills(QEvent* event) {
    constexpr int kDragPixels = 4;
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool move = event->type() == QEvent::MouseMove;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    if (!FillTool->isChecked() || !(press || move || release)) {
        return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    if (press && mouse->button() == Qt::LeftButton) {
        dragStart_ = at;
        return true;
    }
    if (!dragStart_) {
        return false;
    }
    const QRect dragged = QRect(*dragStart_, at).normalized();
    // The distance is the sum of both axes: a move of 3 and 1 makes 4 and still counts as a click,
    // 3 and 2 makes 5 and is a drag.
    const bool isDrag = (at - *dragStart_).manhattanLength() > kDragPixels;
    if (move) {
        // The band is made on the first move and reused for later drags. The view is its parent,
        // so it is deleted along with the view.
        if (dragBand_ == nullptr) {
            dragBand_ = new QRubberBand(QRubberBand::Rectangle, &parts_.view);
        }
        dragBand_->setGeometry(dragged);
        // The band disappears again when the pointer returns near the start, matching what a
        // release there would do.
        dragBand_->setVisible(isDrag);
        return true;
    }
    if (!release || mouse->button() != Qt::LeftButton) {
        return false;
    }
    const QPoint start = *dragStart_;
    // The drag ends before anything is filled, so mouse events handled during the fill find none
    // under way.
    dragStart_.reset();
    if (dragBand_ != nullptr) {
        dragBand_->hide();
    }
    if (isDrag) {
        fillRect(QRect(pagePixelAt(dragged.topLeft()), pagePixelAt(dragged.bottomRight())));
    } else {
        // A click that slipped a little fills where it was pressed, not where it was released.
        // With the press at (50, 50) and the release at (52.3, 51), the shift of (2, 1) is taken
        // off again, giving (50.3, 50).
        fillAt(pagePixelAt(mouse->position() - QPointF(at - start)));
    }
    return true;
}

}  // namespace halvo::app
