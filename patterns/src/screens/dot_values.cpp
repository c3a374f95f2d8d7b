/*
 * Works out how many black pixels each dot of a screen should get from a piece of art, and also
 * gives tone values for gradations and art stretched to the sheet. For a halftone, the art is
 * first summed into a table, then each dot averages a box of that table, has its dot gain taken
 * off and is rounded to a count. The dots lie in rows of differing length, packed end to end in
 * one array whose layout is fixed before the counting begins. Stretching works out its weights
 * once for each axis, and each sheet row is then blended from them. Darkness runs from 0 for white
 * to 65535 for black inside the art, while tone values are percentages.
 */
#include "dot_values.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "halvo/patterns/parallel_bands.h"

namespace halvo::screens {

namespace {

constexpr double kFullDarkness = 65535;
// A mean this close to a whole darkness level is taken as that level, so that rounding in the
// sums cannot move a flat art's value off its own.
constexpr double kLevelSnap = 1e-6;

// The range of cell coordinate u over the pixel centres of a width x height sheet whose
// coordinate v lies within half a cell of j, widened by a dot each side; empty (first > last)
// when there are none.
struct IndexRange {
    std::int64_t first;
    std::int64_t last;
};

}  // namespace

// Rounds to the nearest whole pixel, halves upwards: with 50 pixels, 25 percent is 12.5 and gives
// 13. Values outside 0 to 100 are held at no pixels or all of them, so 120 percent gives 50.
std::int64_t blackCountFor(const ToneScreen& screen, double valuePercent) {
    const auto count = std::llround(valuePercent / 100 * static_cast<double>(screen.pixelCount()));
    return std::clamp<std::int64_t>(count, 0, screen.pixelCount());
}

GradationRamp::GradationRamp(const GradationRequest& request, std::int32_t width,
                             std::int32_t height)
    : request_(request), centreX_(width / 2.0), centreY_(height / 2.0) {
    // A radial ramp runs from the sheet's centre to its corners, so it reaches toPercent just
    // there; valueAt does not read start_ or the direction in this case.
    if (request.radial) {
        length_ = std::hypot(centreX_, centreY_);
        return;
    }
    // The remainder brings large angles into -180 to 180 before the conversion: 450 degrees
    // becomes 90.
    const double radians = std::remainder(request.directionDegrees, 360.0) * std::numbers::pi / 180;
    alongX_ = std::cos(radians);
    alongY_ = std::sin(radians);
    // Distance along the direction is linear in x and y, so its extremes over the sheet fall on
    // corners. At 180 degrees on a 100 x 50 sheet the corners give about 0 and -100, so start_ is
    // -100, length_ is 100 and the right edge takes fromPercent.
    const std::array<double, 4> corners{0, alongX_ * width, alongY_ * height,
                                        alongX_ * width + alongY_ * height};
    start_ = *std::min_element(corners.begin(), corners.end());
    length_ = *std::max_element(corners.begin(), corners.end()) - start_;
}

double GradationRamp::valueAt(SheetPoint point) const {
    const double along = request_.radial ? std::hypot(point.x - centreX_, point.y - centreY_)
                                         : point.x * alongX_ + point.y * alongY_ - start_;
    // Points beyond either end keep that end's value, and a ramp of no length gives fromPercent
    // throughout instead of dividing by zero.
    const double share = length_ > 0 ? std::clamp(along / length_, 0.0, 1.0) : 0.0;
    return request_.fromPercent + (request_.toPercent - request_.fromPercent) * share;
}

// Averages the ramp at the middles of a fixed 512 x 512 grid laid over the sheet, so the cost does
// not grow with the sheet. On a width of 1024 the first sample lies at x = 1.
double meanOfRamp(const GradationRamp& ramp, std::int32_t width, std::int32_t height) {
    constexpr int kSamples = 512;
    double sum = 0;
    for (int row = 0; row < kSamples; ++row) {
        for (int column = 0; column < kSamples; ++column) {
            sum +=
                ramp.valueAt({(column + 0.5) * width / kSamples, (row + 0.5) * height / kSamples});
        }
    }
    return sum / (kSamples * kSamples);
}

// Gives the sheet's mean tone in percent once dot gain is taken off. Counting the art's pixels by
// darkness first means the power in lessDotGain is worked out at most once per level, not once per
// pixel.
double meanOfArt(const ArtDarkness& art, const ArtFrame& frame, std::int32_t width,
                 std::int32_t height, double gainPoints) {
    // The art's pixels [first, end) along a side whose centres lie within the sheet's side.
    const auto onSheet = [](double from, double length, std::int32_t artSide,
                            std::int32_t sheetSide) {
        const double step = length / artSide;
        const auto at = [&](double place) {
            // The first pixel whose centre is at or past place. With from = -10 and a step of 4,
            // place 0 gives ceil(2.5 - 0.5) = 2, whose centre is exactly 0. The same formula at
            // the sheet's far side gives the exclusive end.
            return std::clamp<std::int64_t>(
                static_cast<std::int64_t>(std::ceil((place - from) / step - 0.5)), 0, artSide);
        };
        return std::array<std::int64_t, 2>{at(0), at(sheetSide)};
    };
    const auto [firstX, endX] = onSheet(frame.left, frame.width, art.width, width);
    const auto [firstY, endY] = onSheet(frame.top, frame.height, art.height, height);
    // One entry for each value of a 16-bit pixel, so a pixel can index the histogram without a
    // range check.
    std::vector<std::uint64_t> histogram(65536, 0);
    for (std::int64_t y = firstY; y < endY; ++y) {
        const std::uint16_t* row = art.darkness.data() + y * art.width;
        for (std::int64_t x = firstX; x < endX; ++x) {
            ++histogram[row[x]];
        }
    }
    double sum = 0;
    for (std::size_t level = 0; level < histogram.size(); ++level) {
        if (histogram[level] != 0) {
            // The gain comes off each level before the averaging, because its curve is not linear
            // and the curve of a mean differs from the mean of the curve.
            sum += static_cast<double>(histogram[level]) *
                   lessDotGain(static_cast<double>(level) / kFullDarkness, gainPoints);
        }
    }
    const auto count = static_cast<double>((endX - firstX) * (endY - firstY));
    // With no pixel centre on the sheet there is nothing to average, and returning here keeps 0
    // from being divided by 0.
    if (count == 0) {
        return 0;
    }
    // The share of the sheet the art covers; the rest is white paper.
    const auto covered = [](double from, double length, std::int32_t sheetSide) {
        // The length shared by the art and the sheet along one side, held at 0 when they are
        // apart: from = -10 and length 50 on a sheet of 100 give 40 - 0 = 40.
        return std::max(0.0, std::min<double>(sheetSide, from + length) - std::max(0.0, from));
    };
    const double share = covered(frame.left, frame.width, width) *
                         covered(frame.top, frame.height, height) /
                         (static_cast<double>(width) * height);
    return 100 * sum / count * share;
}

namespace {

// Cell coordinates (u, v) of a sheet point: the dot (i, j) is the nearest whole (u, v).
struct CellFrame {
    // (a, b) is the super-cell's side, which maps to u = k, v = 0. With a = 3, b = 4, N = 25 and k
    // = 5 the scale is 0.2, and the point (3, 4) gives u = 25 x 0.2 = 5.
    double a;
    double b;
    double scale;  // k / N

