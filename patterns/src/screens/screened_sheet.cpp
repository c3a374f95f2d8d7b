#include "halvo/patterns/screened_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "ascii_case.h"
#include "dot_values.h"
#include "error_diffusion.h"
#include "floor_division.h"
#include "halvo/patterns/parallel_bands.h"
#include "number_text.h"

namespace halvo {

namespace {

using screens::floorDiv;
using screens::floorMod;
using screens::rangeText;

constexpr std::int64_t kRowsPerBand = 32;
// The most pixels of a row drawn in one go: a sheet's long rows are drawn a run at a time, so
// that the scratch rows of ranks, counts and darkness stay small.
constexpr std::int64_t kPixelsPerRun = 16384;
// From cells this many pixels wide a gradation's counts are worked out once a dot, in a table
// (a sixteenth of the sheet's pixels at most); below, again for each run of pixels. So they
// are on a strip of a sheet under kTabledCells cells across, where each run is most of a dot
// and the table's bookkeeping for each row of dots would outweigh its counts.
constexpr double kTabledCellSide = 4;
constexpr double kTabledCells = 16;

// Walks the pixels of a row one at a time, keeping the dot each lies in: along a row the
// doubled cell coordinates change by 2 k a and -2 k b, less than a cell.
class DotWalk {
  public:
    DotWalk(const ToneScreen& screen, std::int64_t x, std::int64_t y)
        : twoN_(2 * screen.pixelCount()), dot_(screen.dotOf(x, y)) {
        const std::int64_t k = screen.cellsPerSide();
        const PixelStep side = screen.superCellSide();
        const std::int64_t n = screen.pixelCount();
        stepU_ = 2 * k * side.x;
        stepV_ = -2 * k * side.y;
        perStepU_ = stepU_ == 0 ? 0 : 1.0 / static_cast<double>(std::abs(stepU_));
        perStepV_ = stepV_ == 0 ? 0 : 1.0 / static_cast<double>(std::abs(stepV_));
        restU_ = floorMod(k * (side.x * (2 * x + 1) + side.y * (2 * y + 1)) + n - 1, twoN_);
        restV_ = floorMod(k * (side.x * (2 * y + 1) - side.y * (2 * x + 1)) + n - 1, twoN_);
    }

    const DotIndex& dot() const { return dot_; }

    // How many pixels from this one on lie in its dot along the row (at least 1).
    std::int64_t pixelsInDot() const {
        return std::min(pixelsBeforeCarry(restU_, stepU_, perStepU_),
                        pixelsBeforeCarry(restV_, stepV_, perStepV_));
    }

    // Moves on by pixels, no more than pixelsInDot().
    void skip(std::int64_t pixels) {
        carry(restU_, stepU_ * pixels, dot_.i);
        carry(restV_, stepV_ * pixels, dot_.j);
    }

  private:
    std::int64_t twoN_;
    std::int64_t stepU_ = 0;
    std::int64_t stepV_ = 0;
    double perStepU_ = 0;  // 1 / |step|
    double perStepV_ = 0;
    std::int64_t restU_ = 0;
    std::int64_t restV_ = 0;
    DotIndex dot_;

    // The steps by `by` from rest (in [0, 2N)) until it leaves [0, 2N): the smallest s with
    // rest + s by outside, estimated in floating point and then made exact.
    std::int64_t pixelsBeforeCarry(std::int64_t rest, std::int64_t by, double perStep) const {
        if (by == 0) {
            return std::numeric_limits<std::int64_t>::max();
        }
        const std::int64_t room = by > 0 ? twoN_ - rest : rest + 1;
        const std::int64_t stride = by > 0 ? by : -by;
        // The smallest s >= 1 with s x stride >= room.
        auto s = std::max<std::int64_t>(
            1, static_cast<std::int64_t>(static_cast<double>(room) * perStep));
        while (s * stride < room) {
            ++s;
        }
        while (s > 1 && (s - 1) * stride >= room) {
            --s;
        }
        return s;
    }

