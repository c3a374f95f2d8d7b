#pragma once

namespace halvo {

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

}  // namespace halvo
