/*
 * Builds the tone panel and keeps one recipe and its controls in step. A user's edit runs from a
 * control's signal through change(), which reads the controls into recipe_, shows the recipe again
 * where one control bears on others, and emits recipeChanged. A recipe set from outside goes the
 * other way, through showRecipe(), with showing_ set so that the controls' own signals are not
 * taken for edits. The constructor builds the controls, shows the recipe, then connects them.
 * Deleting or moving a fill is only asked for by signal; the list changes when a recipe with
 * another page is shown.
 */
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
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "halvo/io/frame_export.h"
#include "halvo/patterns/page_fills.h"
#include "halvo/patterns/sheet.h"
#include "toned_page.h"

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
    QT_TRANSLATE_NOOP("halvo::app::TonePanel", "Cross"),
    QT_TRANSLATE_NOOP("halvo::app::TonePanel", "Wave"),
    QT_TRANSLATE_NOOP("halvo::app::TonePanel", "B4 (JIS)"),
    QT_TRANSLATE_NOOP("halvo::app::TonePanel", "B5 (JIS)"),
    QT_TRANSLATE_NOOP("halvo::app::TonePanel", "Letter"),
    QT_TRANSLATE_NOOP("halvo::app::TonePanel", "Legal"),
    QT_TRANSLATE_NOOP("halvo::app::TonePanel", "Tabloid"),
};

// An engine's label in the window's language.
QString engineLabel(std::string_view label) {
    // tr() needs a zero-terminated string, which a string_view does not promise, so the label is
    // copied first.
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
    // One decimal place makes a slider position a tenth: 37.5 stands at position 375.
    return new SliderField(name, setting.minimum, setting.maximum, 1, parent);
}

QString panelText(const char* source) {
    return TonePanel::tr(source);
}

}  // namespace

// The spin box holds the value and the slider follows it in whole positions of 1 / scale_. A move
// of the slider sets the spin box, whose signal then sets the slider and emits valueChanged, so
// either way in the field reports a change once.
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
    // Typing reports the finished number, not each digit on the way to it.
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
        // Measured in slider positions: a real move differs by about 1 or more, while the rounding
        // of doubles stays far below 0.5 and must not set the spin box again.
        if (std::abs(value - spin_->value()) * scale_ >= 0.5) {
            spin_->setValue(value);
        }
    });
    connect(spin_, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        // Without the blocker the slider would answer with its own valueChanged. lround is needed
        // because a cast cuts off: 0.29 * 100 comes out just under 29 and would give 28.
        const QSignalBlocker quiet(slider_);
        slider_->setValue(static_cast<int>(std::lround(value * scale_)));
        emit valueChanged(value);
    });
}

double SliderField::value() const {
    return spin_->value();
}

// Sets the field without emitting valueChanged, for values that come from the recipe rather than
// the user.
void SliderField::showValue(double value) {
    const QSignalBlocker quietSpin(spin_);
    const QSignalBlocker quietSlider(slider_);
    spin_->setValue(value);
    // Reads the spin box back, since it may have clamped or rounded the value: 120 in a range up
    // to 100 becomes 100, and the slider goes to 1000 at one decimal.
    slider_->setValue(static_cast<int>(std::lround(spin_->value() * scale_)));
}

// A value outside the new range is clamped without a signal, so a caller that keeps the value
// elsewhere must show it again, as showRulingUnit does.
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
    layout->addWidget(buildPageBox());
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
    // Needs the boxes built above, as it writes to their controls. It comes before wire(), so the
    // first recipe raises no signal to the panel's slots.
    showRecipe(recipe_);
    wire();
    wirePage();
    // Found through the widget tree, so this has to follow setWidget. A spin box and the line edit
    // inside it both get the filter, as either may receive the key event.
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
    // Index 1 means lines per centimetre to readControls.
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
    // The items stand in the order of kSpotShapes, and the snaps below in that of kToneSnaps,
    // because readControls uses the chosen index to look up the engine's entry.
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
    // The order must match the values of ToneContent, which readControls casts the index to, and
    // the pages added below; the flat tone's page is empty.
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
    buildArtPlacement(*form, page);
    return page;
}

