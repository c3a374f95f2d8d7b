#include "halvo/patterns/screened_sheet.h"

#include <cmath>
#include <cstring>

#include "dot_values.h"
#include "halvo/patterns/parallel_bands.h"

namespace halvo {

namespace {

constexpr std::int64_t kRowsPerBand = 32;

bool within(double value, double low, double high) {
    return std::isfinite(value) && value >= low && value <= high;
}

std::int64_t floorMod(std::int64_t value, std::int64_t divisor) {
    const std::int64_t rest = value % divisor;
    return rest < 0 ? rest + divisor : rest;
}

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
        restU_ = floorMod(k * (side.x * (2 * x + 1) + side.y * (2 * y + 1)) + n - 1, twoN_);
        restV_ = floorMod(k * (side.x * (2 * y + 1) - side.y * (2 * x + 1)) + n - 1, twoN_);
    }

    const DotIndex& dot() const { return dot_; }

    void next() {
        step(restU_, stepU_, dot_.i);
        step(restV_, stepV_, dot_.j);
    }

  private:
    std::int64_t twoN_;
    std::int64_t stepU_ = 0;
    std::int64_t stepV_ = 0;
    std::int64_t restU_ = 0;
    std::int64_t restV_ = 0;
    DotIndex dot_;

    // One pixel on along a cell axis: the doubled coordinate's rest within its dot, carried
    // into the dot's index when it leaves it.
    void step(std::int64_t& rest, std::int64_t by, std::int64_t& index) const {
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
    auto& byte = row[x / 8];
    byte = static_cast<std::uint8_t>(black ? (byte | mask) : (byte & ~mask));
}

// Pixels [x, x + count) of sheet row y into row from bit `at`: black where the pixel's rank
// lies below its dot's count (countOf(dot), asked again only where the dot changes).
template <class CountOf>
void drawDots(const ToneScreen& screen, std::int64_t x, std::int64_t y, std::int64_t count,
              std::uint8_t* row, std::int64_t at, const CountOf& countOf) {
    const ToneScreen::RankRun run = screen.rankRun(x, y);
    const std::int64_t period = screen.latticeRepeat();
    std::int64_t column = run.column;
    DotWalk walk(screen, x, y);
    DotIndex counted = walk.dot();
    std::int64_t black = countOf(counted);
    for (std::int64_t n = 0; n < count; ++n) {
        if (!(walk.dot() == counted)) {
            counted = walk.dot();
            black = countOf(counted);
        }
        if (run.ranks[column] < black) {
            setBit(row, at + n, true);
        }
        column = column + 1 == period ? 0 : column + 1;
        walk.next();
    }
}

}  // namespace

std::optional<std::string> gradationProblem(const GradationRequest& request) {
    if (!within(request.fromPercent, 0, 100)) {
        return "the gradation's start value must be from 0 to 100 %";
    }
    if (!within(request.toPercent, 0, 100)) {
        return "the gradation's end value must be from 0 to 100 %";
    }
    if (!request.radial && !std::isfinite(request.directionDegrees)) {
        return "the gradation's direction must be a number";
    }
    return std::nullopt;
}

std::optional<std::string> halftoneProblem(const HalftoneRequest& request) {
    if (!within(request.dotGainPoints, 0, 30)) {
        return "the dot gain must be from 0 to 30 points";
    }
    if (!within(request.keepSolidPercent, 0, 25)) {
        return "the solid share kept must be from 0 to 25 %";
    }
    return std::nullopt;
}

struct ScreenedSheet::State {
    ToneScreen screen;
    std::int32_t width;
    std::int32_t height;
    SheetContent content;
    std::optional<screens::GradationRamp> ramp;
    std::optional<screens::DotTable> dots;     // a halftone's counts
    std::optional<screens::ArtStretch> solid;  // a halftone's kept solids
    double solidBelow = 0;                     // darkness under this stays white
    double solidAbove = 0;                     // and over this black

