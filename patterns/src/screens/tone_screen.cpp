/*
 * Turns a halftone request (ruling, angle, tone value) into a screen that repeats exactly on the
 * pixel grid, and finds a pixel's rank and dot in it. ToneScreen::make checks the request, picks a
 * square super-cell of k by k cells with whole-pixel side (a, b), and reduces its lattice to a
 * block of rows_ by repeat_ pixels, moved sideways by shift_ at each step down. The ranks of that
 * block are ordered on first use and shared through a small locked cache.
 */
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <string>

#include <deque>
#include <mutex>
#include <utility>

#include <tbb/task_arena.h>

#include "ascii_case.h"
#include "balanced_ranks.h"
#include "floor_division.h"
#include "halvo/patterns/screen.h"
#include "number_text.h"

namespace halvo {

namespace {

using screens::floorDiv;
using screens::floorMod;

using screens::rangeText;
using screens::shortest;

// The length follows kToneSnaps, so a snap added there without a row here leaves an entry with an
// empty name. Names must be lower case, as valueNamed lowers only its argument.
constexpr std::array<std::pair<ToneSnap, std::string_view>, kToneSnaps.size()> kSnapNames{{
    {ToneSnap::Exact, "exact"},
    {ToneSnap::Identical, "identical"},
}};

// The value of the table's entry whose name is `name` in any case; `named` gives an entry's
// value and name.
template <class Value, class Table, class Named>
std::optional<Value> valueNamed(const Table& table, std::string_view name, Named named) {
    const std::string lower = screens::lowerCase(name);
    for (const auto& entry : table) {
        if (lower == named(entry).second) {
            return named(entry).first;
        }
    }
    return std::nullopt;
}

// Closer than this many pixels, two achieved cells count as equally near the asked one.
constexpr double kSnapTolerance = 1e-9;

// g = gcd(p, q) > 0 with s p + t q = g (p and q not both 0).
struct Bezout {
    std::int64_t g;
    std::int64_t s;
    std::int64_t t;
};

// Extended Euclid: each pass keeps oldR = oldS p + oldT q, so oldR is the gcd, up to its sign,
// once r is 0. bezout(1, 3) gives g = 1, s = 1, t = 0.
Bezout bezout(std::int64_t p, std::int64_t q) {
    std::int64_t oldR = p;
    std::int64_t r = q;
    std::int64_t oldS = 1;
    std::int64_t s = 0;
    std::int64_t oldT = 0;
    std::int64_t t = 1;
    while (r != 0) {
        const std::int64_t quotient = oldR / r;
        oldR = std::exchange(r, oldR - quotient * r);
        oldS = std::exchange(s, oldS - quotient * s);
        oldT = std::exchange(t, oldT - quotient * t);
    }
    // Negative inputs, such as b for a rising angle, can end the loop on a negative gcd; turning
    // all three signs keeps the identity.
    return oldR < 0 ? Bezout{-oldR, -oldS, -oldT} : Bezout{oldR, oldS, oldT};
}

// Returns the text make() fails with, or nullopt. The wave settings are checked for every shape,
// so they must be in range even without a wave.
std::optional<std::string> badRequest(const ToneRequest& request) {
    if (!kLpiSetting.contains(request.lpi)) {
        return "the ruling must be " + rangeText(kLpiSetting) + " lpi";
    }
    if (!std::isfinite(request.dpi) || request.dpi <= 0) {
        return "the resolution must be above 0 dpi";
    }
    if (!std::isfinite(request.angleDegrees)) {
        return "the angle must be a number";
    }
    if (!kValueSetting.contains(request.valuePercent)) {
        return "the tone value must be " + rangeText(kValueSetting) + " %";
    }
    if (!kWaveLengthSetting.contains(request.waveLengthMm)) {
        return "the wave length must be " + rangeText(kWaveLengthSetting) + " mm";
    }
    if (!kWaveHeightSetting.contains(request.waveHeightMm)) {
        return "the wave height must be " + rangeText(kWaveHeightSetting) + " mm";
    }
    if (request.dpi / request.lpi < kMinCellPixels) {
        return "a screen of " + shortest(request.lpi) + " lpi at " + shortest(request.dpi) +
               " dpi has cells under " + shortest(kMinCellPixels) +
               " pixels wide (the highest ruling at " + shortest(request.dpi) + " dpi is " +
               shortest(request.dpi / kMinCellPixels) + " lpi)";
    }
    return std::nullopt;
}

constexpr double kMmPerInch = 25.4;

// The number of times n the super-cell of k cells is repeated along each side and the sines m
// it then holds, so that its n k / m cells lie nearest `cells`, the wave length asked (ties to
// the smaller n); n k at most kMaxWaveCellsPerSide and the pixels n^2 N at most
// kMaxSuperCellPixels.
struct WaveFit {
    std::int64_t repeats = 1;
    std::int64_t cycles = 1;
};

// n = 1 is tried even past the limits, so there is at least one candidate. For 2.5 cells and k =
// 1, n = 2 misses by 0.5, n = 3 and 4 do no better, and n = 5 holds two sines of exactly 2.5.
WaveFit fitWave(double cells, std::int64_t k, std::int64_t pixels) {
    WaveFit best;
    double bestMiss = std::numeric_limits<double>::infinity();
    for (std::int64_t n = 1;
         n == 1 || (n * k <= kMaxWaveCellsPerSide && n * n * pixels <= kMaxSuperCellPixels); ++n) {
        const auto side = static_cast<double>(n * k);
        const std::int64_t m = std::max<std::int64_t>(1, std::llround(side / cells));
        const double miss = std::abs(side / static_cast<double>(m) - cells);
        if (miss < bestMiss - kSnapTolerance) {
            best = {n, m};
            bestMiss = miss;
        }
    }
    return best;
}

}  // namespace

std::optional<SpotShape> spotShapeNamed(std::string_view name) {
    return valueNamed<SpotShape>(kSpotShapes, name, [](const SpotShapeEntry& entry) {
        return std::pair{entry.shape, entry.name};
    });
}

std::string_view spotShapeName(SpotShape shape) {
    const auto* found =
        std::find_if(kSpotShapes.begin(), kSpotShapes.end(),
                     [&](const SpotShapeEntry& entry) { return entry.shape == shape; });
    return found == kSpotShapes.end() ? std::string_view() : found->name;
}

std::optional<ToneSnap> toneSnapNamed(std::string_view name) {
    return valueNamed<ToneSnap>(kSnapNames, name, [](const auto& entry) { return entry; });
}

std::string_view toneSnapName(ToneSnap snap) {
    const auto* found = std::find_if(kSnapNames.begin(), kSnapNames.end(),
                                     [&](const auto& entry) { return entry.first == snap; });
    return found == kSnapNames.end() ? std::string_view() : found->second;
}

Outcome<ToneScreen> ToneScreen::make(const ToneRequest& request) {
    if (const auto why = badRequest(request)) {
        return Outcome<ToneScreen>::failure(*why);
    }
    // The asked cell vector on the picture, whose y grows downward.
    const double cell = request.dpi / request.lpi;
    const double radians = std::remainder(request.angleDegrees, 360.0) * std::numbers::pi / 180;
    const double cellX = cell * std::cos(radians);
    const double cellY = -cell * std::sin(radians);

    ToneScreen screen;
    screen.request_ = request;
    double bestMiss = 0;
    bool found = false;
    // With one cell, each cell has the same whole-pixel vector; more cells spread the rounding. A
    // cell of 10.5 pixels at 0 degrees becomes 11 with k = 1, but k = 2 gives a = 21, b = 0,
    // exactly 10.5 per cell.
    const std::int32_t mostCells = request.snap == ToneSnap::Identical ? 1 : kMaxCellsPerSide;
    for (std::int32_t k = 1; k <= mostCells; ++k) {
        const auto a = static_cast<std::int64_t>(std::llround(k * cellX));
        const auto b = static_cast<std::int64_t>(std::llround(k * cellY));
        // The rounded sides never shrink as k grows, so no later k would fit. Stopping at k = 1
        // leaves found false, which fails the request below.
        if (a * a + b * b > kMaxSuperCellPixels) {
            break;
        }
        const double miss =
            std::hypot(static_cast<double>(a) / k - cellX, static_cast<double>(b) / k - cellY);
        if (!found || miss < bestMiss - kSnapTolerance) {
            found = true;
            bestMiss = miss;
            screen.cellsPerSide_ = k;
            screen.a_ = a;
            screen.b_ = b;
        }
    }
    if (!found) {
        return Outcome<ToneScreen>::failure("a screen of " + shortest(request.lpi) + " lpi at " +
                                            shortest(request.dpi) + " dpi has cells of over " +
                                            std::to_string(kMaxSuperCellPixels) + " pixels");
    }
    if (request.shape == SpotShape::Wave) {
        const double cellMm =
            std::hypot(static_cast<double>(screen.a_), static_cast<double>(screen.b_)) /
            screen.cellsPerSide_ / request.dpi * kMmPerInch;
        const WaveFit fit = fitWave(request.waveLengthMm / cellMm, screen.cellsPerSide_,
                                    screen.a_ * screen.a_ + screen.b_ * screen.b_);
        // Scaling k, a and b by the same number keeps the ruling and angle achieved and only
        // enlarges the super-cell, so that whole sines fit along its side.
        screen.cellsPerSide_ *= static_cast<std::int32_t>(fit.repeats);
        screen.a_ *= fit.repeats;
        screen.b_ *= fit.repeats;
        screen.waveCycles_ = fit.cycles;
    }
    // Counted only now, as the wave may have enlarged a and b. 50 % of 441 pixels is 220.5,
    // rounded to 221.
    screen.pixelCount_ = screen.a_ * screen.a_ + screen.b_ * screen.b_;
    screen.blackCount_ =
        std::llround(request.valuePercent / 100 * static_cast<double>(screen.pixelCount_));
    // Lattice basis (repeat, 0) and (shift, rows): rows is the smallest step down that the
    // lattice holds, gcd(a, b); repeat = N / rows.
    const Bezout steps = bezout(screen.b_, screen.a_);
    screen.rows_ = steps.g;
    screen.repeat_ = screen.pixelCount_ / steps.g;
    screen.shift_ = floorMod(steps.s * screen.a_ - steps.t * screen.b_, screen.repeat_);
    screen.ranks_ = std::make_shared<Ranks>();
    return screen;
}

// A once_flag can be neither copied nor moved, so it lives behind a shared pointer and the screen
// can still be returned from make().
struct ToneScreen::Ranks {
    std::once_flag ordered;
    std::shared_ptr<const std::vector<std::int32_t>> ranks;
};

namespace {

// The ranks of the last few super-cells ordered, so that a screen asked for again (another
// value, another sheet) is not ordered again.
constexpr std::size_t kRanksKept = 8;

// A hit does not move its entry, so the entry dropped is the one added longest ago. A screen that
// still holds dropped ranks keeps them alive through its shared_ptr.
std::shared_ptr<const std::vector<std::int32_t>> ranksOf(const screens::SuperCell& cell) {
    static std::mutex guard;
    static std::deque<
        std::pair<screens::SuperCell, std::shared_ptr<const std::vector<std::int32_t>>>>
        kept;
    {
        const std::lock_guard lock(guard);
        for (const auto& [keptCell, ranks] : kept) {
            if (keptCell == cell) {
                return ranks;
            }
        }
    }
    // Ordered outside the lock, so that threads looking up other cells need not wait.
    auto ranks = std::make_shared<const std::vector<std::int32_t>>(screens::balancedRanks(cell));
    const std::lock_guard lock(guard);
    kept.emplace_front(cell, ranks);
    if (kept.size() > kRanksKept) {
        kept.pop_back();
    }
    return ranks;
}

}  // namespace

// The first caller orders the ranks while others wait. If the ordering throws, call_once leaves
// the flag unset and the next call tries again.
const std::int32_t* ToneScreen::ranks() const {
    // The eye merges what lies within about 0.3 mm at reading distance.
    constexpr double kBlurMillimetres = 0.3;
    // Isolated: while its own workers order the ranks, the thread that orders them must not
    // take up other work that may be waiting here for the same ranks.
    std::call_once(ranks_->ordered, [this] {
        tbb::this_task_arena::isolate([this] {
            // The tone value is not in this key, so screens differing only in value share ranks.
            // The blur is in pixels (30 at 2540 dpi); half the wave height is in cells, so 1 mm
            // over 0.25 mm cells gives 2.
            ranks_->ranks = ranksOf({a_, b_, cellsPerSide_, repeat_, rows_, shift_, request_.shape,
                                     kBlurMillimetres / kMmPerInch * request_.dpi, waveCycles_,
                                     waveCycles_ > 0 ? request_.waveHeightMm / 2 /
                                                           (cellSide() / request_.dpi * kMmPerInch)
                                                     : 0});
        });
    });
    return ranks_->ranks->data();
}

double ToneScreen::achievedLpi() const {
    return request_.dpi * cellsPerSide_ / std::sqrt(static_cast<double>(pixelCount_));
}

// b is negated because y grows downward. Of the equal angles the one nearest the request is given:
// asked for 405, a lattice at 45 reports 405.
double ToneScreen::achievedAngleDegrees() const {
    const double degrees =
        std::atan2(static_cast<double>(-b_), static_cast<double>(a_)) * 180 / std::numbers::pi;
    return request_.angleDegrees + std::remainder(degrees - request_.angleDegrees, 360.0);
}

double ToneScreen::achievedWaveLengthMm() const {
    return waveCycles_ > 0 ? cellSide() * cellsPerSide_ / static_cast<double>(waveCycles_) /
                                 request_.dpi * kMmPerInch
                           : 0;
}

bool ToneScreen::hasFewLevels() const {
    return request_.dpi / request_.lpi < kFewLevelsCellPixels;
}

// Counts the blocks down to y, rounding down so that row is never negative, and takes their
// sideways shift back off x. With rows_ = 1, repeat_ = 10, shift_ = 3, pixel (0, 1) lies in column
// 7.
ToneScreen::RankRun ToneScreen::rankRun(std::int64_t x, std::int64_t y) const {
    const std::int64_t steps = floorDiv(y, rows_);
    const std::int64_t row = y - steps * rows_;
    const std::int64_t column = floorMod(x - floorMod(steps * shift_, repeat_), repeat_);
    return {ranks() + row * repeat_, column};
}

DotIndex ToneScreen::dotOf(std::int64_t x, std::int64_t y) const {
    // As centredOffset: a doubled cell coordinate whose offset from its dot lies in (-N, N].
    const std::int64_t k = cellsPerSide_;
    // Projects the pixel's doubled centre on the cell axes, where neighbouring dots lie 2N apart.
    // With k = 1, a = 4, b = 0 and N = 16, x = 1 gives u = 12 and dot 0, x = 2 gives u = 20 and
    // dot 1. A tie goes to the lower index.
    const std::int64_t u = k * (a_ * (2 * x + 1) + b_ * (2 * y + 1));
    const std::int64_t v = k * (a_ * (2 * y + 1) - b_ * (2 * x + 1));
    return {floorDiv(u + pixelCount_ - 1, 2 * pixelCount_),
            floorDiv(v + pixelCount_ - 1, 2 * pixelCount_)};
}

// Undoes dotOf's projection: i counts steps of (a, b) / k and j steps of (-b, a) / k from dot (0,
// 0) at the origin, in pixels.
SheetPoint ToneScreen::dotCentre(DotIndex dot) const {
    const auto k = static_cast<double>(cellsPerSide_);
    const auto i = static_cast<double>(dot.i);
    const auto j = static_cast<double>(dot.j);
    const auto a = static_cast<double>(a_);
    const auto b = static_cast<double>(b_);
    return {(a * i - b * j) / k, (b * i + a * j) / k};
}

double ToneScreen::cellSide() const {
    return std::sqrt(static_cast<double>(pixelCount_)) / cellsPerSide_;
}

// The same lookup as rankRun, for one pixel; change both together.
std::int64_t ToneScreen::rank(std::int64_t x, std::int64_t y) const {
    const std::int64_t steps = floorDiv(y, rows_);
    const std::int64_t row = y - steps * rows_;
    const std::int64_t column = floorMod(x - floorMod(steps * shift_, repeat_), repeat_);
    return ranks()[row * repeat_ + column];
}

}  // namespace halvo