// The art's placement on the sheet (kArtFits, in the engine's order), its offset and scale,
// and the levels of its grey.
void TonePanel::buildArtPlacement(QFormLayout& form, QWidget* page) {
    artFit_ = new QComboBox;
    artFit_->setObjectName(QStringLiteral("toneArtFit"));
    // The item's index is later used in kArtFits, so each entry has to add exactly one item; a fit
    // without a case here would shift those after it.
    for (const ArtFitEntry& entry : kArtFits) {
        switch (entry.fit) {
            case ArtFit::Fit:
                artFit_->addItem(tr("Fit (the whole picture)"));
                break;
            case ArtFit::Fill:
                artFit_->addItem(tr("Fill (cropped)"));
                break;
            case ArtFit::Stretch:
                artFit_->addItem(tr("Free (stretched to the sheet)"));
                break;
        }
    }
    form.addRow(tr("Placement"), artFit_);
    artOffsetX_ = settingField("toneArtOffsetX", kArtOffsetSetting, page);
    artOffsetX_->spinBox()->setSuffix(QStringLiteral(" mm"));
    form.addRow(tr("Move right"), artOffsetX_);
    artOffsetY_ = settingField("toneArtOffsetY", kArtOffsetSetting, page);
    artOffsetY_->spinBox()->setSuffix(QStringLiteral(" mm"));
    form.addRow(tr("Move down"), artOffsetY_);
    // settingField gives one decimal; scale and gamma are built with two, so 1.25 stands at slider
    // position 125.
    artScale_ = new SliderField("toneArtScale", kArtScaleSetting.minimum, kArtScaleSetting.maximum,
                                2, page);
    artScale_->spinBox()->setSuffix(QStringLiteral(" ×"));
    form.addRow(tr("Scale"), artScale_);
    blackPoint_ = settingField("toneBlackPoint", kBlackPointSetting, page);
    form.addRow(tr("Black point"), blackPoint_);
    whitePoint_ = settingField("toneWhitePoint", kWhitePointSetting, page);
    form.addRow(tr("White point"), whitePoint_);
    gamma_ = new SliderField("toneGamma", kGammaSetting.minimum, kGammaSetting.maximum, 2, page);
    form.addRow(tr("Gamma"), gamma_);
}

void TonePanel::wire() {
    // Each control is paired with the value that change() gets for it, so a listener of
    // recipeChanged can tell what was edited.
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
    wireArtPlacement();
}

void TonePanel::wireArtPlacement() {
    const std::array<std::pair<SliderField*, ToneControl>, 6> fields{
        std::pair{artOffsetX_, ToneControl::ArtOffsetX},
        std::pair{artOffsetY_, ToneControl::ArtOffsetY},
        std::pair{artScale_, ToneControl::ArtScale},
        std::pair{blackPoint_, ToneControl::BlackPoint},
        std::pair{whitePoint_, ToneControl::WhitePoint},
        std::pair{gamma_, ToneControl::Gamma}};
    for (const auto& [field, control] : fields) {
        connect(field, &SliderField::valueChanged, this, [this, c = control] { change(c); });
    }
    connect(artFit_, &QComboBox::currentIndexChanged, this,
            [this] { change(ToneControl::ArtFit); });
}

// The placement and levels from their controls; a black point moved to the white point or
// past it pushes the white point on, and a white point moved so the black point back.
void TonePanel::readArtPlacement(ToneControl changed) {
    ArtPlacement& place = recipe_.halftone.place;
    // An empty selection has index -1 and is read as the first fit.
    place.fit = kArtFits.at(static_cast<std::size_t>(std::max(artFit_->currentIndex(), 0))).fit;
    place.offsetXMm = artOffsetX_->value();
    place.offsetYMm = artOffsetY_->value();
    place.scale = artScale_->value();
    ArtLevels& levels = recipe_.halftone.levels;
    levels.blackPoint = blackPoint_->value();
    levels.whitePoint = whitePoint_->value();
    levels.gamma = gamma_->value();
    // Black below white is the rule the levels must keep; the rest handles a pair that breaks it.
    if (levels.blackPoint < levels.whitePoint) {
        return;
    }
    if (changed == ToneControl::WhitePoint) {
        // White moved to 50 with black at 80 gives black 49 and white 50. With white moved down to
        // the lowest black point m, black becomes m and white goes back up to m + 1.
        levels.blackPoint = std::max(levels.whitePoint - 1, kBlackPointSetting.minimum);
        levels.whitePoint = levels.blackPoint + 1;
    } else {
        // Black moved to 80 with white at 60 gives white 81 and black 80. At the highest white
        // point, white stays there and black ends 1 below it.
        levels.whitePoint = std::min(levels.blackPoint + 1, kWhitePointSetting.maximum);
        levels.blackPoint = levels.whitePoint - 1;
    }
}