    double u(double x, double y) const { return (a * x + b * y) * scale; }
    double v(double x, double y) const { return (a * y - b * x) * scale; }
};

// The range of u over the rectangle [x0, x1] x [y0, y1] where v lies in [low, high].
IndexRange uRangeWithin(const CellFrame& frame, double x0, double y0, double x1, double y1,
                        double low, double high) {
    // The rectangle cut by the strip is a convex polygon, and u is linear, so its extremes lie at
    // the polygon's corners: rectangle corners inside the strip, or points where an edge crosses
    // one of its two lines. The inverted start values stay inverted if neither kind is found.
    double uLow = std::numeric_limits<double>::infinity();
    double uHigh = -uLow;
    const auto take = [&](double x, double y) {
        const double u = frame.u(x, y);
        uLow = std::min(uLow, u);
        uHigh = std::max(uHigh, u);
    };
    const std::array<std::array<double, 2>, 4> corners{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
    for (std::size_t n = 0; n < corners.size(); ++n) {
        const auto& p = corners[n];
        const auto& q = corners[(n + 1) % corners.size()];
        const double vp = frame.v(p[0], p[1]);
        const double vq = frame.v(q[0], q[1]);
        if (vp >= low && vp <= high) {
            take(p[0], p[1]);
        }
        for (const double line : {low, high}) {
            // A strictly negative product means the ends lie on opposite sides of the line, so vq
            // - vp cannot be zero below. An end lying on the line is taken by the corner test
            // instead.
            if ((vp - line) * (vq - line) < 0) {
                const double t = (line - vp) / (vq - vp);
                take(p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1]));
            }
        }
    }
    if (uLow > uHigh) {
        return {1, 0};
    }
    // A range of 0.3 to 4.2 becomes -1 to 6: rounded outwards, then one more dot at each end.
    return {static_cast<std::int64_t>(std::floor(uLow)) - 1,
            static_cast<std::int64_t>(std::ceil(uHigh)) + 1};
}

}  // namespace

