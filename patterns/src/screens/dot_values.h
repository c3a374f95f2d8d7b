#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "art_placement.h"
#include "halvo/patterns/screen.h"
#include "halvo/patterns/screened_sheet.h"

// How each dot of a screened sheet finds its value, and the art's darkness laid on the sheet
// pixel for pixel.
namespace halvo::screens {

// Black pixels of a super-cell for a tone value in percent: round(value / 100 x N), as the
// screen counts its own value.
std::int64_t blackCountFor(const ToneScreen& screen, double valuePercent);

// A gradation's value at any point of a width x height sheet, in percent.
class GradationRamp {
  public:
    GradationRamp(const GradationRequest& request, std::int32_t width, std::int32_t height);
    double valueAt(SheetPoint point) const;

  private:
    GradationRequest request_;
    double centreX_ = 0;
    double centreY_ = 0;
    double alongX_ = 0;  // the unit direction (linear)
    double alongY_ = 0;
    double start_ = 0;   // where the ramp begins and its length along it (linear: the
    double length_ = 1;  // projections of the corners; radial: 0 and the farthest corner)
};

// The mean of the ramp over a width x height sheet, in percent, sampled on a fine grid.
double meanOfRamp(const GradationRamp& ramp, std::int32_t width, std::int32_t height);

// The mean darkness in percent after the dot gain of the art laid at frame on a width x height
// sheet: its pixels whose centres lie on the sheet, the rest of the sheet white.
double meanOfArt(const ArtDarkness& art, const ArtFrame& frame, std::int32_t width,
                 std::int32_t height, double gainPoints);

// A value for every dot whose cell holds a pixel of a width x height sheet: the dots of each
// lattice row j from a first i to a last.
class DotTable {
  public:
    // count(dot) for every such dot, rows of dots spread over the workers.
    DotTable(const ToneScreen& screen, std::int32_t width, std::int32_t height,
             const std::function<std::uint32_t(DotIndex)>& count);

    // The value of a dot; a dot outside the table takes the nearest one of the table.
    std::uint32_t at(DotIndex dot) const {
        const auto row = static_cast<std::size_t>(std::clamp<std::int64_t>(
            dot.j - firstJ_, 0, static_cast<std::int64_t>(firstI_.size()) - 1));
        const std::int64_t i = std::clamp(dot.i, firstI_[row], lastI_[row]);
        return values_[static_cast<std::size_t>(start_[row] + i - firstI_[row])];
    }

  private:
    std::int64_t firstJ_ = 0;
    std::vector<std::int64_t> firstI_;  // per row j - firstJ_
    std::vector<std::int64_t> lastI_;
    std::vector<std::int64_t> start_;  // where the row begins in values_
    std::vector<std::uint32_t> values_;
};

// The mean darkness of art laid at frame over boxes of the sheet, through a table of sums over
// the art.
class ArtSums {
  public:
    ArtSums(const ArtDarkness& art, const ArtFrame& frame);

    // The mean darkness (0 to 65535) over the box [x0, x1] x [y0, y1] of the sheet (not
    // empty), the paper beyond the art white; a constant art covering the box gives its
    // darkness exactly.
    double meanOver(double x0, double y0, double x1, double y1) const;

  private:
    double sumTo(double artX, double artY) const;

    std::int64_t width_;
    std::int64_t height_;
    double left_;
    double top_;
    double toArtX_;
    double toArtY_;
    // (width + 1) x (height + 1), row 0 and column 0 all 0; written by the bands, never
    // cleared first.
    std::unique_ptr<std::uint64_t[]> sums_;  // NOLINT(modernize-avoid-c-arrays)
};

// The value in percent of each dot of a halftone of art laid at frame: the mean darkness over
// its cell (a box of the cell's side about its centre, within the sheet), then the dot gain
// taken off.
DotTable halftoneCounts(const ToneScreen& screen, std::int32_t width, std::int32_t height,
                        const ArtDarkness& art, const ArtFrame& frame, const HalftoneRequest& how);

// The curve that takes gain points off at 50 % and nothing at 0 and 100 %: value^g with
// 0.5^g = 0.5 - gain / 100. value and the result are shares from 0 to 1.
double lessDotGain(double value, double gainPoints);

// The art laid at frame on the sheet one pixel at a time: area average along an axis where the
// art is larger than its frame, bilinear where it is smaller or the same (where it is the art's
// own pixel); white where a pixel's centre (bilinear) or its whole area (area average) lies off
// the art.
class ArtStretch {
  public:
    ArtStretch(std::shared_ptr<const ArtDarkness> art, const ArtFrame& frame,
               std::int32_t sheetWidth, std::int32_t sheetHeight);

    // The darkness (0 to 65535) of sheet pixels [x0, x0 + count) of row y into out.
    void row(std::int64_t x0, std::int64_t y, std::int64_t count, std::vector<double>& scratch,
             double* out) const;

  private:
    struct Taps {
        std::vector<std::int32_t> first;  // per sheet pixel: the first art pixel
        std::vector<std::int32_t> start;  // and where its weights begin, count = next - start
        std::vector<double> weights;      // (none for a pixel off the art)

        std::int32_t countAt(std::size_t pixel) const { return start[pixel + 1] - start[pixel]; }
    };
    // The taps of sheetSide pixels over artSide art pixels laid from `from` for `length`.
    static Taps tapsFor(std::int32_t artSide, double from, double length, std::int32_t sheetSide);

    std::shared_ptr<const ArtDarkness> art_;
    Taps across_;
    Taps down_;
};

}  // namespace halvo::screens