    bool isFlat() const { return std::holds_alternative<std::monostate>(content); }
    void drawRow(std::uint8_t* row, std::int64_t at, std::int64_t x, std::int64_t y,
                 std::int64_t count) const;
    void keepSolids(std::uint8_t* row, std::int64_t at, std::int64_t x, std::int64_t y,
                    std::int64_t count) const;
};

void ScreenedSheet::State::drawRow(std::uint8_t* row, std::int64_t at, std::int64_t x,
                                   std::int64_t y, std::int64_t count) const {
    if (ramp) {
        drawDots(screen, x, y, count, row, at, [&](const DotIndex& dot) {
            return screens::blackCountFor(screen, ramp->valueAt(screen.dotCentre(dot)));
        });
    } else if (dots) {
        drawDots(screen, x, y, count, row, at,
                 [&](const DotIndex& dot) { return static_cast<std::int64_t>(dots->at(dot)); });
        if (solid) {
            keepSolids(row, at, x, y, count);
        }
    } else {
        const std::int64_t black = screen.blackPixelCount();
        drawDots(screen, x, y, count, row, at, [&](const DotIndex&) { return black; });
    }
}

void ScreenedSheet::State::keepSolids(std::uint8_t* row, std::int64_t at, std::int64_t x,
                                      std::int64_t y, std::int64_t count) const {
    thread_local std::vector<double> scratch;
    thread_local std::vector<double> darkness;
    darkness.resize(static_cast<std::size_t>(count));
    solid->row(x, y, count, scratch, darkness.data());
    for (std::int64_t n = 0; n < count; ++n) {
        const double dark = darkness[static_cast<std::size_t>(n)];
        if (dark > solidAbove) {
            setBit(row, at + n, true);
        } else if (dark < solidBelow) {
            setBit(row, at + n, false);
        }
    }
}

Outcome<ScreenedSheet> ScreenedSheet::make(ToneScreen screen, std::int32_t sheetWidth,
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
    auto state = std::make_unique<State>(
        State{std::move(screen), sheetWidth, sheetHeight, std::move(content), {}, {}, {}, 0, 0});
    if (const auto* gradation = std::get_if<GradationRequest>(&state->content)) {
        state->ramp.emplace(*gradation, sheetWidth, sheetHeight);
    }
    if (const auto* halftone = std::get_if<HalftoneArt>(&state->content)) {
        state->dots.emplace(screens::halftoneCounts(state->screen, sheetWidth, sheetHeight,
                                                    *halftone->art, halftone->how));
        const double keep = halftone->how.keepSolidPercent;
        if (keep > 0) {
            state->solid.emplace(halftone->art, sheetWidth, sheetHeight);
            state->solidBelow = keep / 100 * 65535;
            state->solidAbove = (100 - keep) / 100 * 65535;
        }
    }
    return ScreenedSheet(std::move(state));
}

ScreenedSheet::ScreenedSheet(std::unique_ptr<State> state) : state_(std::move(state)) {}
ScreenedSheet::~ScreenedSheet() = default;
ScreenedSheet::ScreenedSheet(ScreenedSheet&&) noexcept = default;
ScreenedSheet& ScreenedSheet::operator=(ScreenedSheet&&) noexcept = default;

const ToneScreen& ScreenedSheet::screen() const {
    return state_->screen;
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
        return screens::meanOfArt(*halftone->art, halftone->how.dotGainPoints);
    }
    return sheet.screen.request().valuePercent;
}

void ScreenedSheet::drawRegion(BitPicture& picture, std::int64_t left, std::int64_t top) const {
    if (picture.empty()) {
        return;
    }
    const State& sheet = *state_;
    const bool inside = left >= 0 && top >= 0 && left + picture.width() <= sheet.width &&
                        top + picture.height() <= sheet.height;
    if (sheet.isFlat() && inside) {
        drawToneRegion(sheet.screen, picture, left, top);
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
