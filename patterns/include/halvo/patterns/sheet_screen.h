#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <variant>

#include "halvo/patterns/outcome.h"
#include "halvo/patterns/sand_screen.h"
#include "halvo/patterns/screen.h"

// The screens a sheet is drawn through, and the shapes they are offered by.
namespace halvo {

// A dot screen, its pixels ranked by a spot function in repeating super-cells, or a sand
// screen, its pixels ranked by a blue-noise array tiled over the sheet. Either gives each pixel
// a threshold and turns it black where the tone there asks for more black pixels than that.
using SheetScreen = std::variant<ToneScreen, SandScreen>;

// A shape a screen is offered in: a dot screen's spot shape, or sand (spot absent).
struct ScreenShapeEntry {
    std::optional<SpotShape> spot;
    std::string_view name;
    std::string_view label;
};

// Every shape, in the order they are offered: the spot shapes of kSpotShapes, then sand.
inline constexpr auto kScreenShapes = [] {
    std::array<ScreenShapeEntry, kSpotShapes.size() + 1> shapes{};
    for (std::size_t i = 0; i < kSpotShapes.size(); ++i) {
        shapes[i] = {kSpotShapes[i].shape, kSpotShapes[i].name, kSpotShapes[i].label};
    }
    shapes.back() = {std::nullopt, kSandShapeName, kSandShapeLabel};
    return shapes;
}();

// The shape named by its name in any case ("sand", "Round"), or nullopt for any other text.
std::optional<ScreenShapeEntry> screenShapeNamed(std::string_view name);

// The smallest w x h with the screen's flat tone repeating every w and h pixels: toneTile of a
// dot screen; the array's side times the grain for sand (1 x 1 at 0 and 100 %). Refused as
// toneTile refuses.
Outcome<TileSize> flatTile(const SheetScreen& screen);

// The flat tone of the screen, width x height pixels from the sheet's origin; refused as
// BitPicture::blank refuses.
Outcome<BitPicture> renderFlat(const SheetScreen& screen, std::int64_t width, std::int64_t height);

}  // namespace halvo
