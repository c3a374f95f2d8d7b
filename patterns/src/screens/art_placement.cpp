/*
 * Translates between art fits and their names, works out the art's rectangle on a sheet, and
 * remaps its darkness through the levels. The geometry stays in doubles, so the rectangle may
 * start or end between pixels. The darkness work builds on one per-level formula, tabulated once
 * and then looked up for each sample. The functions keep no state between calls.
 */
#include "art_placement.h"

#include <algorithm>
#include <cmath>

#include "ascii_case.h"
#include "halvo/patterns/parallel_bands.h"

namespace halvo {

std::optional<ArtFit> artFitNamed(std::string_view name) {
    const std::string lower = screens::lowerCase(name);
    const auto* found = std::find_if(kArtFits.begin(), kArtFits.end(),
                                     [&](const ArtFitEntry& entry) { return entry.name == lower; });
    return found == kArtFits.end() ? std::nullopt : std::optional<ArtFit>(found->fit);
}

std::string_view artFitName(ArtFit fit) {
    const auto* found = std::find_if(kArtFits.begin(), kArtFits.end(),
                                     [&](const ArtFitEntry& entry) { return entry.fit == fit; });
    // A fit absent from the table gives an empty view, not an error.
    return found == kArtFits.end() ? std::string_view() : found->name;
}

}  // namespace halvo

namespace halvo::screens {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kFullDarkness = 65535;
constexpr double kFullGrey = 255;

}  // namespace

ArtFrame artFrameOn(const ArtPlacement& place, std::int32_t artWidth, std::int32_t artHeight,
                    std::int32_t sheetWidth, std::int32_t sheetHeight, double dpi) {
    const auto sheetW = static_cast<double>(sheetWidth);
    const auto sheetH = static_cast<double>(sheetHeight);
    double width = sheetW;
    double height = sheetH;
    if (place.fit != ArtFit::Stretch) {
        const double across = sheetW / artWidth;
        const double down = sheetH / artHeight;
        // Art of 200 x 100 on a 1000 x 1000 sheet has across 5 and down 10: Fit takes 5 for 1000 x
        // 500, the larger takes 10 for 2000 x 1000, which starts at left -500.
        const double side =
            place.fit == ArtFit::Fit ? std::min(across, down) : std::max(across, down);
        // The side that meets the sheet's keeps the sheet's own length exactly.
        width = side == across ? sheetW : artWidth * side;
        height = side == down ? sheetH : artHeight * side;
    }
    width *= place.scale;
    height *= place.scale;
    // The offsets are added after the scaling, so place.scale never stretches them; at 254 dpi 1
    // mm moves the art 10 pixels.
    const double perMm = dpi / kMmPerInch;
    return {(sheetW - width) / 2 + place.offsetXMm * perMm,
            (sheetH - height) / 2 + place.offsetYMm * perMm, width, height};
}

std::uint16_t levelledDarkness(std::uint16_t darkness, const ArtLevels& levels) {
    const double grey = kFullGrey * (1 - darkness / kFullDarkness);
    // The two points must differ, or this divides by zero. With points 55 and 255 and gamma 1,
    // darkness 38550 is grey 105, share 0.25, and comes out as 49151.
    const double share =
        std::clamp((grey - levels.blackPoint) / (levels.whitePoint - levels.blackPoint), 0.0, 1.0);
    // As share lies in 0 to 1, a gamma above 1 lightens the midtones and leaves both ends fixed.
    const double lightness = std::pow(share, 1 / levels.gamma);
    return static_cast<std::uint16_t>(std::lround(kFullDarkness * (1 - lightness)));
}

std::shared_ptr<const ArtDarkness> levelledArt(std::shared_ptr<const ArtDarkness> art,
                                               const ArtLevels& levels) {
    if (levels == ArtLevels{}) {
        return art;
    }
    // One entry for each 16-bit value, so no sample can index past the end and pow runs 65536
    // times whatever the art's size.
    std::vector<std::uint16_t> table(static_cast<std::size_t>(kFullDarkness) + 1);
    for (std::size_t level = 0; level < table.size(); ++level) {
        table[level] = levelledDarkness(static_cast<std::uint16_t>(level), levels);
    }
    ArtDarkness copy{art->width, art->height, std::vector<std::uint16_t>(art->darkness.size())};
    const auto count = static_cast<std::int64_t>(art->darkness.size());
    constexpr std::int64_t kSamplesPerBand = 1 << 16;
    // Each sample depends only on its own darkness, so the bands may run in any order.
    forEachBand(count, kSamplesPerBand, [&](std::int64_t begin, std::int64_t end) {
        for (auto n = static_cast<std::size_t>(begin); n < static_cast<std::size_t>(end); ++n) {
            copy.darkness[n] = table[art->darkness[n]];
        }
    });
    return std::make_shared<const ArtDarkness>(std::move(copy));
}

}  // namespace halvo::screens