// Lays out the rows of dots that the sheet needs, then fills them by calling count once for each
// dot in the table. Row r holds j = firstJ_ + r with i from firstI_[r] to lastI_[r], stored from
// values_[start_[r]] on. Bands may run at the same time, so count must bear being called from
// several threads.
DotTable::DotTable(const ToneScreen& screen, std::int32_t width, std::int32_t height,
                   const std::function<std::uint32_t(DotIndex)>& count) {
    std::int64_t lastJ = std::numeric_limits<std::int64_t>::min();
    firstJ_ = std::numeric_limits<std::int64_t>::max();
    for (const auto& [x, y] : std::array<std::array<std::int64_t, 2>, 4>{
             {{0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1}}}) {
        const std::int64_t j = screen.dotOf(x, y).j;
        firstJ_ = std::min(firstJ_, j);
        lastJ = std::max(lastJ, j);
    }
    // One further row at each end leaves a margin beyond the dots that the corner pixels belong
    // to.
    firstJ_ -= 1;
    lastJ += 1;
    const auto rows = static_cast<std::size_t>(lastJ - firstJ_ + 1);
    const PixelStep side = screen.superCellSide();
    const CellFrame frame{static_cast<double>(side.x), static_cast<double>(side.y),
                          screen.cellsPerSide() / static_cast<double>(screen.pixelCount())};
    firstI_.resize(rows);
    lastI_.resize(rows);
    start_.resize(rows + 1);
    start_[0] = 0;
    for (std::size_t row = 0; row < rows; ++row) {
        const auto j = static_cast<double>(firstJ_ + static_cast<std::int64_t>(row));
        // A dot's own row reaches half a cell either side of j; the strip adds a quarter cell more
        // as a margin. The rectangle runs between the outermost pixel centres, not the sheet's
        // edges.
        const IndexRange range =
            uRangeWithin(frame, 0.5, 0.5, width - 0.5, height - 0.5, j - 0.75, j + 0.75);
        firstI_[row] = range.first;
        // An empty range comes back as 1 to 0 and is made 1 to 1, so each row keeps at least one
        // dot and start_ keeps rising.
        lastI_[row] = std::max(range.first, range.last);
        // Rows of 3 and 5 dots give starts of 0, 3 and 8; the extra last entry is the size of the
        // whole table.
        start_[row + 1] = start_[row] + (lastI_[row] - firstI_[row] + 1);
    }
    // The array takes its full size before the bands start, since growing it while they write
    // would move the elements under them.
    values_.resize(static_cast<std::size_t>(start_[rows]));
    // A band's rows a few dots at a time, so that neighbouring dots, which read neighbouring
    // parts of the art, are counted together.
    constexpr std::int64_t kRowsPerBlock = 8;
    constexpr std::int64_t kDotsPerBlock = 32;
    forEachBand(
        static_cast<std::int64_t>(rows), kRowsPerBlock, [&](std::int64_t begin, std::int64_t end) {
            // Rows begin and end at different i, so the blocks step over the union of the band's
            // ranges and each row is clipped to its own. With from = -5, a row of -3 to 40 is
            // filled as -3 to 26, then 27 to 40.
            std::int64_t from = std::numeric_limits<std::int64_t>::max();
            std::int64_t to = std::numeric_limits<std::int64_t>::min();
            for (auto r = static_cast<std::size_t>(begin); r < static_cast<std::size_t>(end); ++r) {
                from = std::min(from, firstI_[r]);
                to = std::max(to, lastI_[r]);
            }
            for (std::int64_t block = from; block <= to; block += kDotsPerBlock) {
                for (std::int64_t row = begin; row < end; ++row) {
                    const auto r = static_cast<std::size_t>(row);
                    const std::int64_t last = std::min(lastI_[r], block + kDotsPerBlock - 1);
                    for (std::int64_t i = std::max(block, firstI_[r]); i <= last; ++i) {
                        values_[static_cast<std::size_t>(start_[r] + i - firstI_[r])] =
                            count({i, firstJ_ + row});
                    }
                }
            }
        });
}

