#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/outcome.h"
#include "halvo/patterns/parameters.h"
#include "halvo/patterns/tone_settings.h"

// Sand tones: a stochastic screen whose black pixels lie as blue noise, from a threshold array
// that tiles the sheet without a seam.
namespace halvo {

// The side of the threshold array in cells, and the grains a cell may take (its side in
// pixels) with the grain a sand screen has until one is asked for.
inline constexpr std::int32_t kSandArraySide = 256;
inline constexpr ParameterRange kSandGrainRange{1, 4, 1, 1};

// Sand as it is offered beside the dot shapes (kSpotShapes): its name on the command line and
// its label in the window (English; the window translates it).
inline constexpr std::string_view kSandShapeName = "sand";
inline constexpr std::string_view kSandShapeLabel = "Sand";

// What a sand screen is asked to be: the seed that picks its array, its grain (within
// kSandGrainRange) and the black share of its flat tone in percent (within kValueSetting).
struct SandRequest {
    std::uint64_t seed = 0;
    std::int32_t grain = kSandGrainRange.start;
    double valuePercent = kValueSetting.start;
    double dpi = kToneDefaultDpi;  // the sheet's, for what is given in mm (art laid on it)
    friend bool operator==(const SandRequest&, const SandRequest&) = default;
};

// A blue-noise threshold array: every rank from 0 to cells() - 1 once over a side x side
// torus. The cell of rank r is black in every flat tone of more than r black cells, so each
// tone's black cells hold those of every lighter tone.
class SandArray {
  public:
    // The array for a seed, side a power of two from 8 to 1024 (another side throws
    // std::invalid_argument). It is made the first time a
    // (side, seed) is asked for and kept for the process; callers on any thread share it. The
    // same side and seed give the same ranks on every machine and for any worker count.
    static std::shared_ptr<const SandArray> forSeed(std::uint64_t seed,
                                                    std::int32_t side = kSandArraySide);

    std::int32_t side() const { return side_; }
    std::int64_t cells() const { return static_cast<std::int64_t>(side_) * side_; }

    // The rank of cell (column, row), both in [0, side).
    std::uint32_t rank(std::int32_t column, std::int32_t row) const {
        return ranks_[static_cast<std::size_t>(row) * static_cast<std::size_t>(side_) +
                      static_cast<std::size_t>(column)];
    }
    // Every rank, row by row.
    std::span<const std::uint32_t> ranks() const { return ranks_; }

  private:
    SandArray(std::int32_t side, std::vector<std::uint32_t> ranks)
        : side_(side), ranks_(std::move(ranks)) {}

    std::int32_t side_;
    std::vector<std::uint32_t> ranks_;
};

// A sand screen on the sheet: the array of a seed with each cell grain x grain pixels, tiled
// from the sheet's origin, tileSide() pixels a side, and the value of its flat tone.
class SandScreen {
  public:
    // Refused, with the reason, for a grain outside kSandGrainRange and a value outside
    // kValueSetting.
    static Outcome<SandScreen> make(const SandRequest& request);
    static Outcome<SandScreen> make(std::uint64_t seed, std::int32_t grain) {
        return make(SandRequest{seed, grain});
    }

    const SandRequest& request() const { return request_; }
    std::int32_t grain() const { return request_.grain; }
    std::int32_t tileSide() const { return array_->side() * request_.grain; }
    const SandArray& array() const { return *array_; }

    // The black cells of a tile in a flat tone of valuePercent (clamped to 0 to 100):
    // round(valuePercent / 100 x cells); without it, of the screen's own value.
    std::int64_t blackCells(double valuePercent) const;
    std::int64_t blackCells() const { return blackCells(request_.valuePercent); }

    // The threshold of sheet pixel (x, y), any coordinates: the rank of its cell, so the pixel
    // is black in a flat tone of more than that many black cells.
    std::uint32_t threshold(std::int64_t x, std::int64_t y) const;

  private:
    SandScreen(std::shared_ptr<const SandArray> array, const SandRequest& request)
        : array_(std::move(array)), request_(request) {}

    std::shared_ptr<const SandArray> array_;
    SandRequest request_;
};

// Draws the flat sand tone of valuePercent over the whole of sheet (a part of a larger sheet),
// replacing what it held: the pixels whose threshold is under blackCells(valuePercent), its
// pixel (0, 0) being pixel (left, top) of the larger sheet, any integers. Bands of rows are drawn
// on every core; the picture is the same for any worker count.
void drawSandTone(BitPicture& sheet, const SandScreen& screen, double valuePercent,
                  std::int64_t left = 0, std::int64_t top = 0);

}  // namespace halvo