void TonePanel::showArtPlacement(const HalftoneRequest& how) {
    for (std::size_t i = 0; i < kArtFits.size(); ++i) {
        if (kArtFits.at(i).fit == how.place.fit) {
            artFit_->setCurrentIndex(static_cast<int>(i));
        }
    }
    artOffsetX_->showValue(how.place.offsetXMm);
    artOffsetY_->showValue(how.place.offsetYMm);
    artScale_->showValue(how.place.scale);
    blackPoint_->showValue(how.levels.blackPoint);
    whitePoint_->showValue(how.levels.whitePoint);
    gamma_->showValue(how.levels.gamma);
}

// Only the controls that change what the sheet shows are enabled: the tone value for a flat
// tone, the art's settings once there is art, the seamless tile for a flat tone.
void TonePanel::enableForContent() {
    value_->setEnabled(recipe_.content == ToneContent::Flat);
    tile_->setEnabled(recipe_.content == ToneContent::Flat);
    const bool art = recipe_.art != nullptr;
    for (QWidget* control :
         std::initializer_list<QWidget*>{dotGain_, keepSolid_, artFit_, artOffsetX_, artOffsetY_,
                                         artScale_, blackPoint_, whitePoint_, gamma_}) {
        control->setEnabled(art);
    }
}

void TonePanel::change(ToneControl control) {
    // showRecipe is writing the controls, so this signal is no edit; reading them now would mix
    // old and new values.
    if (showing_) {
        return;
    }
    readControls(control);
    // These controls bear on others: the unit on the ruling's range, the content on the page
    // shown, the sheet on the landscape box, radial on the direction, and the black and white
    // points on each other.
    if (control == ToneControl::RulingUnit || control == ToneControl::Content ||
        control == ToneControl::Sheet || control == ToneControl::Radial ||
        control == ToneControl::BlackPoint || control == ToneControl::WhitePoint) {
        showRecipe(recipe_);
    }
    emit recipeChanged(control);
}

