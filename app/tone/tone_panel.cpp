#include "tone_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

#include "halvo/io/frame_export.h"
#include "halvo/patterns/sheet.h"

namespace halvo::app {
namespace {

constexpr double kCmPerInch = 2.54;
constexpr int kPanelWidth = 280;

// The English labels of the engine's shapes and papers (kSpotShapes, kPapers), marked for
// lupdate; the panel translates whatever label the engine gives, and shows one without a
// translation as it is.
[[maybe_unused]] constexpr std::array kEngineLabels{
    QT_TRANSLATE_NOOP("halvo::app::TonePanel", "Round"),
    QT_TRANSLATE_NOOP("halvo::app::TonePanel", "Euclidean"),
    QT_TRANSLATE_NOOP("halvo::app::TonePanel", "Square"),
    QT_TRANSLATE_NOOP("halvo::app::TonePanel", "Diamond"),
    QT_TRANSLATE_NOOP("halvo::app::TonePanel", "Line"),
    QT_TRANSLATE_NOOP("halvo::app::TonePanel", "B4 (JIS)"),
    QT_TRANSLATE_NOOP("halvo::app::TonePanel", "B5 (JIS)"),
    QT_TRANSLATE_NOOP("halvo::app::TonePanel", "Letter"),
    QT_TRANSLATE_NOOP("halvo::app::TonePanel", "Legal"),
    QT_TRANSLATE_NOOP("halvo::app::TonePanel", "Tabloid"),
};

// An engine's label in the window's language.
QString engineLabel(std::string_view label) {
    return TonePanel::tr(std::string(label).c_str());
}

// The captions of the engine's snaps, offered in the engine's order (kToneSnaps).
const char* snapCaption(ToneSnap snap) {
    switch (snap) {
        case ToneSnap::Exact:
            return QT_TRANSLATE_NOOP("halvo::app::TonePanel", "Exact ruling and angle");
        case ToneSnap::Identical:
            return QT_TRANSLATE_NOOP("halvo::app::TonePanel", "Every dot alike");
    }
    return "";
}

// A slider field of one decimal place over the range of an engine's setting.
SliderField* settingField(const char* name, const DecimalSetting& setting, QWidget* parent) {
    return new SliderField(name, setting.minimum, setting.maximum, 1, parent);
}

QString panelText(const char* source) {
    return TonePanel::tr(source);
}

}  // namespace

SliderField::SliderField(const char* name, double minimum, double maximum, int decimals,
                         QWidget* parent)
    : QWidget(parent),
      slider_(new QSlider(Qt::Horizontal, this)),
      spin_(new QDoubleSpinBox(this)),
      scale_(std::pow(10.0, decimals)) {
    setObjectName(QLatin1String(name));
    slider_->setObjectName(QLatin1String(name) + QStringLiteral("Slider"));
    spin_->setObjectName(QLatin1String(name) + QStringLiteral("Spin"));
    spin_->setDecimals(decimals);
    spin_->setKeyboardTracking(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(slider_, 1);
    layout->addWidget(spin_);
    // The arrow keys step by one whole unit, Page Up and Down and a click in the track by ten.
    slider_->setSingleStep(static_cast<int>(scale_));
    slider_->setPageStep(static_cast<int>(10 * scale_));
    setRange(minimum, maximum);
    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        const double value = position / scale_;
        if (std::abs(value - spin_->value()) * scale_ >= 0.5) {
            spin_->setValue(value);
        }
    });
    connect(spin_, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        const QSignalBlocker quiet(slider_);
        slider_->setValue(static_cast<int>(std::lround(value * scale_)));
        emit valueChanged(value);
    });
}

double SliderField::value() const {
    return spin_->value();
}

void SliderField::showValue(double value) {
    const QSignalBlocker quietSpin(spin_);
    const QSignalBlocker quietSlider(slider_);
    spin_->setValue(value);
    slider_->setValue(static_cast<int>(std::lround(spin_->value() * scale_)));
}

