#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/outcome.h"
#include "halvo/patterns/screen.h"
#include "halvo/patterns/sheet_screen.h"
#include "halvo/patterns/tone_settings.h"

namespace halvo {

// A tone value that fades across the sheet, linear in tone value.
struct GradationRequest {
    double fromPercent = kFromSetting.start;  // within kFromSetting
    double toPercent = kToSetting.start;      // within kToSetting
    // Degrees clockwise on the page: 0 runs left to right, 90 top to bottom. Any value.
    double directionDegrees = kDirectionSetting.start;
    // From the sheet's centre (fromPercent) to its farthest corner (toPercent); no direction.
    bool radial = false;
    friend bool operator==(const GradationRequest&, const GradationRequest&) = default;
};

// The one-line reason a gradation is refused (from or to outside their settings' ranges, or a
// direction that is not finite), or nullopt when it is sound.
std::optional<std::string> gradationProblem(const GradationRequest& request);

// The darkness of grey art, one sample a pixel: 0 white to 65535 black (1 - luma).
struct ArtDarkness {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint16_t> darkness;  // width x height, rows from the top
};

// How a halftone turns the art's darkness into black pixels: against the screen's thresholds
// (dots or sand), or by error diffusion, which follows the art pixel for pixel and draws no
// screen (serpentine rows, Ostromoukhov's coefficients for each grey, the threshold modulated
// most in the mid-tones).
enum class HalftoneMethod { Threshold, Diffusion };

// Every method, in the order they are offered, with its name on the command line; the method
// named by its name in any case, or nullopt for any other text.
struct HalftoneMethodEntry {
    HalftoneMethod method;
    std::string_view name;
};
inline constexpr std::array kHalftoneMethods{
    HalftoneMethodEntry{HalftoneMethod::Threshold, "threshold"},
    HalftoneMethodEntry{HalftoneMethod::Diffusion, "diffusion"},
};
std::optional<HalftoneMethod> halftoneMethodNamed(std::string_view name);

// Where the art lies on the sheet: its placement, then moved and scaled.
struct ArtPlacement {
    ArtFit fit = kArtFits[0].fit;
    double offsetXMm = kArtOffsetSetting.start;  // within kArtOffsetSetting
    double offsetYMm = kArtOffsetSetting.start;
    double scale = kArtScaleSetting.start;  // within kArtScaleSetting
    friend bool operator==(const ArtPlacement&, const ArtPlacement&) = default;
};

// The placement of kArtFits named `name` in any case ("fit", "FILL"), or nullopt.
std::optional<ArtFit> artFitNamed(std::string_view name);
// The name of a placement in kArtFits; empty for a value that is none of them.
std::string_view artFitName(ArtFit fit);

// The levels taken to the art's grey (see kBlackPointSetting).
struct ArtLevels {
    double blackPoint = kBlackPointSetting.start;
    double whitePoint = kWhitePointSetting.start;
    double gamma = kGammaSetting.start;
    friend bool operator==(const ArtLevels&, const ArtLevels&) = default;
};

// How art becomes dots.
struct HalftoneRequest {
    // Points taken off at 50 % so that a print gaining this much comes out as the art; within
    // kDotGainSetting.
    double dotGainPoints = kDotGainSetting.start;
    // Art darker than 100 - keepSolidPercent stays black, lighter than keepSolidPercent stays
    // white, pixel for pixel; 0 (off) within kKeepSolidSetting.
    double keepSolidPercent = kKeepSolidSetting.start;
    HalftoneMethod method = HalftoneMethod::Threshold;
    ArtPlacement place;
    ArtLevels levels;
    friend bool operator==(const HalftoneRequest&, const HalftoneRequest&) = default;
};

// The one-line reason a halftone is refused (a setting out of range, not finite, or a black
// point not below the white point), or nullopt.
std::optional<std::string> halftoneProblem(const HalftoneRequest& request);

// Art and how it becomes dots; the art is shared, never changed.
struct HalftoneArt {
    std::shared_ptr<const ArtDarkness> art;
    HalftoneRequest how;
};

// What a sheet is screened as: a flat tone (the screen's own value), a gradation, or art.
using SheetContent = std::variant<std::monostate, GradationRequest, HalftoneArt>;

// A screen laid over a whole sheet with what it shows. All three kinds share the screen's
// thresholds: a flat tone, a gradation and a halftone on one screen line up pixel for pixel.
// On a dot screen each dot takes its value at its centre (flat: the screen's value; gradation:
// the ramp there; art: the mean darkness, after the levels, of the art laid on the sheet as its
// placement says, over the dot's cell, the paper beyond the art white). On a sand screen each
// grain cell takes its value at its centre (flat: the screen's value; gradation: the ramp
// there; art: the levelled art as laid on the sheet, at the cell's centre pixel) and is black
// where the array's rank lies below that share of the array's cells. A halftone by error
// diffusion ignores the screen and diffuses the levelled art as laid on the sheet.
class ScreenedSheet {
  public:
    // Refused, with a one-line reason, for a sheet side below 1 or over kMaxSheetPixels pixels
    // and for a gradation or halftone that gradationProblem or halftoneProblem refuses.
    static Outcome<ScreenedSheet> make(SheetScreen screen, std::int32_t sheetWidth,
                                       std::int32_t sheetHeight, SheetContent content = {});

    const SheetScreen& screen() const;
    // The dot screen, or nullptr on a sand sheet.
    const ToneScreen* dotScreen() const;
    std::int32_t width() const;
    std::int32_t height() const;

    // True for a flat tone, which repeats with the screen's lattice; gradations and halftones
    // do not repeat.
    bool isFlat() const;

    // The mean tone value in percent that the content asks for over the sheet: the screen's
    // value, the ramp's mean, or the mean darkness after the levels and the dot gain of the art
    // on the sheet (its pixels whose centres lie on it), the paper beyond it white.
    double askedPercent() const;

    // Draws the part of the sheet whose top-left pixel is (left, top) into picture (its own
    // width and height; parts beyond the sheet are white). The same pixels as the whole sheet
    // drawn at once, for any region, any number of workers and any CPU level.
    void drawRegion(BitPicture& picture, std::int64_t left, std::int64_t top) const;

    // The whole sheet; refused as BitPicture::blank refuses.
    Outcome<BitPicture> render() const;

    ~ScreenedSheet();
    ScreenedSheet(ScreenedSheet&& other) noexcept;
    ScreenedSheet& operator=(ScreenedSheet&& other) noexcept;

  private:
    struct State;
    explicit ScreenedSheet(std::unique_ptr<State> state);
    static void prepareHalftone(State& state, const HalftoneArt& halftone);
    std::unique_ptr<State> state_;
};

}  // namespace halvo