// The recipe from the controls as they stand; the ruling is kept in lines per inch, and a
// change of its unit keeps the ruling (the field still shows it in the old unit).
void TonePanel::readControls(ToneControl changed) {
    // The field still shows the old unit's number here: 60 lpi read as lines per centimetre would
    // become 152.4 lpi. So the stored ruling stays, and showRulingUnit converts it for display.
    if (changed != ToneControl::RulingUnit) {
        const double ruling = ruling_->value();
        // Uses the unit from before this call, so linesPerCm has to be updated after it: 24
        // lines/cm become 60.96 lpi. The clamp takes back what the field's rounding adds at the
        // ends of the range.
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
    // Only a paper turns, so a tick left from a paper adds no suffix to another size. showRecipe
    // splits the suffix off again.
    if (isPaper(sheet_->currentIndex()) && landscape_->isChecked()) {
        recipe_.sheet += kLandscapeSuffix;
    }
    recipe_.content = static_cast<ToneContent>(content_->currentIndex());
    recipe_.gradation = {from_->value(), to_->value(), direction_->value(), radial_->isChecked()};
    recipe_.halftone.dotGainPoints = dotGain_->value();
    recipe_.halftone.keepSolidPercent = keepSolid_->value();
    readArtPlacement(changed);
}

void TonePanel::showRulingUnit() {
    const bool perCm = recipe_.linesPerCm;
    const double scale = perCm ? 1 / kCmPerInch : 1.0;
    // The range goes first, as showValue clamps to the range in force. 60 lpi show as 23.6
    // lines/cm, while recipe_ keeps 60.
    ruling_->setRange(kLpiSetting.minimum * scale, kLpiSetting.maximum * scale);
    ruling_->showValue(recipe_.tone.lpi * scale);
    ruling_->spinBox()->setSuffix(perCm ? tr(" lines/cm") : QStringLiteral(" lpi"));
}

void TonePanel::showRecipe(const ToneRecipe& recipe) {
    showing_ = true;
    // change() and takeArt() pass recipe_ itself, so recipe may be another name for it and the
    // assignment then changes nothing.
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
    // A landscape paper is stored as its name plus the suffix; the list holds the bare name, and
    // the landscape box shows the rest.
    std::string sheet = recipe.sheet;
    const bool landscape = sheet.ends_with(kLandscapeSuffix);
    if (landscape) {
        sheet.resize(sheet.size() - kLandscapeSuffix.size());
    }
    int sheetIndex = sheet_->findData(QString::fromStdString(sheet));
    // Also taken when the suffix is on a size that is no paper, since the landscape box could not
    // show that.
    if (sheetIndex < 0 || (landscape && !isPaper(sheetIndex))) {
        // A size of a recipe file that is none of the panel's is offered as it is written.
        const QString size = QString::fromStdString(recipe.sheet);
        // Searched for as a whole first, so showing the same recipe again adds no second item.
        sheetIndex = sheet_->findData(size);
        if (sheetIndex < 0) {
            // Appended after the papers, where isPaper says no; the suffix stays part of its data,
            // so readControls gives the same text back.
            sheet_->addItem(size, size);
            sheetIndex = sheet_->count() - 1;
        }
    }
    sheet_->setCurrentIndex(sheetIndex);
    landscape_->setChecked(landscape && isPaper(sheetIndex));
    landscape_->setEnabled(isPaper(sheetIndex));
    // The field takes whole numbers from kMinDpi to kMaxDpi; recipe_ keeps the exact value until
    // the next edit is read.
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
    showArtPlacement(recipe.halftone);
    if (!recipe.artPath.isEmpty()) {
        artName_->setText(QFileInfo(recipe.artPath).fileName());
    }
    enableForContent();
    // Called while showing_ is set, since it sets the close gap and the selected row, whose slots
    // look at the flag.
    showPage();
    // A return before this line would leave the flag set and the panel deaf to later edits.
    showing_ = false;
}

// Shows the page of one kind of content, the panel only as tall as that page needs.
void TonePanel::showContentPage(int index) {
    for (int i = 0; i < contentPages_->count(); ++i) {
        // A stacked widget is as large as its largest page unless the others have the Ignored
        // policy, which takes their size out of the count.
        const auto policy = i == index ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        contentPages_->widget(i)->setSizePolicy(policy, policy);
    }
    contentPages_->setCurrentIndex(index);
    contentPages_->adjustSize();
}

// Undo and redo chords, and the page tools' keys (F and E, never part of a number), go to the
// window, not to the text of a focused number field.
bool TonePanel::eventFilter(QObject* watched, QEvent* event) {
    // Qt sends this to the focused widget before it tries shortcuts; a text field that accepts it
    // keeps the key for itself.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence chord(key->keyCombination());
        // The whole chord is compared, so F with Shift or Ctrl still goes to the field.
        if (chord == QKeySequence(Qt::CTRL | Qt::Key_Z) ||
            chord == QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) ||
            chord == QKeySequence(Qt::Key_F) || chord == QKeySequence(Qt::Key_E)) {
            // Both are needed: returning true keeps the event from the field, and leaving it
            // ignored tells Qt to go on to the shortcuts.
            event->ignore();
            return true;
        }
    }
    return QDockWidget::eventFilter(watched, event);
}

void TonePanel::setReadout(const QString& text) {
    readout_->setText(text);
}

// The content is switched to halftone so that the picture's page and settings appear. The switch
// raises no change of its own, as showRecipe runs with showing_ set, and listeners get the one Art
// signal.
void TonePanel::takeArt(const QString& path, std::shared_ptr<const ArtDarkness> art) {
    recipe_.artPath = path;
    recipe_.art = std::move(art);
    recipe_.content = ToneContent::Halftone;
    showRecipe(recipe_);
    emit recipeChanged(ToneControl::Art);
}

// Unlike showRecipe alone, this tells the listeners; the recipe replaces the whole of the old one,
// with its picture and page.
void TonePanel::openRecipe(const ToneRecipe& recipe) {
    showRecipe(recipe);
    emit recipeChanged(ToneControl::Recipe);
}