void SliderField::setRange(double minimum, double maximum) {
    const QSignalBlocker quietSpin(spin_);
    const QSignalBlocker quietSlider(slider_);
    spin_->setRange(minimum, maximum);
    slider_->setRange(static_cast<int>(std::lround(minimum * scale_)),
                      static_cast<int>(std::lround(maximum * scale_)));
    slider_->setValue(static_cast<int>(std::lround(spin_->value() * scale_)));
}

TonePanel::TonePanel(QWidget* parent) : QDockWidget(tr("Tone"), parent) {
    setObjectName(QStringLiteral("TonePanel"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetFloatable);
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->addWidget(buildScreenBox());
    layout->addWidget(buildSheetBox());
    layout->addWidget(buildContentBox());
    tile_ = new QCheckBox(tr("Seamless tile only"));
    tile_->setObjectName(QStringLiteral("toneExportTile"));
    export_ = new QPushButton(tr("Export…"));
    export_->setObjectName(QStringLiteral("toneExport"));
    auto* exportRow = new QHBoxLayout;
    exportRow->addWidget(tile_, 1);
    exportRow->addWidget(export_);
    layout->addLayout(exportRow);
    recipeSave_ = new QPushButton(tr("Save recipe…"));
    recipeSave_->setObjectName(QStringLiteral("toneRecipeSave"));
    recipeOpen_ = new QPushButton(tr("Open recipe…"));
    recipeOpen_->setObjectName(QStringLiteral("toneRecipeOpen"));
    auto* recipeRow = new QHBoxLayout;
    recipeRow->addWidget(recipeSave_);
    recipeRow->addWidget(recipeOpen_);
    layout->addLayout(recipeRow);
    readout_ = new QLabel;
    readout_->setObjectName(QStringLiteral("toneReadout"));
    readout_->setWordWrap(true);
    readout_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(readout_);
    layout->addStretch(1);
    auto* scroller = new QScrollArea;
    scroller->setWidget(body);
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(scroller);
    setMinimumWidth(kPanelWidth);
    showRecipe(recipe_);
    wire();
    for (QAbstractSpinBox* field : findChildren<QAbstractSpinBox*>()) {
        field->installEventFilter(this);
    }
    for (QLineEdit* text : findChildren<QLineEdit*>()) {
        text->installEventFilter(this);
    }
}

QWidget* TonePanel::buildScreenBox() {
    auto* box = new QGroupBox(tr("Screen"));
    auto* form = new QFormLayout(box);
    ruling_ = settingField("toneRuling", kLpiSetting, box);
    rulingUnit_ = new QComboBox;
    rulingUnit_->setObjectName(QStringLiteral("toneRulingUnit"));
    rulingUnit_->addItems({tr("lines/inch (lpi)"), tr("lines/cm")});
    form->addRow(tr("Ruling"), ruling_);
    form->addRow(tr("Ruling unit"), rulingUnit_);
    value_ = settingField("toneValue", kValueSetting, box);
    value_->spinBox()->setSuffix(QStringLiteral(" %"));
    form->addRow(tr("Tone value"), value_);
    angle_ = settingField("toneAngle", kAngleSetting, box);
    angle_->spinBox()->setSuffix(QStringLiteral(" °"));
    form->addRow(tr("Angle"), angle_);
    shape_ = new QComboBox;
    shape_->setObjectName(QStringLiteral("toneShape"));
    for (const SpotShapeEntry& entry : kSpotShapes) {
        shape_->addItem(engineLabel(entry.label));
    }
    form->addRow(tr("Dot shape"), shape_);
    snap_ = new QComboBox;
    snap_->setObjectName(QStringLiteral("toneSnap"));
    for (const ToneSnap snap : kToneSnaps) {
        const std::string_view name = toneSnapName(snap);
        snap_->addItem(panelText(snapCaption(snap)),
                       QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    }
    form->addRow(tr("Cells on the pixels"), snap_);
    return box;
}

QWidget* TonePanel::buildSheetBox() {
    auto* box = new QGroupBox(tr("Sheet"));
    auto* form = new QFormLayout(box);
    sheet_ = new QComboBox;
    sheet_->setObjectName(QStringLiteral("toneSheet"));
    // Frame2's own size, the recipe's first sheet, then the engine's papers.
    sheet_->addItem(tr("Frame2 (1600 x 1600 px)"), QString::fromStdString(ToneRecipe{}.sheet));
    for (const Paper& paper : kPapers) {
        sheet_->addItem(
            engineLabel(paper.label),
            QString::fromLatin1(paper.name.data(), static_cast<qsizetype>(paper.name.size())));
    }
    form->addRow(tr("Size"), sheet_);
    landscape_ = new QCheckBox(tr("Landscape"));
    landscape_->setObjectName(QStringLiteral("toneLandscape"));
    form->addRow(QString(), landscape_);
    dpi_ = new QSpinBox;
    dpi_->setObjectName(QStringLiteral("toneDpi"));
    dpi_->setRange(io::kMinDpi, io::kMaxDpi);
    dpi_->setSuffix(QStringLiteral(" dpi"));
    dpi_->setKeyboardTracking(false);
    form->addRow(tr("Resolution"), dpi_);
    return box;
}

QWidget* TonePanel::buildContentBox() {
    auto* box = new QGroupBox(tr("Content"));
    auto* layout = new QVBoxLayout(box);
    content_ = new QComboBox;
    content_->setObjectName(QStringLiteral("toneContent"));
    content_->addItems({tr("Flat tone"), tr("Gradation"), tr("Halftone a picture")});
    layout->addWidget(content_);
    contentPages_ = new QStackedWidget;
    contentPages_->addWidget(new QWidget);
    contentPages_->addWidget(buildGradationPage());
    contentPages_->addWidget(buildHalftonePage());
    layout->addWidget(contentPages_);
    return box;
}

QWidget* TonePanel::buildGradationPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->setContentsMargins(0, 0, 0, 0);
    from_ = settingField("toneFrom", kFromSetting, page);
    from_->spinBox()->setSuffix(QStringLiteral(" %"));
    form->addRow(tr("From"), from_);
    to_ = settingField("toneTo", kToSetting, page);
    to_->spinBox()->setSuffix(QStringLiteral(" %"));
    form->addRow(tr("To"), to_);
    direction_ = settingField("toneDirection", kDirectionSetting, page);
    direction_->spinBox()->setSuffix(QStringLiteral(" °"));
    form->addRow(tr("Direction (clockwise)"), direction_);
    radial_ = new QCheckBox(tr("Radial from the centre"));
    radial_->setObjectName(QStringLiteral("toneRadial"));
    form->addRow(QString(), radial_);
    return page;
}

QWidget* TonePanel::buildHalftonePage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->setContentsMargins(0, 0, 0, 0);
    artButton_ = new QPushButton(tr("Open picture…"));
    artButton_->setObjectName(QStringLiteral("toneArt"));
    artName_ = new QLabel(tr("(or drop a picture onto the window)"));
    artName_->setObjectName(QStringLiteral("toneArtName"));
    artName_->setWordWrap(true);
    form->addRow(artButton_);
    form->addRow(artName_);
    dotGain_ = settingField("toneDotGain", kDotGainSetting, page);
    form->addRow(tr("Dot gain"), dotGain_);
    keepSolid_ = settingField("toneKeepSolid", kKeepSolidSetting, page);
    keepSolid_->spinBox()->setSuffix(QStringLiteral(" %"));
    form->addRow(tr("Keep solid and white"), keepSolid_);
    return page;
}

