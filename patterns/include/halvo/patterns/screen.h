#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/outcome.h"
#include "halvo/patterns/tone_settings.h"

namespace halvo {

// The shape of a screen's dots, by the order in which a cell's pixels turn black.
enum class SpotShape {
    Round,      // round dots, joining their neighbours as they grow
    Euclidean,  // round dots to 50 %, a checkerboard at 50 %, round white holes above
    Square,     // square dots
    Diamond,    // dots turned 45 degrees, a checkerboard at 50 %
    Line,       // lines along the screen's angle whose width gives the value
    Cross,      // lines along the screen's angle and across it, one width for both
    Wave,       // sine lines along the screen's angle whose width gives the value
};

// A dot shape as it is offered: its name on the command line and its label in the window
// (English; the window translates it).
struct SpotShapeEntry {
    SpotShape shape;
    std::string_view name;
    std::string_view label;
};

// Every shape, in the order they are offered; its spot function and outline are drawn by
// balanced_ranks.cpp and tone_outline.cpp, which name every shape.
inline constexpr std::array kSpotShapes{
    SpotShapeEntry{SpotShape::Round, "round", "Round"},
    SpotShapeEntry{SpotShape::Euclidean, "euclidean", "Euclidean"},
    SpotShapeEntry{SpotShape::Square, "square", "Square"},
    SpotShapeEntry{SpotShape::Diamond, "diamond", "Diamond"},
    SpotShapeEntry{SpotShape::Line, "line", "Line"},
    SpotShapeEntry{SpotShape::Cross, "cross", "Cross"},
    SpotShapeEntry{SpotShape::Wave, "wave", "Wave"},
};

// The shape named by its name in any case ("round", "Round", "ROUND"), or nullopt for any
// other text; and the name of a shape, empty for a value that is no SpotShape.
std::optional<SpotShape> spotShapeNamed(std::string_view name);
std::string_view spotShapeName(SpotShape shape);

// How a screen's cells are fitted to the pixel grid.
enum class ToneSnap {
    Exact,      // a super-cell of up to kMaxCellsPerSide cells a side: the ruling and angle
                // asked, within what whole pixels allow, its dots balanced to within a pixel
    Identical,  // one cell rounded to whole pixels: every dot alike, at that cell's ruling and
                // angle
};

// Every snap, in the order they are offered; the snap named by its name in any case ("exact",
// "Identical"), or nullopt for any other text; and the name of a snap, empty for a value that
// is no ToneSnap.
inline constexpr std::array<ToneSnap, 2> kToneSnaps{ToneSnap::Exact, ToneSnap::Identical};
std::optional<ToneSnap> toneSnapNamed(std::string_view name);
std::string_view toneSnapName(ToneSnap snap);

// A cell narrower than this many pixels (dpi / lpi) is refused; narrower than the second it
// has few levels.
inline constexpr double kMinCellPixels = 2;
inline constexpr double kFewLevelsCellPixels = 6;
// The most cells a super-cell's side may take (a wave's, that repeats its sine, up to the second),
// and the most pixels a super-cell may hold.
inline constexpr std::int32_t kMaxCellsPerSide = 20;
inline constexpr std::int32_t kMaxWaveCellsPerSide = 60;
inline constexpr std::int64_t kMaxSuperCellPixels = std::int64_t{1} << 23;
// The longest side of a tile.
inline constexpr std::int32_t kMaxTileSide = 8192;

// What a tone is asked to be: ruling in lines per inch (within kLpiSetting), the resolution in
// dots per inch, the angle in degrees counter-clockwise from the horizontal as seen on the page
// (any value), the black share in percent (within kValueSetting), the dots' shape and how the
// cells are fitted to the pixel grid; for wave, the sine's length along the lines and its height
// from crest to trough, in mm (within kWaveLengthSetting and kWaveHeightSetting).
struct ToneRequest {
    double lpi = kLpiSetting.start;
    double dpi = kToneDefaultDpi;
    double angleDegrees = kAngleSetting.start;
    double valuePercent = kValueSetting.start;
    SpotShape shape = SpotShape::Round;
    ToneSnap snap = ToneSnap::Exact;
    double waveLengthMm = kWaveLengthSetting.start;
    double waveHeightMm = kWaveHeightSetting.start;
    friend bool operator==(const ToneRequest&, const ToneRequest&) = default;
};

// A vector between pixels, x to the right and y downward.
struct PixelStep {
    std::int64_t x = 0;
    std::int64_t y = 0;
    friend bool operator==(const PixelStep&, const PixelStep&) = default;
};

// A dot of a screen: its cell's place in the lattice of cells. Its centre lies at
// (i (a, b) + j (-b, a)) / k pixels from the lattice's origin, the top-left corner of pixel (0, 0).
struct DotIndex {
    std::int64_t i = 0;
    std::int64_t j = 0;
    friend bool operator==(const DotIndex&, const DotIndex&) = default;
};

// A point on the sheet in pixels, x to the right and y downward; pixel (x, y) covers
// [x, x + 1] x [y, y + 1].
struct SheetPoint {
    double x = 0;
    double y = 0;
};

// A width x height rectangle of pixels.
struct TileSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const TileSize&, const TileSize&) = default;
};