    // The doubled coordinate's rest within its dot moved by `by` (at most one dot), carried
    // into the dot's index when it leaves it.
    void carry(std::int64_t& rest, std::int64_t by, std::int64_t& index) const {
        rest += by;
        if (rest >= twoN_) {
            rest -= twoN_;
            ++index;
        } else if (rest < 0) {
            rest += twoN_;
            --index;
        }
    }
};

void setBit(std::uint8_t* row, std::int64_t x, bool black) {
    const auto mask = static_cast<std::uint8_t>(0x80U >> static_cast<unsigned>(x % 8));
    const std::uint8_t byte = row[x / 8];
    row[x / 8] = static_cast<std::uint8_t>(black ? (byte | mask) : (byte & ~mask));
}

// Bits [at, at + count) of row (all white) black where ranks[n] < counts[n]: the bits before
// the first whole byte one at a time, then eight at a time.
void packBelow(const std::int32_t* ranks, const std::int32_t* counts, std::int64_t count,
               std::uint8_t* row, std::int64_t at) {
    std::int64_t n = 0;
    for (; n < count && ((at + n) & 7) != 0; ++n) {
        if (ranks[n] < counts[n]) {
            setBit(row, at + n, true);
        }
    }
    for (; n + 8 <= count; n += 8) {
        unsigned byte = 0;
        for (unsigned m = 0; m < 8; ++m) {
            byte |= static_cast<unsigned>(ranks[n + m] < counts[n + m]) << (7 - m);
        }
        row[(at + n) / 8] = static_cast<std::uint8_t>(byte);
    }
    for (; n < count; ++n) {
        if (ranks[n] < counts[n]) {
            setBit(row, at + n, true);
        }
    }
}

// Pixels [x, x + count) of sheet row y into row (all white) from bit `at`: black where the
// pixel's rank lies below its dot's count, countOf(dot), asked once a run of pixels in one dot.
// The row's ranks and counts are laid out first, so that the comparison runs straight through.
template <class CountOf>
void drawDots(const ToneScreen& screen, std::int64_t x, std::int64_t y, std::int64_t count,
              std::uint8_t* row, std::int64_t at, const CountOf& countOf) {
    thread_local std::vector<std::int32_t> ranks;
    thread_local std::vector<std::int32_t> counts;
    ranks.resize(static_cast<std::size_t>(count));
    counts.resize(static_cast<std::size_t>(count));
    const ToneScreen::RankRun run = screen.rankRun(x, y);
    const std::int64_t period = screen.latticeRepeat();
    for (std::int64_t n = 0, column = run.column; n < count;) {
        const std::int64_t pixels = std::min(count - n, period - column);
        std::copy_n(run.ranks + column, pixels, ranks.data() + n);
        n += pixels;
        column = 0;
    }
    DotWalk walk(screen, x, y);
    for (std::int64_t n = 0; n < count;) {
        const std::int64_t pixels = std::min(count - n, walk.pixelsInDot());
        std::fill_n(counts.data() + n, pixels, static_cast<std::int32_t>(countOf(walk.dot())));
        n += pixels;
        walk.skip(pixels);
    }
    packBelow(ranks.data(), counts.data(), count, row, at);
}

}  // namespace

std::optional<std::string> gradationProblem(const GradationRequest& request) {
    if (!kFromSetting.contains(request.fromPercent)) {
        return "the gradation's start value must be " + rangeText(kFromSetting) + " %";
    }
    if (!kToSetting.contains(request.toPercent)) {
        return "the gradation's end value must be " + rangeText(kToSetting) + " %";
    }
    if (!request.radial && !std::isfinite(request.directionDegrees)) {
        return "the gradation's direction must be a number";
    }
    return std::nullopt;
}

namespace {

std::optional<std::string> artPlacementProblem(const ArtPlacement& place) {
    const bool named = std::any_of(kArtFits.begin(), kArtFits.end(), [&](const ArtFitEntry& entry) {
        return entry.fit == place.fit;
    });
    if (!named) {
        return "the art's placement must be fit, fill or stretch";
    }
    if (!kArtOffsetSetting.contains(place.offsetXMm) ||
        !kArtOffsetSetting.contains(place.offsetYMm)) {
        return "the art's offset must be " + rangeText(kArtOffsetSetting) + " mm";
    }
    if (!kArtScaleSetting.contains(place.scale)) {
        return "the art's scale must be " + rangeText(kArtScaleSetting);
    }
    return std::nullopt;
}

std::optional<std::string> artLevelsProblem(const ArtLevels& levels) {
    if (!kBlackPointSetting.contains(levels.blackPoint)) {
        return "the levels' black point must be " + rangeText(kBlackPointSetting);
    }
    if (!kWhitePointSetting.contains(levels.whitePoint)) {
        return "the levels' white point must be " + rangeText(kWhitePointSetting);
    }
    if (levels.blackPoint >= levels.whitePoint) {
        return "the levels' black point must lie below the white point";
    }
    if (!kGammaSetting.contains(levels.gamma)) {
        return "the levels' gamma must be " + rangeText(kGammaSetting);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> halftoneProblem(const HalftoneRequest& request) {
    if (!kDotGainSetting.contains(request.dotGainPoints)) {
        return "the dot gain must be " + rangeText(kDotGainSetting) + " points";
    }
    if (!kKeepSolidSetting.contains(request.keepSolidPercent)) {
        return "the solid share kept must be " + rangeText(kKeepSolidSetting) + " %";
    }
    if (auto why = artPlacementProblem(request.place)) {
        return why;
    }
    return artLevelsProblem(request.levels);
}

std::optional<HalftoneMethod> halftoneMethodNamed(std::string_view name) {
    const std::string lower = screens::lowerCase(name);
    const auto* found =
        std::ranges::find(kHalftoneMethods, std::string_view(lower), &HalftoneMethodEntry::name);
    return found == kHalftoneMethods.end() ? std::nullopt : std::optional(found->method);
}

struct ScreenedSheet::State {
    State(SheetScreen sheetScreen, std::int32_t sheetWidth, std::int32_t sheetHeight,
          SheetContent sheetContent)
        : screen(std::move(sheetScreen)),
          width(sheetWidth),
          height(sheetHeight),
          content(std::move(sheetContent)) {}

    SheetScreen screen;
    std::int32_t width;
    std::int32_t height;
    SheetContent content;
    std::optional<screens::GradationRamp> ramp;
    std::optional<screens::DotTable> rampCounts;  // the ramp's counts, where dots are few
    std::optional<screens::DotTable> dots;        // a dot halftone's counts
    // A halftone's art on the sheet: a sand halftone's values and the kept solids.
    std::optional<screens::ArtStretch> stretched;
    std::optional<BitPicture> diffused;  // a halftone by error diffusion, the whole sheet
    double gainPoints = 0;               // a halftone's dot gain
    bool keepsSolids = false;
    double solidBelow = 0;                        // darkness under this stays white
    double solidAbove = 0;                        // and over this black
    std::shared_ptr<const ArtDarkness> levelled;  // a halftone's art after the levels
    screens::ArtFrame frame;                      // and where it lies

    bool isFlat() const { return std::holds_alternative<std::monostate>(content); }
    void drawRow(std::uint8_t* row, std::int64_t at, std::int64_t x, std::int64_t y,
                 std::int64_t count) const;
    void drawRun(std::uint8_t* row, std::int64_t at, std::int64_t x, std::int64_t y,
                 std::int64_t count) const;
    void drawDotRun(const ToneScreen& dotScreen, std::uint8_t* row, std::int64_t at, std::int64_t x,
                    std::int64_t y, std::int64_t count) const;
    void drawSandRun(const SandScreen& sand, std::uint8_t* row, std::int64_t at, std::int64_t x,
                     std::int64_t y, std::int64_t count) const;
    void sandCounts(const SandScreen& sand, std::int64_t x, std::int64_t y, std::int64_t count,
                    std::int32_t* counts) const;
    void copyDiffused(std::uint8_t* row, std::int64_t at, std::int64_t x, std::int64_t y,
                      std::int64_t count) const;
    void keepSolids(std::uint8_t* row, std::int64_t at, std::int64_t x, std::int64_t y,
                    std::int64_t count) const;
};

// Pixels [x, x + count) of sheet row y into row (all white) from bit `at`, at most
// kPixelsPerRun at a time: each pixel's colour depends on its place alone.
void ScreenedSheet::State::drawRow(std::uint8_t* row, std::int64_t at, std::int64_t x,
                                   std::int64_t y, std::int64_t count) const {
    for (std::int64_t n = 0; n < count; n += kPixelsPerRun) {
        drawRun(row, at + n, x + n, y, std::min(kPixelsPerRun, count - n));
    }
}

void ScreenedSheet::State::drawRun(std::uint8_t* row, std::int64_t at, std::int64_t x,
                                   std::int64_t y, std::int64_t count) const {
    if (diffused) {
        copyDiffused(row, at, x, y, count);
    } else if (const auto* sand = std::get_if<SandScreen>(&screen)) {
        drawSandRun(*sand, row, at, x, y, count);
    } else {
        drawDotRun(std::get<ToneScreen>(screen), row, at, x, y, count);
    }
    if (keepsSolids) {
        keepSolids(row, at, x, y, count);
    }
}

void ScreenedSheet::State::drawDotRun(const ToneScreen& dotScreen, std::uint8_t* row,
                                      std::int64_t at, std::int64_t x, std::int64_t y,
                                      std::int64_t count) const {
    if (rampCounts) {
        drawDots(dotScreen, x, y, count, row, at, [&](const DotIndex& dot) {
            return static_cast<std::int64_t>(rampCounts->at(dot));
        });
    } else if (ramp) {
        drawDots(dotScreen, x, y, count, row, at, [&](const DotIndex& dot) {
            return screens::blackCountFor(dotScreen, ramp->valueAt(dotScreen.dotCentre(dot)));
        });
    } else if (dots) {
        drawDots(dotScreen, x, y, count, row, at,
                 [&](const DotIndex& dot) { return static_cast<std::int64_t>(dots->at(dot)); });
    } else {
        const std::int64_t black = dotScreen.blackPixelCount();
        drawDots(dotScreen, x, y, count, row, at, [&](const DotIndex&) { return black; });
    }
}

// Pixels [x, x + count) of sheet row y (within the sheet): black where the array's rank of the
// pixel's grain cell lies below its cell's count. The row's ranks and counts are laid out
// first, as drawDots lays them out.
void ScreenedSheet::State::drawSandRun(const SandScreen& sand, std::uint8_t* row, std::int64_t at,
                                       std::int64_t x, std::int64_t y, std::int64_t count) const {
    thread_local std::vector<std::int32_t> ranks;
    thread_local std::vector<std::int32_t> counts;
    ranks.resize(static_cast<std::size_t>(count));
    counts.resize(static_cast<std::size_t>(count));
    const SandArray& array = sand.array();
    const std::int64_t tile = sand.tileSide();
    const std::int32_t grain = sand.grain();
    const auto cellRow = static_cast<std::int32_t>(floorMod(y, tile) / grain);
    for (std::int64_t n = 0; n < count; ++n) {
        const auto column = static_cast<std::int32_t>(floorMod(x + n, tile) / grain);
        ranks[static_cast<std::size_t>(n)] = static_cast<std::int32_t>(array.rank(column, cellRow));
    }
    sandCounts(sand, x, y, count, counts.data());
    packBelow(ranks.data(), counts.data(), count, row, at);
}

// The black cells each pixel's grain cell asks for: the screen's own count on a flat tone; the
// ramp's value at the cell's centre; the art's darkness, after the dot gain, at the cell's
// centre pixel (within the sheet).
void ScreenedSheet::State::sandCounts(const SandScreen& sand, std::int64_t x, std::int64_t y,
                                      std::int64_t count, std::int32_t* counts) const {
    const std::int64_t grain = sand.grain();
    const double half = static_cast<double>(grain) / 2;
    const std::int64_t cellY = floorDiv(y, grain);
    const std::int64_t firstCell = floorDiv(x, grain);
    const std::int64_t lastCell = floorDiv(x + count - 1, grain);
    thread_local std::vector<double> scratch;
    thread_local std::vector<double> darkness;
    // The pixel at a cell's centre, within a side of the sheet.
    const auto centreOf = [&](std::int64_t cell, std::int64_t side) {
        return std::clamp<std::int64_t>(cell * grain + grain / 2, 0, side - 1);
    };
    std::int64_t firstCentre = 0;
    if (stretched) {
        firstCentre = centreOf(firstCell, width);
        const std::int64_t lastCentre = centreOf(lastCell, width);
        darkness.resize(static_cast<std::size_t>(lastCentre - firstCentre + 1));
        stretched->row(firstCentre, centreOf(cellY, height), lastCentre - firstCentre + 1, scratch,
                       darkness.data());
    }
    for (std::int64_t cell = firstCell; cell <= lastCell; ++cell) {
        std::int64_t black = sand.blackCells();
        if (ramp) {
            black = sand.blackCells(
                ramp->valueAt(SheetPoint{static_cast<double>(cell * grain) + half,
                                         static_cast<double>(cellY * grain) + half}));
        } else if (stretched) {
            const std::int64_t centre = centreOf(cell, width);
            const double dark = darkness[static_cast<std::size_t>(centre - firstCentre)];
            black = sand.blackCells(100 * screens::lessDotGain(dark / 65535, gainPoints));
        }
        const std::int64_t from = std::max(cell * grain, x);
        const std::int64_t to = std::min((cell + 1) * grain, x + count);
        std::fill(counts + (from - x), counts + (to - x), static_cast<std::int32_t>(black));
    }
}

void ScreenedSheet::State::copyDiffused(std::uint8_t* row, std::int64_t at, std::int64_t x,
                                        std::int64_t y, std::int64_t count) const {
    const BitPicture& bits = *diffused;
    for (std::int64_t n = 0; n < count; ++n) {
        if (bits.black(static_cast<std::int32_t>(x + n), static_cast<std::int32_t>(y))) {
            setBit(row, at + n, true);
        }
    }
}

void ScreenedSheet::State::keepSolids(std::uint8_t* row, std::int64_t at, std::int64_t x,
                                      std::int64_t y, std::int64_t count) const {
    thread_local std::vector<double> scratch;
    thread_local std::vector<double> darkness;
    darkness.resize(static_cast<std::size_t>(count));
    stretched->row(x, y, count, scratch, darkness.data());
    for (std::int64_t n = 0; n < count; ++n) {
        const double dark = darkness[static_cast<std::size_t>(n)];
        if (dark > solidAbove) {
            setBit(row, at + n, true);
        } else if (dark < solidBelow) {
            setBit(row, at + n, false);
        }
    }
}

// A halftone's counts (dots), its art on the sheet (sand, kept solids, diffusion) and its
// diffused bits.
void ScreenedSheet::prepareHalftone(State& state, const HalftoneArt& halftone) {
    const double keep = halftone.how.keepSolidPercent;
    const bool diffused = halftone.how.method == HalftoneMethod::Diffusion;
    const ToneScreen* dotScreen = std::get_if<ToneScreen>(&state.screen);
    state.gainPoints = halftone.how.dotGainPoints;
    state.levelled = screens::levelledArt(halftone.art, halftone.how.levels);
    const double dpi =
        std::visit([](const auto& screen) { return screen.request().dpi; }, state.screen);
    state.frame = screens::artFrameOn(halftone.how.place, halftone.art->width, halftone.art->height,
                                      state.width, state.height, dpi);
    if (dotScreen != nullptr && !diffused) {
        state.dots.emplace(screens::halftoneCounts(*dotScreen, state.width, state.height,
                                                   *state.levelled, state.frame, halftone.how));
    }
    if (keep > 0 || dotScreen == nullptr || diffused) {
        state.stretched.emplace(state.levelled, state.frame, state.width, state.height);
    }
    if (diffused) {
        state.diffused =
            screens::diffusedArt(*state.stretched, state.width, state.height, state.gainPoints);
    }
    if (keep > 0) {
        state.keepsSolids = true;
        state.solidBelow = keep / 100 * 65535;
        state.solidAbove = (100 - keep) / 100 * 65535;
    }
}

Outcome<ScreenedSheet> ScreenedSheet::make(SheetScreen screen, std::int32_t sheetWidth,
                                           std::int32_t sheetHeight, SheetContent content) {
    if (sheetWidth < 1 || sheetHeight < 1 ||
        std::int64_t{sheetWidth} * sheetHeight > kMaxSheetPixels) {
        return Outcome<ScreenedSheet>::failure(
            "a sheet of " + std::to_string(sheetWidth) + " x " + std::to_string(sheetHeight) +
            " px is empty or over the limit of " + std::to_string(kMaxSheetPixels) + " pixels");
    }
    if (const auto* gradation = std::get_if<GradationRequest>(&content)) {
        if (const auto why = gradationProblem(*gradation)) {
            return Outcome<ScreenedSheet>::failure(*why);
        }
    }
    const auto* art = std::get_if<HalftoneArt>(&content);
    if (art != nullptr) {
        if (const auto why = halftoneProblem(art->how)) {
            return Outcome<ScreenedSheet>::failure(*why);
        }
        if (!art->art || art->art->width < 1 || art->art->height < 1 ||
            art->art->darkness.size() != static_cast<std::size_t>(art->art->width) *
                                             static_cast<std::size_t>(art->art->height)) {
            return Outcome<ScreenedSheet>::failure("the art holds no picture");
        }
    }
    auto state =
        std::make_unique<State>(std::move(screen), sheetWidth, sheetHeight, std::move(content));
    const ToneScreen* dotScreen = std::get_if<ToneScreen>(&state->screen);
    if (const auto* gradation = std::get_if<GradationRequest>(&state->content)) {
        state->ramp.emplace(*gradation, sheetWidth, sheetHeight);
        const double cell = dotScreen != nullptr ? dotScreen->cellSide() : 0;
        if (cell >= kTabledCellSide && std::min(sheetWidth, sheetHeight) >= kTabledCells * cell) {
            const ToneScreen& snapped = *dotScreen;
            const screens::GradationRamp& ramp = *state->ramp;
            state->rampCounts.emplace(snapped, sheetWidth, sheetHeight, [&](DotIndex dot) {
                return static_cast<std::uint32_t>(
                    screens::blackCountFor(snapped, ramp.valueAt(snapped.dotCentre(dot))));
            });
        }
    }
    if (const auto* halftone = std::get_if<HalftoneArt>(&state->content)) {
        prepareHalftone(*state, *halftone);
    }
    return ScreenedSheet(std::move(state));
}

ScreenedSheet::ScreenedSheet(std::unique_ptr<State> state) : state_(std::move(state)) {}
ScreenedSheet::~ScreenedSheet() = default;
ScreenedSheet::ScreenedSheet(ScreenedSheet&&) noexcept = default;
ScreenedSheet& ScreenedSheet::operator=(ScreenedSheet&&) noexcept = default;

const SheetScreen& ScreenedSheet::screen() const {
    return state_->screen;
}

const ToneScreen* ScreenedSheet::dotScreen() const {
    return std::get_if<ToneScreen>(&state_->screen);
}

std::int32_t ScreenedSheet::width() const {
    return state_->width;
}

std::int32_t ScreenedSheet::height() const {
    return state_->height;
}

bool ScreenedSheet::isFlat() const {
    return state_->isFlat();
}

double ScreenedSheet::askedPercent() const {
    const State& sheet = *state_;
    if (sheet.ramp) {
        return screens::meanOfRamp(*sheet.ramp, sheet.width, sheet.height);
    }
    if (const auto* halftone = std::get_if<HalftoneArt>(&sheet.content)) {
        return screens::meanOfArt(*sheet.levelled, sheet.frame, sheet.width, sheet.height,
                                  halftone->how.dotGainPoints);
    }
    return std::visit([](const auto& screen) { return screen.request().valuePercent; },
                      sheet.screen);
}

void ScreenedSheet::drawRegion(BitPicture& picture, std::int64_t left, std::int64_t top) const {
    if (picture.empty()) {
        return;
    }
    const State& sheet = *state_;
    const bool inside = left >= 0 && top >= 0 && left + picture.width() <= sheet.width &&
                        top + picture.height() <= sheet.height;
    if (sheet.isFlat() && inside) {
        if (const auto* sand = std::get_if<SandScreen>(&sheet.screen)) {
            drawSandTone(picture, *sand, sand->request().valuePercent, left, top);
        } else {
            drawToneRegion(std::get<ToneScreen>(sheet.screen), picture, left, top);
        }
        return;
    }
    const std::int64_t from = std::max<std::int64_t>(left, 0);
    const std::int64_t to = std::min<std::int64_t>(left + picture.width(), sheet.width);
    forEachBand(picture.height(), kRowsPerBand, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t y = begin; y < end; ++y) {
            auto row = picture.row(static_cast<std::int32_t>(y));
            std::memset(row.data(), 0, row.size());
            const std::int64_t sheetY = top + y;
            if (sheetY < 0 || sheetY >= sheet.height || from >= to) {
                continue;
            }
            sheet.drawRow(row.data(), from - left, from, sheetY, to - from);
        }
    });
}

Outcome<BitPicture> ScreenedSheet::render() const {
    auto picture = BitPicture::blank(state_->width, state_->height);
    if (picture) {
        drawRegion(picture.value(), 0, 0);
    }
    return picture;
}

}  // namespace halvo