void TonePanel::wire() {
    const std::array<std::pair<SliderField*, ToneControl>, 8> fields{
        std::pair{ruling_, ToneControl::Ruling},   std::pair{value_, ToneControl::Value},
        std::pair{angle_, ToneControl::Angle},     std::pair{from_, ToneControl::From},
        std::pair{to_, ToneControl::To},           std::pair{direction_, ToneControl::Direction},
        std::pair{dotGain_, ToneControl::DotGain}, std::pair{keepSolid_, ToneControl::KeepSolid}};
    for (const auto& [field, control] : fields) {
        connect(field, &SliderField::valueChanged, this, [this, c = control] { change(c); });
    }
    const std::array<std::pair<QComboBox*, ToneControl>, 5> combos{
        std::pair{rulingUnit_, ToneControl::RulingUnit}, std::pair{shape_, ToneControl::Shape},
        std::pair{snap_, ToneControl::Snap}, std::pair{sheet_, ToneControl::Sheet},
        std::pair{content_, ToneControl::Content}};
    for (const auto& [combo, control] : combos) {
        connect(combo, &QComboBox::currentIndexChanged, this, [this, c = control] { change(c); });
    }
    connect(landscape_, &QCheckBox::toggled, this, [this] { change(ToneControl::Landscape); });
    connect(radial_, &QCheckBox::toggled, this, [this] { change(ToneControl::Radial); });
    connect(dpi_, &QSpinBox::valueChanged, this, [this] { change(ToneControl::Dpi); });
    connect(artButton_, &QPushButton::clicked, this, &TonePanel::artAsked);
    connect(export_, &QPushButton::clicked, this, &TonePanel::exportAsked);
    connect(recipeSave_, &QPushButton::clicked, this, &TonePanel::recipeSaveAsked);
    connect(recipeOpen_, &QPushButton::clicked, this, &TonePanel::recipeOpenAsked);
}