// A tone screen snapped to the pixel grid. k cells of the asked cell vector, rounded to whole
// pixels, make the super-cell's side (a, b); its lattice is spanned by (a, b) and (-b, a) and
// holds N = a^2 + b^2 pixels and k^2 cells. Every pixel has a rank in [0, N), the same in every
// super-cell: its place in the order in which the shape's spot function turns pixels black
// (nearest a dot's centre first, ties in a fixed order). Exactly round(value / 100 x N) pixels
// of each super-cell are black, so the picture repeats exactly with the lattice.
class ToneScreen {
  public:
    // The screen for a request. Refused, with a one-line reason: lpi, dpi, angle or value out of
    // range or not finite, dpi / lpi below kMinCellPixels, a cell beyond kMaxSuperCellPixels.
    // Of k from 1 to kMaxCellsPerSide (while the super-cell stays within kMaxSuperCellPixels)
    // it takes the k whose achieved cell lies nearest the asked one, ties to the smaller k;
    // ToneSnap::Identical takes k = 1. A wave then takes n k cells a side (the same cells),
    // n k up to kMaxWaveCellsPerSide, holding m whole sines: of every n and m the length
    // n k / m cells nearest the asked one (ties to the smaller n). Wave length and height out of
    // range or not finite are refused too.
    static Outcome<ToneScreen> make(const ToneRequest& request);

    const ToneRequest& request() const { return request_; }

    // The ruling and angle the snapped screen draws; the angle lies within 180 degrees of the
    // asked one.
    double achievedLpi() const;
    double achievedAngleDegrees() const;
    // A wave's snapped length in mm (0 for the other shapes), and its sines in one super-cell
    // side.
    double achievedWaveLengthMm() const;
    std::int64_t waveCycles() const { return waveCycles_; }

    // k, the super-cell's sides (a, b) and (-b, a), its N pixels, and its N + 1 levels.
    std::int32_t cellsPerSide() const { return cellsPerSide_; }
    PixelStep superCellSide() const { return {a_, b_}; }
    PixelStep superCellOtherSide() const { return {-b_, a_}; }
    std::int64_t pixelCount() const { return pixelCount_; }
    std::int64_t levels() const { return pixelCount_ + 1; }

    // Black pixels in each super-cell: round(value / 100 x N).
    std::int64_t blackPixelCount() const { return blackCount_; }

    // True when dpi / lpi is below kFewLevelsCellPixels.
    bool hasFewLevels() const;

    // The smallest side s with (s, 0) and (0, s) in the lattice: N / gcd(a, b).
    std::int64_t latticeRepeat() const { return repeat_; }