// Builds a table whose entry (x, y) is the sum of the pixels left of x and above y, one column and
// row larger than the art so that the zero borders need no special case. The size of sums_ reads
// width_ and height_, so the class must declare those two before it.
ArtSums::ArtSums(const ArtDarkness& art, const ArtFrame& frame)
    : width_(art.width),
      height_(art.height),
      left_(frame.left),
      top_(frame.top),
      toArtX_(art.width / frame.width),
      toArtY_(art.height / frame.height),
      // NOLINTNEXTLINE(modernize-avoid-c-arrays): a buffer the bands write once, not cleared
      sums_(std::make_unique_for_overwrite<std::uint64_t[]>(
          static_cast<std::size_t>((width_ + 1) * (height_ + 1)))) {
    const auto stride = static_cast<std::size_t>(width_ + 1);
    // The buffer starts with indeterminate contents, so the zero row is written here and the zero
    // column by out[0] below.
    std::fill_n(sums_.get(), stride, 0);
    // Each row's running sums, then each column's, every band on its own rows or columns.
    forEachBand(height_, 64, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t y = begin; y < end; ++y) {
            const std::uint16_t* in = art.darkness.data() + y * width_;
            std::uint64_t* out = sums_.get() + static_cast<std::size_t>(y + 1) * stride;
            std::uint64_t running = 0;
            out[0] = 0;
            for (std::int64_t x = 0; x < width_; ++x) {
                running += in[x];
                out[x + 1] = running;
            }
        }
    });
    // This pass needs the row sums complete, so it follows the first and cannot be merged into it.
    // Within a band the rows go downwards, as each adds the finished row above. Art of 1 2 over 3
    // 4 has row sums 0 1 3 and 0 3 7, and the last row becomes 0 4 10.
    forEachBand(width_ + 1, 256, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t y = 1; y <= height_; ++y) {
            std::uint64_t* row = sums_.get() + static_cast<std::size_t>(y) * stride;
            const std::uint64_t* above = row - stride;
            for (std::int64_t x = begin; x < end; ++x) {
                row[x] += above[x];
            }
        }
    });
}

double ArtSums::sumTo(double artX, double artY) const {
    // The sum over [0, artX] x [0, artY] of the art taken as constant over each pixel:
    // bilinear in the table between whole pixels, exactly.
    const double x = std::clamp(artX, 0.0, static_cast<double>(width_));
    const double y = std::clamp(artY, 0.0, static_cast<double>(height_));
    // At the far edge x equals width_; capping x0 one lower makes fx 1, which reads the last
    // column and not one past it.
    const auto x0 = std::min(static_cast<std::int64_t>(x), width_ - 1);
    const auto y0 = std::min(static_cast<std::int64_t>(y), height_ - 1);
    const double fx = x - static_cast<double>(x0);
    const double fy = y - static_cast<double>(y0);
    const auto stride = static_cast<std::size_t>(width_ + 1);
    const std::uint64_t* top = sums_.get() + static_cast<std::size_t>(y0) * stride;
    const std::uint64_t* bottom = top + stride;
    const auto at = [](const std::uint64_t* row, std::int64_t column) {
        return static_cast<double>(row[column]);
    };
    const double upper = at(top, x0) + fx * (at(top, x0 + 1) - at(top, x0));
    const double lower = at(bottom, x0) + fx * (at(bottom, x0 + 1) - at(bottom, x0));
    return upper + fy * (lower - upper);
}

