/*
 * Looks up a screen shape by name and, for one flat tone, gives the repeating tile or a rendered
 * picture, branching on whether the screen holds dots or sand.
 */
#include "halvo/patterns/sheet_screen.h"

#include <algorithm>

#include "ascii_case.h"

namespace halvo {

std::optional<ScreenShapeEntry> screenShapeNamed(std::string_view name) {
    const std::string lower = screens::lowerCase(name);
    const auto* found =
        std::ranges::find(kScreenShapes, std::string_view(lower), &ScreenShapeEntry::name);
    return found == kScreenShapes.end() ? std::nullopt : std::optional(*found);
}

Outcome<TileSize> flatTile(const SheetScreen& screen) {
    if (const auto* dots = std::get_if<ToneScreen>(&screen)) {
        return toneTile(*dots);
    }
    const auto& sand = std::get<SandScreen>(screen);
    const std::int64_t black = sand.blackCells();
    // With no cell black, or all of them, the tone is one colour throughout, so a single pixel
    // repeats as well as the whole array.
    if (black == 0 || black == sand.array().cells()) {
        return TileSize{1, 1};
    }
    return TileSize{sand.tileSide(), sand.tileSide()};
}

Outcome<BitPicture> renderFlat(const SheetScreen& screen, std::int64_t width, std::int64_t height) {
    if (const auto* dots = std::get_if<ToneScreen>(&screen)) {
        return renderTone(*dots, width, height);
    }
    const auto& sand = std::get<SandScreen>(screen);
    auto picture = BitPicture::blank(width, height);
    // Drawn only on a blank that was made; otherwise its failure goes back to the caller
    // unchanged.
    if (picture) {
        drawSandTone(picture.value(), sand, sand.request().valuePercent);
    }
    return picture;
}

}  // namespace halvo