// Whether the sheet offered at index is one of the engine's papers (which turn landscape),
// rather than Frame2's size or a size a recipe file gave.
bool TonePanel::isPaper(int index) {
    // Index 0 is Frame2's size, sizes from recipe files follow the papers, and -1 stands for no
    // item; each gives false.
    return index >= 1 && index <= static_cast<int>(kPapers.size());
}

void TonePanel::focusValue() {
    value_->slider()->setFocus();
}

bool TonePanel::exportsTile() const {
    return tile_->isChecked();
}

// The page section: "Open page…", the close gap, the list of the page's fills and the
// buttons that delete and reorder them.
QWidget* TonePanel::buildPageBox() {
    auto* box = new QGroupBox(tr("Page"));
    box->setObjectName(QStringLiteral("tonePageBox"));
    auto* form = new QFormLayout(box);
    pageOpen_ = new QPushButton(tr("Open page…"));
    pageOpen_->setObjectName(QStringLiteral("tonePageOpen"));
    form->addRow(pageOpen_);
    // Not read by readControls: the gap goes out as closeGapChanged and comes back from the page
    // in showPage.
    closeGap_ = new QSpinBox;
    closeGap_->setObjectName(QStringLiteral("toneCloseGap"));
    closeGap_->setRange(0, kMaxCloseGap);
    closeGap_->setValue(0);
    closeGap_->setSuffix(QStringLiteral(" px"));
    closeGap_->setKeyboardTracking(false);
    form->addRow(tr("Close gaps"), closeGap_);
    // No signal is connected to this field; it is read through scrapeWidthMm().
    scrapeWidth_ = new QDoubleSpinBox;
    scrapeWidth_->setObjectName(QStringLiteral("toneScrapeWidth"));
    scrapeWidth_->setRange(0.1, 20);
    scrapeWidth_->setDecimals(1);
    scrapeWidth_->setValue(2);
    scrapeWidth_->setSuffix(QStringLiteral(" mm"));
    form->addRow(tr("Scrape width"), scrapeWidth_);
    fills_ = new QListWidget;
    fills_->setObjectName(QStringLiteral("tonePageFills"));
    fills_->setMinimumHeight(80);
    form->addRow(fills_);
    fillDelete_ = new QPushButton(tr("Delete fill"));
    fillDelete_->setObjectName(QStringLiteral("toneFillDelete"));
    fillUp_ = new QPushButton(tr("Up"));
    fillUp_->setObjectName(QStringLiteral("toneFillUp"));
    fillDown_ = new QPushButton(tr("Down"));
    fillDown_->setObjectName(QStringLiteral("toneFillDown"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(fillDelete_);
    buttons->addWidget(fillUp_);
    buttons->addWidget(fillDown_);
    form->addRow(buttons);
    return box;
}

void TonePanel::wirePage() {
    connect(pageOpen_, &QPushButton::clicked, this, &TonePanel::pageOpenAsked);
    connect(closeGap_, &QSpinBox::valueChanged, this, [this](int gap) {
        if (!showing_) {
            emit closeGapChanged(gap);
        }
    });
    // A row picked by the user shows that fill's tone; rows set while the list is rebuilt do not.
    connect(fills_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!showing_) {
            showFillTone(row);
        }
    });
    connect(fillDelete_, &QPushButton::clicked, this, [this] {
        if (selectedFill() >= 0) {
            emit fillDeleteAsked(selectedFill());
        }
    });
    // Up on the first row gives to = -1 and Down on the last gives to = count(), and both are
    // dropped; so is a press with no row selected. The list itself moves only when the page with
    // the new order is shown.
    const auto moveBy = [this](int step) {
        const int from = selectedFill();
        const int to = from + step;
        if (from >= 0 && to >= 0 && to < fills_->count()) {
            emit fillMoveAsked(from, to);
        }
    };
    connect(fillUp_, &QPushButton::clicked, this, [moveBy] { moveBy(-1); });
    connect(fillDown_, &QPushButton::clicked, this, [moveBy] { moveBy(1); });
}

