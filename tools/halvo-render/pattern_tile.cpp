/*
 * Works out the tile that repeats to make Frame2, first by construction and then by checking
 * pixels. plannedTile takes the last action that drew Frame2 and derives a repeat from that
 * action's settings, without looking at a picture. verifiedTile takes a drawn picture with such a
 * plan, confirms the repeat through repeatsEvery and shrinks it where a smaller one holds; topLeft
 * can then cut a tile of that size. Refusals travel as Outcome failures whose text tells the user
 * why.
 */
#include "pattern_tile.h"

#include <algorithm>
#include <string>
#include <variant>

#include "halvo/patterns/smallest_repeat.h"
#include "halvo/patterns/transfers.h"

namespace halvo::render {
namespace {

// The last action that changed Frame2: every one but f2-to-f1, which only reads it.
std::optional<Action> lastOnFrame2(const std::vector<Action>& actions) {
    // Searching from the end finds the latest drawer: tone, f1-to-f2, f2-to-f1 gives f1-to-f2.
    const auto found = std::find_if(actions.rbegin(), actions.rend(), [](const Action& a) {
        return a != Action{Transfer::Frame2ToFrame1};
    });
    return found == actions.rend() ? std::nullopt : std::optional(*found);
}

std::string sizeText(TileSize size) {
    return std::to_string(size.width) + " x " + std::to_string(size.height) + " px";
}

// The tone's tile; when a dot screen has none, the refusal names the snap that tiles, if one
// does.
Outcome<TileSize> toneTileOrAdvice(const SheetScreen& sheetScreen) {
    Outcome<TileSize> tile = flatTile(sheetScreen);
    const auto* screen = std::get_if<ToneScreen>(&sheetScreen);
    // The advice needs a dot screen that failed with a snap other than Identical; a sand screen
    // keeps its own refusal.
    if (tile || screen == nullptr || screen->request().snap == ToneSnap::Identical) {
        return tile;
    }
    // A copy, so that trying the other snap leaves the run's own request as it was.
    ToneRequest identical = screen->request();
    identical.snap = ToneSnap::Identical;
    const Outcome<ToneScreen> alike = ToneScreen::make(identical);
    const Outcome<TileSize> alikeTile =
        alike ? toneTile(alike.value()) : Outcome<TileSize>::failure(alike.error());
    if (!alikeTile) {
        return tile;
    }
    return Outcome<TileSize>::failure(tile.error() + " (--snap " +
                                      std::string(toneSnapName(ToneSnap::Identical)) +
                                      " tiles at " + sizeText(alikeTile.value()) + ")");
}

}  // namespace

Outcome<TileSize> plannedTile(const RenderOptions& options) {
    const std::optional<Action> last = lastOnFrame2(options.actions);
    if (!last) {
        return Outcome<TileSize>::failure(
            "no action drew Frame2 (give one that does, such as tone or simple)");
    }
    if (const auto* screened = std::get_if<ToneAction>(&*last)) {
        if (screened->kind != ScreenedKind::Tone) {
            return Outcome<TileSize>::failure(
                std::string(screened->kind == ScreenedKind::Gradation ? "a gradation"
                                                                      : "a halftone") +
                " changes across the sheet, so it has no repeat to tile (tone on the same "
                "screen tiles)");
        }
        // options.tone must be set by now; readPrintOptions makes it when the actions hold a
        // screened one.
        return toneTileOrAdvice(*options.tone);
    }
    if (const auto* pattern = std::get_if<const PatternEntry*>(&*last)) {
        return (*pattern)->repeat(options.pattern);
    }
    if (std::holds_alternative<EffectAction>(*last)) {
        return Outcome<TileSize>::failure(
            "effect lines are drawn once over the whole sheet, so they have no repeat to tile");
    }
    // f1-to-f2: Frame1's picture shrunk to one tile, repeated.
    const std::int32_t side = kFrame1Side / options.tileRatio;
    return TileSize{side, side};
}

Outcome<TileSize> verifiedTile(const Picture& picture, TileSize planned) {
    // Two periods are the least that can show a repeat: a side of 800 passes on 1600 pixels, while
    // 801 would need 1602.
    if (2 * planned.width > picture.width() || 2 * planned.height > picture.height()) {
        return Outcome<TileSize>::failure(
            "the repeat of " + sizeText(planned) + " does not fit twice on Frame2's " +
            sizeText({picture.width(), picture.height()}) +
            ", so it cannot be checked (a --sheet of " + std::to_string(2 * planned.width) + "x" +
            std::to_string(2 * planned.height) + "px or more can be)");
    }
    if (!repeatsEvery(picture, planned.width, planned.height)) {
        return Outcome<TileSize>::failure("the sheet's edges break the repeat of " +
                                          sizeText(planned) + ", so no tile holds all of Frame2");
    }
    // The width shrinks against the planned height, then the height against the width just found,
    // so the pair returned has been tested together.
    const std::int32_t width = smallestRepeatDividing(
        planned.width, [&](std::int32_t w) { return repeatsEvery(picture, w, planned.height); });
    const std::int32_t height = smallestRepeatDividing(
        planned.height, [&](std::int32_t h) { return repeatsEvery(picture, width, h); });
    return TileSize{width, height};
}

bool repeatsEvery(const Picture& picture, std::int32_t width, std::int32_t height) {
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        const auto row = picture.row(y);
        // y % height is at most y, so the source row lies inside the picture even when height
        // exceeds it.
        const auto source = picture.row(y % height);
        for (std::size_t x = 0; x < row.size(); ++x) {
            if (row[x] != source[x % static_cast<std::size_t>(width)]) {
                return false;
            }
        }
    }
    return true;
}

Picture topLeft(const Picture& picture, TileSize size) {
    Picture tile(size.width, size.height);
    for (std::int32_t y = 0; y < size.height; ++y) {
        // first() needs the row to hold at least size.width pixels.
        const auto row = picture.row(y).first(static_cast<std::size_t>(size.width));
        std::copy(row.begin(), row.end(), tile.row(y).begin());
    }
    return tile;
}

}  // namespace halvo::render