// Takes a box in sheet coordinates with x0 < x1 and y0 < y1, and gets its sum from four table
// corners, adding back the part subtracted twice. The division is by the whole box, so a box half
// off art of darkness 60000 gives 30000.
double ArtSums::meanOver(double x0, double y0, double x1, double y1) const {
    const double ax0 = (x0 - left_) * toArtX_;
    const double ax1 = (x1 - left_) * toArtX_;
    const double ay0 = (y0 - top_) * toArtY_;
    const double ay1 = (y1 - top_) * toArtY_;
    const double sum = sumTo(ax1, ay1) - sumTo(ax0, ay1) - sumTo(ax1, ay0) + sumTo(ax0, ay0);
    const double mean = std::clamp(sum / ((ax1 - ax0) * (ay1 - ay0)), 0.0, kFullDarkness);
    const double level = std::round(mean);
    return std::abs(mean - level) < kLevelSnap ? level : mean;
}

// A power curve that leaves 0 and 1 in place and moves 0.5 down by the gain. For 20 points the
// exponent is log 0.3 / log 0.5, about 1.737, and 0.5 becomes 0.3. The gain must stay below 50
// points, where the logarithm's argument reaches zero.
double lessDotGain(double value, double gainPoints) {
    if (gainPoints <= 0 || value <= 0 || value >= 1) {
        return value;
    }
    const double exponent = std::log(0.5 - gainPoints / 100) / std::log(0.5);
    return std::pow(value, exponent);
}

DotTable halftoneCounts(const ToneScreen& screen, std::int32_t width, std::int32_t height,
                        const ArtDarkness& art, const ArtFrame& frame, const HalftoneRequest& how) {
    // The table is built once and shared by all the dots; the lambda borrows it and the other
    // locals, which outlive the calls made while the DotTable is constructed.
    const ArtSums sums(art, frame);
    // Half a cell each way, but never under half a pixel, so the box spans at least one pixel
    // before it is clipped to the sheet.
    const double half = std::max(screen.cellSide() / 2, 0.5);
    const auto w = static_cast<double>(width);
    const auto h = static_cast<double>(height);
    return {screen, width, height, [&](DotIndex dot) {
                // A dot whose centre lies off the sheet takes the box about the nearest pixel
                // centre.
                const SheetPoint centre = screen.dotCentre(dot);
                const double cx = std::clamp(centre.x, 0.5, w - 0.5);
                const double cy = std::clamp(centre.y, 0.5, h - 0.5);
                // Clipping averages just the part on the sheet, so paper beyond its edge does not
                // lighten the border dots. With half = 4 and cx = 1 the box runs from 0 to 5.
                const double mean =
                    sums.meanOver(std::max(0.0, cx - half), std::max(0.0, cy - half),
                                  std::min(w, cx + half), std::min(h, cy + half));
                const double share = lessDotGain(mean / kFullDarkness, how.dotGainPoints);
                return static_cast<std::uint32_t>(blackCountFor(screen, share * 100));
            }};
}

// Lists, for each sheet pixel along one side, the run of art pixels it reads and their weights.
// Pixel o's weights are those from start[o] up to start[o + 1], for art pixels counted from
// first[o]. A pixel off the art gets no weights but still an entry in both lists, so that o stays
// a valid index.
ArtStretch::Taps ArtStretch::tapsFor(std::int32_t artSide, double from, double length,
                                     std::int32_t sheetSide) {
    Taps taps;
    taps.first.reserve(static_cast<std::size_t>(sheetSide));
    taps.start.reserve(static_cast<std::size_t>(sheetSide) + 1);
    const double scale = artSide / length;
    for (std::int32_t o = 0; o < sheetSide; ++o) {
        taps.start.push_back(static_cast<std::int32_t>(taps.weights.size()));
        const double place = o - from;
        if (scale > 1) {
            // Area average: every art pixel the sheet pixel covers, by how much it covers.
            const double begin = std::max(place * scale, 0.0);
            const double end = std::min((place + 1) * scale, static_cast<double>(artSide));
            const auto first = static_cast<std::int32_t>(std::floor(std::min(begin, end)));
            const auto last = std::min(static_cast<std::int32_t>(std::ceil(end)) - 1, artSide - 1);
            taps.first.push_back(std::min(first, artSide - 1));
            // When the pixel misses the art, begin is not below end and no weight is added; first
            // may then be meaningless and is not used for reading.
            for (std::int32_t s = first; s <= last && begin < end; ++s) {
                const double cover = std::min<double>(end, s + 1) - std::max<double>(begin, s);
                // At a scale of 2.5, sheet pixel 1 with from = 0 covers 2.5 to 5 and gives art
                // pixels 2, 3 and 4 the weights 0.2, 0.4 and 0.4. Dividing by the full scale
                // leaves a pixel partly off the art with a sum below 1, the remainder being white.
                taps.weights.push_back(cover / scale);
            }
            continue;
        }
        // Bilinear between the art pixels' centres, held at the edges.
        const double centre = (place + 0.5) * scale;
        // Art pixel s has its centre at s + 0.5, hence the half taken off. At a scale of 0.5,
        // place 2 gives centre 1.25 and at = 0.75, so pixels 0 and 1 weigh 0.25 and 0.75.
        const double at = std::clamp(centre - 0.5, 0.0, artSide - 1.0);
        const auto first = std::min(static_cast<std::int32_t>(at), artSide - 1);
        taps.first.push_back(first);
        if (centre < 0 || centre >= artSide) {
            continue;
        }
        const double part = at - first;
        taps.weights.push_back(1 - part);
        // On the last art pixel part is 0, so skipping the second weight also keeps the run from
        // reaching past the art.
        if (part > 0) {
            taps.weights.push_back(part);
        }
    }
    // Closes the last pixel's run, so start[o + 1] exists for each sheet pixel.
    taps.start.push_back(static_cast<std::int32_t>(taps.weights.size()));
    return taps;
}