namespace {

// A fill as the page's list names it: its number, what it draws and where.
QString fillCaption(int index, const TonedFill& fill) {
    // A fill must have a tone, here and in showFillTone.
    const ToneRecipe& tone = *fill.tone;
    QString what;
    switch (tone.content) {
        case ToneContent::Flat:
            what = TonePanel::tr("%1 % flat").arg(tone.tone.valuePercent);
            break;
        case ToneContent::Gradation:
            what = TonePanel::tr("%1 to %2 % gradation")
                       .arg(tone.gradation.fromPercent)
                       .arg(tone.gradation.toPercent);
            break;
        case ToneContent::Halftone:
            what = TonePanel::tr("art %1").arg(QFileInfo(tone.artPath).fileName());
            break;
    }
    QString where;
    // The place is a point, a rectangle or else a mask; a mask without a path is named as a brush
    // stroke.
    if (const auto* point = std::get_if<PagePoint>(&fill.place)) {
        where = TonePanel::tr("at (%1, %2)").arg(point->x).arg(point->y);
    } else if (const auto* rect = std::get_if<PageRect>(&fill.place)) {
        where = TonePanel::tr("over %1 x %2 px at (%3, %4)")
                    .arg(rect->width)
                    .arg(rect->height)
                    .arg(rect->x)
                    .arg(rect->y);
    } else {
        where = fill.maskPath.isEmpty()
                    ? TonePanel::tr("a stroke of the scrape brush")
                    : TonePanel::tr("in mask %1").arg(QFileInfo(fill.maskPath).fileName());
    }
    // The first fill, flat at 30 % and 60 lpi, placed at point (120, 80), reads: 1. 30 % flat, 60
    // lpi, at (120, 80). The ruling is in lines per inch whatever unit the panel shows.
    return QStringLiteral("%1. %2, %3 lpi, %4")
        .arg(index + 1)
        .arg(what)
        .arg(tone.tone.lpi)
        .arg(where);
}

}  // namespace

// Lists the fills of the page the recipe shows; the row selected stays while the page keeps
// its number of fills. The sheet's own controls have no say over a page.
void TonePanel::showPage() {
    const std::shared_ptr<const TonedPage>& page = recipe_.page;
    // The parent is the whole Sheet box, so the landscape box and the resolution are disabled with
    // the size.
    sheet_->parentWidget()->setEnabled(!page);
    if (page) {
        closeGap_->setValue(page->areas.closeGap());
    }
    // Pages are compared by pointer: a changed page has to come as a new object to be listed.
    // Otherwise the list and its selection stay untouched while the tone is edited.
    if (page == listedPage_) {
        return;
    }
    const int row = fills_->currentRow();
    // A page with one fill more or less clears the selection, as the old row could name another
    // fill. After a reorder the row number stays, not the fill.
    const bool keepRow = page && listedPage_ && page->fills.size() == listedPage_->fills.size();
    // Holding the page keeps its address from being reused, so the comparison above cannot take a
    // new page for the listed one.
    listedPage_ = page;
    fills_->clear();
    if (page) {
        for (std::size_t i = 0; i < page->fills.size(); ++i) {
            fills_->addItem(fillCaption(static_cast<int>(i), page->fills[i]));
        }
    }
    fills_->setCurrentRow(keepRow ? row : -1);
}

// Shows the tone of the page's fill at index in the controls (nothing for -1).
void TonePanel::showFillTone(int index) {
    if (!recipe_.page || index < 0 || index >= static_cast<int>(recipe_.page->fills.size())) {
        return;
    }
    // A copy, whose sheet and page are then replaced with the present ones; with the fill's own,
    // showRecipe could list another page or none.
    ToneRecipe shown = *recipe_.page->fills[static_cast<std::size_t>(index)].tone;
    shown.sheet = recipe_.sheet;
    shown.page = recipe_.page;
    // No recipeChanged here: picking a fill is no edit. recipe_ now holds the fill's tone, so the
    // next edit starts from it.
    showRecipe(shown);
}

double TonePanel::scrapeWidthMm() const {
    return scrapeWidth_->value();
}

int TonePanel::closeGap() const {
    return closeGap_->value();
}

int TonePanel::selectedFill() const {
    return fills_->currentRow();
}

void TonePanel::selectFill(int index) {
    // Blocked so that the row changes without showFillTone putting the fill's tone in the
    // controls.
    const QSignalBlocker quiet(fills_);
    fills_->setCurrentRow(index);
}

}  // namespace halvo::app