    // The rank of pixel (x, y), any integers, in [0, N); and whether it is black.
    std::int64_t rank(std::int64_t x, std::int64_t y) const;
    bool black(std::int64_t x, std::int64_t y) const { return rank(x, y) < blackCount_; }

    // The ranks of row y from column x on: ranks[column], ranks[column + 1], ... are the ranks
    // of pixels x, x + 1, ..., the index wrapping to 0 at latticeRepeat().
    struct RankRun {
        const std::int32_t* ranks;
        std::int64_t column;
    };
    RankRun rankRun(std::int64_t x, std::int64_t y) const;

    // The dot whose cell holds pixel (x, y), any integers: the one whose centre lies nearest the
    // pixel's centre along both cell axes (ties to the lower index), as the spot function ranks
    // it (a wave's pixels are ranked in cells shifted along its sine; this is the cell before
    // the shift); and where a dot's centre lies.
    DotIndex dotOf(std::int64_t x, std::int64_t y) const;
    SheetPoint dotCentre(DotIndex dot) const;

    // The side of one cell in pixels: sqrt(N) / k.
    double cellSide() const;

  private:
    friend void drawToneRegion(const ToneScreen& screen, BitPicture& picture, std::int64_t left,
                               std::int64_t top);

    ToneScreen() = default;
    // The ranks of the fundamental domain, ordered the first time they are asked for (by any
    // thread) and shared by every copy of the screen.
    const std::int32_t* ranks() const;

    ToneRequest request_;
    std::int32_t cellsPerSide_ = 1;
    std::int64_t waveCycles_ = 0;
    std::int64_t a_ = 0;
    std::int64_t b_ = 0;
    std::int64_t pixelCount_ = 0;
    std::int64_t blackCount_ = 0;
    // The fundamental domain: repeat_ columns by rows_ rows; the lattice holds (repeat_, 0) and
    // (shift_, rows_), so row y repeats row y mod rows_ moved right by shift_ per step.
    std::int64_t repeat_ = 0;
    std::int64_t rows_ = 0;
    std::int64_t shift_ = 0;
    struct Ranks;
    std::shared_ptr<Ranks> ranks_;
};

// Draws the tone over the whole picture, pixel (0, 0) at the lattice's origin, in bands of rows
// on every worker; the same picture for any number of workers.
void drawTone(const ToneScreen& screen, BitPicture& picture);

// Draws the part of the tone whose top-left pixel is (left, top) over the whole picture: the
// same pixels as drawTone on a larger picture at that place.
void drawToneRegion(const ToneScreen& screen, BitPicture& picture, std::int64_t left,
                    std::int64_t top);

// A width x height picture of the tone; refused as BitPicture::blank refuses.
Outcome<BitPicture> renderTone(const ToneScreen& screen, std::int64_t width, std::int64_t height);

// The sheet's evenness at valuePercent (0 to 100, clamped; the screen's own value when absent):
// the range, max - min in points of tone value, of the tone tiled without end seen through a
// Gaussian of sigma 0.3 mm (truncated at 4 sigma, its weights summing to 1), the black pixels
// being round(valuePercent / 100 x N) of each super-cell on the screen's ranks. The blurred
// tone repeats with the lattice, so it is measured over one fundamental domain (the smaller of
// latticeRepeat() x gcd(a, b) and the super-cell's bounding box). 0 for a flat 0 or 100 %. The
// same figure for any number of workers.
double toneEvenness(const ToneScreen& screen, std::optional<double> valuePercent = std::nullopt);

// The smallest w x h with tone(x, y) == tone(x mod w, y mod h) everywhere (1 x 1 at 0 and
// 100 %; it may be larger than any sheet). Refused, saying why, when a side is over
// kMaxTileSide.
Outcome<TileSize> toneTile(const ToneScreen& screen);

}  // namespace halvo