void TonePanel::change(ToneControl control) {
    if (showing_) {
        return;
    }
    readControls(control);
    if (control == ToneControl::RulingUnit || control == ToneControl::Content ||
        control == ToneControl::Sheet || control == ToneControl::Radial) {
        showRecipe(recipe_);
    }
    emit recipeChanged(control);
}

// The recipe from the controls as they stand; the ruling is kept in lines per inch, and a
// change of its unit keeps the ruling (the field still shows it in the old unit).
void TonePanel::readControls(ToneControl changed) {
    if (changed != ToneControl::RulingUnit) {
        const double ruling = ruling_->value();
        recipe_.tone.lpi = std::clamp(recipe_.linesPerCm ? ruling * kCmPerInch : ruling,
                                      kLpiSetting.minimum, kLpiSetting.maximum);
    }
    recipe_.linesPerCm = rulingUnit_->currentIndex() == 1;
    recipe_.tone.valuePercent = value_->value();
    recipe_.tone.angleDegrees = angle_->value();
    recipe_.tone.shape = kSpotShapes.at(static_cast<std::size_t>(shape_->currentIndex())).shape;
    recipe_.tone.snap = kToneSnaps.at(static_cast<std::size_t>(snap_->currentIndex()));
    recipe_.tone.dpi = dpi_->value();
    recipe_.sheet = sheet_->currentData().toString().toStdString();
    if (isPaper(sheet_->currentIndex()) && landscape_->isChecked()) {
        recipe_.sheet += kLandscapeSuffix;
    }
    recipe_.content = static_cast<ToneContent>(content_->currentIndex());
    recipe_.gradation = {from_->value(), to_->value(), direction_->value(), radial_->isChecked()};
    recipe_.halftone = {dotGain_->value(), keepSolid_->value()};
}

void TonePanel::showRulingUnit() {
    const bool perCm = recipe_.linesPerCm;
    const double scale = perCm ? 1 / kCmPerInch : 1.0;
    ruling_->setRange(kLpiSetting.minimum * scale, kLpiSetting.maximum * scale);
    ruling_->showValue(recipe_.tone.lpi * scale);
    ruling_->spinBox()->setSuffix(perCm ? tr(" lines/cm") : QStringLiteral(" lpi"));
}

