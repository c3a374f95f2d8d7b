#pragma once

#include <QDockWidget>

#include "tone_recipe.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSlider;
class QSpinBox;
class QStackedWidget;

namespace halvo::app {

// The controls of the tone panel, each one step of the undo history while it is changed
// without another control changed between.
enum class ToneControl {
    Ruling,
    RulingUnit,
    Value,
    Angle,
    Shape,
    Snap,
    Sheet,
    Landscape,
    Dpi,
    Content,
    From,
    To,
    Direction,
    Radial,
    Art,
    DotGain,
    KeepSolid,
    Recipe,  // a recipe file opened: every control at once
    ArtFit,
    ArtOffsetX,
    ArtOffsetY,
    ArtScale,
    BlackPoint,
    WhitePoint,
    Gamma,
    Opened,  // the panel opened: its tone shown
};

// A number set by a slider and a spin box side by side, the two kept together; `decimals`
// places, from `minimum` to `maximum`.
class SliderField final : public QWidget {
    Q_OBJECT

  public:
    SliderField(const char* name, double minimum, double maximum, int decimals, QWidget* parent);

    double value() const;
    // Sets the value without a valueChanged.
    void showValue(double value);
    void setRange(double minimum, double maximum);
    QSlider* slider() const { return slider_; }
    QDoubleSpinBox* spinBox() const { return spin_; }

  signals:
    void valueChanged(double value);

  private:
    QSlider* slider_;
    QDoubleSpinBox* spin_;
    double scale_;
};

// The tone panel: a dock of its own, right of the frames, that sets a tone recipe: ruling (lpi
// or lines/cm), tone value, angle, shape, how the cells meet the pixel grid, sheet and dpi, and
// what the sheet shows (a flat tone, a gradation from / to along a direction or radial, or art
// turned into dots, laid on the sheet fitted, filling it or stretched, moved, scaled and its
// grey levelled), with halvo-render's defaults and ranges; controls that do nothing for what
// the sheet shows are disabled. Below them a readout of the sheet drawn, the export button and
// the buttons that save the recipe as a file and open one. Its page section opens line art as
// the page, sets the close gap and the scrape brush's width, and lists the page's fills. The
// panel only edits the recipe; the window draws it.
class TonePanel final : public QDockWidget {
    Q_OBJECT

  public:
    explicit TonePanel(QWidget* parent = nullptr);

    // The recipe the controls show.
    const ToneRecipe& recipe() const { return recipe_; }
    // Shows `recipe` in the controls, without recipeChanged.
    void showRecipe(const ToneRecipe& recipe);
    // The text under the controls.
    void setReadout(const QString& text);
    // Takes art as the picture halftoned, as if chosen in the panel.
    void takeArt(const QString& path, std::shared_ptr<const ArtDarkness> art);
    // Shows a recipe opened from a file, as if set in the panel: one change of every control.
    void openRecipe(const ToneRecipe& recipe);
    // Whether the export asks for one seamless tile rather than the whole sheet.
    bool exportsTile() const;

    // Gives the tone value's slider the keyboard focus.
    void focusValue();

    QLabel* readout() const { return readout_; }

    // The page section: the close gap asked for, in pixels, and the fill selected in the
    // page's list (-1 for none). Selecting one shows its tone in the controls, which then
    // change that fill; selectFill does so without a signal.
    int closeGap() const;
    // The scrape brush's width in millimetres.
    double scrapeWidthMm() const;
    int selectedFill() const;
    void selectFill(int index);

  signals:
    // The user changed `control`; recipe() holds the new recipe.
    void recipeChanged(halvo::app::ToneControl control);
    // The art button was clicked.
    void artAsked();
    // The export button was clicked.
    void exportAsked();
    // The recipe buttons were clicked: save the recipe as a file, open one.
    void recipeSaveAsked();
    void recipeOpenAsked();
    // The page section's buttons: open line art as the page, delete a fill, move one from
    // `from` to `to` in the page's order; and the close gap changed.
    void pageOpenAsked();
    void fillDeleteAsked(int index);
    void fillMoveAsked(int from, int to);
    void closeGapChanged(int closeGap);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* buildScreenBox();
    QWidget* buildSheetBox();
    QWidget* buildContentBox();
    QWidget* buildGradationPage();
    QWidget* buildHalftonePage();
    void buildArtPlacement(QFormLayout& form, QWidget* page);
    void wire();
    void wireArtPlacement();
    void readArtPlacement(ToneControl changed);
    void showArtPlacement(const HalftoneRequest& how);
    void enableForContent();
    void change(ToneControl control);
    void readControls(ToneControl changed);
    void showRulingUnit();
    void showContentPage(int index);
    static bool isPaper(int index);
    QWidget* buildPageBox();
    void wirePage();
    void showPage();
    void showFillTone(int index);

    ToneRecipe recipe_;
    bool showing_ = false;
    SliderField* ruling_ = nullptr;
    QComboBox* rulingUnit_ = nullptr;
    SliderField* value_ = nullptr;
    SliderField* angle_ = nullptr;
    QComboBox* shape_ = nullptr;
    QComboBox* snap_ = nullptr;
    QComboBox* sheet_ = nullptr;
    QCheckBox* landscape_ = nullptr;
    QSpinBox* dpi_ = nullptr;
    QComboBox* content_ = nullptr;
    QStackedWidget* contentPages_ = nullptr;
    SliderField* from_ = nullptr;
    SliderField* to_ = nullptr;
    SliderField* direction_ = nullptr;
    QCheckBox* radial_ = nullptr;
    QPushButton* artButton_ = nullptr;
    QLabel* artName_ = nullptr;
    SliderField* dotGain_ = nullptr;
    SliderField* keepSolid_ = nullptr;
    QComboBox* artFit_ = nullptr;
    SliderField* artOffsetX_ = nullptr;
    SliderField* artOffsetY_ = nullptr;
    SliderField* artScale_ = nullptr;
    SliderField* blackPoint_ = nullptr;
    SliderField* whitePoint_ = nullptr;
    SliderField* gamma_ = nullptr;
    QCheckBox* tile_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* recipeSave_ = nullptr;
    QPushButton* recipeOpen_ = nullptr;
    QLabel* readout_ = nullptr;
    // The page section.
    QPushButton* pageOpen_ = nullptr;
    QSpinBox* closeGap_ = nullptr;
    QDoubleSpinBox* scrapeWidth_ = nullptr;
    QListWidget* fills_ = nullptr;
    QPushButton* fillDelete_ = nullptr;
    QPushButton* fillUp_ = nullptr;
    QPushButton* fillDown_ = nullptr;
    std::shared_ptr<const TonedPage> listedPage_;
};

}  // namespace halvo::app
