#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace halvo {

// The resolution a tone is drawn at when none is asked for.
inline constexpr std::int32_t kToneDefaultDpi = 600;

// A decimal setting of a tone, a gradation or a halftone: the values it may take, bounds
// included, and the value it has until it is set. The engine refuses a value outside the
// range; halvo-render's options and the window's tone panel offer exactly this range and
// start from this value.
struct DecimalSetting {
    double minimum;
    double maximum;
    double start;

    // False for a value outside the range and for NaN.
    constexpr bool contains(double value) const { return value >= minimum && value <= maximum; }
};

// The screen: ruling in lines per inch, black share in percent, angle in degrees
// counter-clockwise (the engine takes any angle; a turn either way is offered).
inline constexpr DecimalSetting kLpiSetting{1, 600, 60};
inline constexpr DecimalSetting kValueSetting{0, 100, 20};
inline constexpr DecimalSetting kAngleSetting{-360, 360, 45};
// A wave's sine: its length along the lines and its height from crest to trough, in mm.
inline constexpr DecimalSetting kWaveLengthSetting{0.5, 50, 3};
inline constexpr DecimalSetting kWaveHeightSetting{0, 10, 0.5};

// A gradation: its start and end value in percent, and its direction in degrees clockwise on
// the page (any direction is drawn; a turn either way is offered).
inline constexpr DecimalSetting kFromSetting{0, 100, 0};
inline constexpr DecimalSetting kToSetting{0, 100, 100};
inline constexpr DecimalSetting kDirectionSetting{-360, 360, 90};

// A halftone: points of dot gain taken off at 50 %, and the share in percent kept solid black
// or white (0 is off).
inline constexpr DecimalSetting kDotGainSetting{0, 30, 0};
inline constexpr DecimalSetting kKeepSolidSetting{0, 25, 0};

// How art is laid on the sheet: whole and centred, its aspect kept, the rest white paper (fit);
// covering the sheet, its aspect kept, centred and cropped (fill); or stretched to the sheet's
// own sides (stretch).
enum class ArtFit : std::uint8_t { Fit, Fill, Stretch };

struct ArtFitEntry {
    ArtFit fit;
    std::string_view name;  // as halvo-render and recipes spell it
};

// Every placement, the default first.
inline constexpr std::array<ArtFitEntry, 3> kArtFits{
    {{ArtFit::Fit, "fit"}, {ArtFit::Fill, "fill"}, {ArtFit::Stretch, "stretch"}}};

// The art moved from where its placement lays it, in mm on the sheet (x to the right, y down),
// and scaled about its centre by a factor over its placement.
inline constexpr DecimalSetting kArtOffsetSetting{-1000, 1000, 0};
inline constexpr DecimalSetting kArtScaleSetting{0.01, 100, 1};

// Levels taken to the art's grey before it is screened, on the 0 (black) to 255 (white) scale
// of a paint program's levels: grey at the black point or below becomes black, at the white
// point or above white, and the grey between them is spread over the whole range and raised to
// 1 / gamma (a gamma over 1 lightens the middle tones). The black point lies below the white.
inline constexpr DecimalSetting kBlackPointSetting{0, 254, 0};
inline constexpr DecimalSetting kWhitePointSetting{1, 255, 255};
inline constexpr DecimalSetting kGammaSetting{0.1, 10, 1};

}  // namespace halvo
