#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "halvo/patterns/filled_shapes.h"
#include "halvo/patterns/outcome.h"

// Effect lines, drawn as exact filled shapes: focus lines converging on a centre, parallel
// speed lines, and the flash burst. Lengths are millimetres on the sheet, measured from its
// top-left corner, x to the right and y downward; the shapes come out in sheet pixels.
namespace halvo {

// The sheet effect lines are drawn on: its size in pixels and its dots per inch (above 0).
struct EffectSheet {
    std::int32_t width = 0;
    std::int32_t height = 0;
    double dpi = 600;
};

// Whether a setting's range is the sheet's: from 0 to the sheet's width or height in mm, with
// the middle of that side as its default.
enum class SheetBound { None, Width, Height };

// One numeric setting of an effect: the halvo-render option that sets it (without the
// dashes), which of its numbers it is for an option of two (centre "x" and "y", inner and
// outer "width" and "height", in that order; empty for the others), its unit ("mm", "%",
// "degrees", or empty for a count), the field it sets, its range [min, max] and default, and
// whether it must be a whole number.
template <class Settings>
struct EffectSetting {
    std::string_view option;
    std::string_view part;
    std::string_view unit;
    double Settings::*field;
    double min;
    double max;
    double fallback;
    bool whole = false;
    SheetBound bound = SheetBound::None;
};

// Focus lines: `count` lines around the centre, line i at the angle 360 i / count degrees
// (clockwise on the sheet from the direction to the right), moved either way by up to half
// of spacingJitter % of the angle between lines, so at 100 % it lies anywhere in its own share
// of the circle and the lines keep their order. Each is a wedge from its inner end, a point,
// to the sheet's edges, `width` mm wide where its axis leaves the sheet. A line's inner end
// lies on the inner ellipse (innerWidth x innerHeight mm about the centre, axes along the
// sheet's), pushed out by up to lengthJitter % of the ellipse's own distance from the centre
// in that direction; a line whose inner end falls off the sheet is left out. Whole numbers
// are held as double, so one table serves every setting.
struct FocusSettings {
    double centreX = 0;
    double centreY = 0;
    double innerWidth = 0;
    double innerHeight = 0;
    double count = 0;
    double lengthJitter = 0;
    double spacingJitter = 0;
    double width = 0;
};

// Which ends of a speed line come to a point: both (widest in the middle), the start (the end
// against the line's direction, widest at the far end) or the end.
enum class Taper { Both, Start, End };

// The names of the tapers, in the enumeration's order: "both", "start", "end".
inline constexpr std::array<std::string_view, 3> kTaperNames{"both", "start", "end"};

// The taper a name gives, or nullopt for any other text.
std::optional<Taper> taperNamed(std::string_view name);

// Speed lines: parallel lines in the direction `angle` (degrees counter-clockwise from the
// direction to the right), spread evenly across the sheet: `count` of them, or when count is
// 0 one every `spacing` mm, centred on the sheet's middle. Each is `length` mm long, shortened
// by up to lengthJitter %, its middle at a random place along the sheet's extent in its
// direction, and `width` mm wide where it is widest.
struct SpeedSettings {
    double angle = 0;
    double count = 0;
    double spacing = 0;
    double length = 0;
    double lengthJitter = 0;
    double width = 0;
    Taper taper = Taper::Both;
};

// The flash burst: `count` spikes at even angles about the centre (spike i at 360 i / count
// degrees, clockwise from the direction to the right), each a triangle from its base on the
// outer ellipse to its tip on the inner one, the tip moved toward the middle of its base by
// up to lengthJitter % of the way. A base joins the two points of the outer ellipse at the angles
// that lie half its width (width mm over the ellipse's radius there) to either side, never
// more than half the angle between spikes, and narrower where its sides would otherwise cut
// into the inner ellipse. Inside the inner ellipse stays white; with
// fillOutside everything outside the outer ellipse is black too.
struct FlashSettings {
    double centreX = 0;
    double centreY = 0;
    double innerWidth = 0;
    double innerHeight = 0;
    double outerWidth = 0;
    double outerHeight = 0;
    double count = 0;
    double lengthJitter = 0;
    double width = 0;
    bool fillOutside = false;
};

// Every numeric setting of each effect, in the order halvo-render lists them.
std::span<const EffectSetting<FocusSettings>> focusSettingTable();
std::span<const EffectSetting<SpeedSettings>> speedSettingTable();
std::span<const EffectSetting<FlashSettings>> flashSettingTable();

// Each setting at its table's default on this sheet; a speed line tapers at both ends and a
// flash leaves the outside white.
FocusSettings focusDefaults(const EffectSheet& sheet);
SpeedSettings speedDefaults(const EffectSheet& sheet);
FlashSettings flashDefaults(const EffectSheet& sheet);

// The one-line reason the settings are refused on this sheet, or nullopt when they are sound:
// a sheet side below 1 or a dpi not above 0, a setting that is not a number, outside its
// table's range or not whole where it must be, a taper that is not one of the three, and a
// flash whose outer ellipse is not larger than its inner one both ways.
std::optional<std::string> focusProblem(const FocusSettings& settings, const EffectSheet& sheet);
std::optional<std::string> speedProblem(const SpeedSettings& settings, const EffectSheet& sheet);
std::optional<std::string> flashProblem(const FlashSettings& settings, const EffectSheet& sheet);

// The black shapes of each effect on the sheet, in sheet pixels and cut to the sheet's
// rectangle: one shape a line or spike in the order of its index (a line that the sheet cuts
// away entirely is left out), and for a flash with fillOutside one more shape last, the sheet
// outside the outer ellipse (its arcs as chords within 1/100 pixel, through the spikes'
// bases). The random draws come from RandomSource seeded with `seed` (per line: focus its
// spacing then its length, speed its length then its place, flash its length), so a seed
// gives the same shapes on every machine and thread count. Refused with the reason the
// matching *Problem function gives.
Outcome<std::vector<FilledShape>> focusShapes(const FocusSettings& settings,
                                              const EffectSheet& sheet, std::int64_t seed);
Outcome<std::vector<FilledShape>> speedShapes(const SpeedSettings& settings,
                                              const EffectSheet& sheet, std::int64_t seed);
Outcome<std::vector<FilledShape>> flashShapes(const FlashSettings& settings,
                                              const EffectSheet& sheet, std::int64_t seed);

}  // namespace halvo
