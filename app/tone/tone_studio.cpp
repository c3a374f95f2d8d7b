#include "tone_studio.h"

#include <QAction>
#include <QBoxLayout>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QJsonObject>
#include <QMetaMethod>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QUrl>

#include <span>
#include <utility>
#include <variant>

#include "halvo/io/art_darkness.h"
#include "halvo/io/file_names.h"
#include "halvo/io/file_save.h"
#include "halvo/io/image_io.h"
#include "halvo/io/sheet_recipe.h"
#include "halvo/io/tone_sheet_label.h"
#include "halvo/patterns/bilevel_conversion.h"
#include "history/frame_history.h"
#include "view/frame_view.h"
#include "view/frame_zoom.h"
#include "window/save_kinds.h"

namespace halvo::app {
namespace {

constexpr QSize kButtonSize(23, 22);
constexpr int kIconSide = 16;

// The picture files offered as art.
FileFilter artFilter() {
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
            const double radius = 0.5 + 0.45 * (row + column);
            painter.drawEllipse(QPointF(2 + column * 4, 2 + row * 4), radius, radius);
        }
    }
    return {pixmap};
}

// The local file dropped or dragged, empty when the data holds none.
QString droppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) {
        return {};
    }
    const QUrl url = data->urls().constFirst();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

}  // namespace

ToneStudio::ToneStudio(Parts parts, QWidget& window, QBoxLayout& row, QWidget& strip,
                       int buttonLeft)
    : QObject(&window), parts_(parts), window_(window) {
    setObjectName(QStringLiteral("toneStudio"));
    panel_ = new TonePanel(&window);
    row.addWidget(panel_);
    panel_->hide();
    buildToggle(window, strip, buttonLeft);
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
    window.installEventFilter(this);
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
        }
    });
    connect(panel_, &QDockWidget::visibilityChanged, this, [this](bool) {
        const QSignalBlocker quiet(ToneShow);
        ToneShow->setChecked(!panel_->isHidden());
    });
    ToolButtonTone = new QToolButton(&strip);
    ToolButtonTone->setObjectName(QStringLiteral("ToolButtonTone"));
    ToolButtonTone->setDefaultAction(ToneShow);
    ToolButtonTone->setGeometry(QRect(QPoint(buttonLeft, 2), kButtonSize));
    ToolButtonTone->setIconSize(QSize(kIconSide, kIconSide));
    ToolButtonTone->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolButtonTone->setAutoRaise(true);
    ToolButtonTone->setFocusPolicy(Qt::NoFocus);
}

void ToneStudio::changeTone(ToneControl control) {
    auto tone = std::make_shared<const ToneRecipe>(panel_->recipe());
    const auto change = [this, &tone] {
        if (draw(tone)) {
            tone_ = tone;
        }
    };
    if (history_ != nullptr) {
        // Each picture taken and recipe opened is a step of its own; moves of one control in a
        // row are one.
        const bool own = control == ToneControl::Art || control == ToneControl::Recipe;
        history_->recordTone(own ? -1 : static_cast<int>(control), change);
    } else {
        change();
    }
}

// Draws tone into the view, the part in sight at once; false, with the reason in the
// readout, when it cannot be drawn.
bool ToneStudio::draw(const std::shared_ptr<const ToneRecipe>& tone) {
    Outcome<ScreenedSheet> made = screenedSheetOf(*tone);
    if (!made) {
        panel_->setReadout(
            TonePanel::tr("Cannot draw: %1").arg(QString::fromStdString(made.error())));
        return false;
    }
    auto sheet = std::make_shared<const ScreenedSheet>(std::move(made).value());
    QRect seen = parts_.view.visiblePictureRect();
    if (seen.isEmpty()) {
        seen = QRect(0, 0, 1, 1);
    }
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
    if (parts_.view.frameSize() != before) {
        parts_.zoom.fitViewToFrame();
    }
    return true;
}

void ToneStudio::showNoTone() {
    tone_.reset();
    const QSize before = parts_.view.frameSize();
    parts_.view.showSheet(nullptr, 0);
    live_.clear();
    if (parts_.view.frameSize() != before) {
        parts_.zoom.fitViewToFrame();
    }
}

void ToneStudio::showTone(const std::shared_ptr<const ToneRecipe>& tone) {
    if (tone == tone_) {
        return;
    }
    if (!tone) {
        showNoTone();
        return;
    }
    panel_->showRecipe(*tone);
    if (draw(tone)) {
        tone_ = tone;
    }
}

// Frame2 shares the sheet's bits: nothing is copied.
void ToneStudio::handSheetToFrame2() {
    live_.finish();
    parts_.frame2.restore(live_.snapshot());
}

void ToneStudio::runHandler(Frame2Use use, const std::function<void()>& handler) {
    if (!tone_ || use == Frame2Use::None) {
        handler();
        return;
    }
    if (use == Frame2Use::ReadsOnly) {
        // Frame2 comes back as it was, its revision too, so no step sees a change.
        const FrameSnapshot before = parts_.frame2.snapshot();
        handSheetToFrame2();
        try {
            handler();
        } catch (...) {
            parts_.frame2.restore(before);
            throw;
        }
        parts_.frame2.restore(before);
        return;
    }
    if (use == Frame2Use::Changes) {
        handSheetToFrame2();
        parts_.frame2Story.forget();
    }
    showNoTone();
    handler();
}

void ToneStudio::readOut() {
    if (live_.sheet() != nullptr && live_.complete()) {
        panel_->setReadout(io::toneSheetLabel(live_.sheet()->screen(), *live_.bits(),
                                              live_.sheet()->askedPercent()));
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
    if (const auto* error = std::get_if<io::LoadError>(&loaded)) {
        parts_.dialogs.showMessage(&window_, error->message);
        return;
    }
    panel_->takeArt(path,
                    std::make_shared<const ArtDarkness>(std::get<ArtDarkness>(std::move(loaded))));
    panel_->show();
}

void ToneStudio::askForExport() {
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
    if (!isSignalConnected(QMetaMethod::fromSignal(&ToneStudio::exportRequested))) {
        parts_.dialogs.showMessage(&window_, TonePanel::tr("Export is not available yet."));
        return;
    }
    emit exportRequested(std::move(sheet), panel_->exportsTile());
}

// Writes the panel's recipe, when it draws a sheet, to the file the user chooses.
void ToneStudio::saveRecipe() {
    const ToneRecipe& recipe = panel_->recipe();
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
            parts_.dialogs.showMessage(
                &window_, TonePanel::tr("\"%1\" is a page of line art with fills: the tone panel "
                                        "opens only recipes of one tone over a sheet.")
                              .arg(io::shownName(path)));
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
            takeArtFile(path);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace halvo::app