void TonePanel::showRecipe(const ToneRecipe& recipe) {
    showing_ = true;
    recipe_ = recipe;
    rulingUnit_->setCurrentIndex(recipe.linesPerCm ? 1 : 0);
    showRulingUnit();
    value_->showValue(recipe.tone.valuePercent);
    angle_->showValue(recipe.tone.angleDegrees);
    for (std::size_t i = 0; i < kSpotShapes.size(); ++i) {
        if (kSpotShapes.at(i).shape == recipe.tone.shape) {
            shape_->setCurrentIndex(static_cast<int>(i));
        }
    }
    for (std::size_t i = 0; i < kToneSnaps.size(); ++i) {
        if (kToneSnaps.at(i) == recipe.tone.snap) {
            snap_->setCurrentIndex(static_cast<int>(i));
        }
    }
    std::string sheet = recipe.sheet;
    const bool landscape = sheet.ends_with(kLandscapeSuffix);
    if (landscape) {
        sheet.resize(sheet.size() - kLandscapeSuffix.size());
    }
    int sheetIndex = sheet_->findData(QString::fromStdString(sheet));
    if (sheetIndex < 0 || (landscape && !isPaper(sheetIndex))) {
        // A size of a recipe file that is none of the panel's is offered as it is written.
        const QString size = QString::fromStdString(recipe.sheet);
        sheetIndex = sheet_->findData(size);
        if (sheetIndex < 0) {
            sheet_->addItem(size, size);
            sheetIndex = sheet_->count() - 1;
        }
    }
    sheet_->setCurrentIndex(sheetIndex);
    landscape_->setChecked(landscape && isPaper(sheetIndex));
    landscape_->setEnabled(isPaper(sheetIndex));
    dpi_->setValue(static_cast<int>(std::lround(recipe.tone.dpi)));
    content_->setCurrentIndex(static_cast<int>(recipe.content));
    showContentPage(static_cast<int>(recipe.content));
    from_->showValue(recipe.gradation.fromPercent);
    to_->showValue(recipe.gradation.toPercent);
    direction_->showValue(recipe.gradation.directionDegrees);
    direction_->setEnabled(!recipe.gradation.radial);
    radial_->setChecked(recipe.gradation.radial);
    dotGain_->showValue(recipe.halftone.dotGainPoints);
    keepSolid_->showValue(recipe.halftone.keepSolidPercent);
    if (!recipe.artPath.isEmpty()) {
        artName_->setText(QFileInfo(recipe.artPath).fileName());
    }
    showing_ = false;
}

// Shows the page of one kind of content, the panel only as tall as that page needs.
void TonePanel::showContentPage(int index) {
    for (int i = 0; i < contentPages_->count(); ++i) {
        const auto policy = i == index ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        contentPages_->widget(i)->setSizePolicy(policy, policy);
    }
    contentPages_->setCurrentIndex(index);
    contentPages_->adjustSize();
}

// Undo and redo chords go to the window's history, not to the text of a focused number field.
bool TonePanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence chord(key->keyCombination());
        if (chord == QKeySequence(Qt::CTRL | Qt::Key_Z) ||
            chord == QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)) {
            event->ignore();
            return true;
        }
    }
    return QDockWidget::eventFilter(watched, event);
}

void TonePanel::setReadout(const QString& text) {
    readout_->setText(text);
}

void TonePanel::takeArt(const QString& path, std::shared_ptr<const ArtDarkness> art) {
    recipe_.artPath = path;
    recipe_.art = std::move(art);
    recipe_.content = ToneContent::Halftone;
    showRecipe(recipe_);
    emit recipeChanged(ToneControl::Art);
}

void TonePanel::openRecipe(const ToneRecipe& recipe) {
    showRecipe(recipe);
    emit recipeChanged(ToneControl::Recipe);
}

// Whether the sheet offered at index is one of the engine's papers (which turn landscape),
// rather than Frame2's size or a size a recipe file gave.
bool TonePanel::isPaper(int index) {
    return index >= 1 && index <= static_cast<int>(kPapers.size());
}

void TonePanel::focusValue() {
    value_->slider()->setFocus();
}

bool TonePanel::exportsTile() const {
    return tile_->isChecked();
}

}  // namespace halvo::app