// The weights are worked out from art_, since the parameter has been moved from, so the class must
// declare art_ before across_ and down_. Sharing ownership keeps the art alive for later calls to
// row.
ArtStretch::ArtStretch(std::shared_ptr<const ArtDarkness> art, const ArtFrame& frame,
                       std::int32_t sheetWidth, std::int32_t sheetHeight)
    : art_(std::move(art)),
      across_(tapsFor(art_->width, frame.left, frame.width, sheetWidth)),
      down_(tapsFor(art_->height, frame.top, frame.height, sheetHeight)) {}

// Writes count darkness values for sheet row y from column x0 on, on the art's own scale. The
// range must lie within the sheet the weights were made for. The caller's scratch is reused
// between calls to save allocations, so calls running at once each need their own.
void ArtStretch::row(std::int64_t x0, std::int64_t y, std::int64_t count,
                     std::vector<double>& scratch, double* out) const {
    std::fill_n(out, count, 0.0);
    // The pixels [from, to) that lie on the art: their taps' firsts rise along the row.
    auto from = static_cast<std::size_t>(x0);
    auto to = static_cast<std::size_t>(x0 + count);
    // Pixels without weights keep the zero already written, and trimming them leaves both ends
    // with a valid first, from which the columns to read are found.
    while (from < to && across_.countAt(from) == 0) {
        ++from;
    }
    while (to > from && across_.countAt(to - 1) == 0) {
        --to;
    }
    const auto yy = static_cast<std::size_t>(y);
    if (from == to || down_.countAt(yy) == 0) {
        return;
    }
    // The art's rows blended down to row y over the columns the pixels read, then across.
    const std::int32_t fromColumn = across_.first[from];
    const std::int32_t toColumn = across_.first[to - 1] + across_.countAt(to - 1) - 1;
    scratch.assign(static_cast<std::size_t>(toColumn) - static_cast<std::size_t>(fromColumn) + 1,
                   0.0);
    // The down weights are the same for all columns, so blending the rows first lets neighbouring
    // pixels share the result instead of repeating it for each one.
    for (std::int32_t t = down_.start[yy]; t < down_.start[yy + 1]; ++t) {
        const double weight = down_.weights[static_cast<std::size_t>(t)];
        const std::int64_t artRow = down_.first[yy] + (t - down_.start[yy]);
        const std::uint16_t* in = art_->darkness.data() + artRow * art_->width;
        for (std::int32_t c = fromColumn; c <= toColumn; ++c) {
            scratch[static_cast<std::size_t>(c - fromColumn)] += weight * in[c];
        }
    }
    for (std::size_t x = from; x < to; ++x) {
        double value = 0;
        for (std::int32_t t = across_.start[x]; t < across_.start[x + 1]; ++t) {
            value += across_.weights[static_cast<std::size_t>(t)] *
                     scratch[static_cast<std::size_t>(across_.first[x] + (t - across_.start[x]) -
                                                      fromColumn)];
        }
        out[x - static_cast<std::size_t>(x0)] = value;
    }
}

}  // namespace halvo::screens
