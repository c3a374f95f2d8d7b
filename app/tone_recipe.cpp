/*
 * Builds a screened sheet from a tone recipe, stopping at the first refusal: the screen, then the
 * sheet size at the tone's dpi, then the halftone's art.
 */
#include "tone_recipe.h"

#include <cmath>
#include <cstdint>

#include "halvo/patterns/sheet.h"

namespace halvo::app {
namespace {

SheetContent contentOf(const ToneRecipe& recipe) {
    switch (recipe.content) {
        case ToneContent::Gradation:
            return recipe.gradation;
        case ToneContent::Halftone:
            return HalftoneArt{recipe.art, recipe.halftone};
        case ToneContent::Flat:
            // Flat leaves the switch for the empty monostate below, which carries neither
            // gradation nor art.
            break;
    }
    return std::monostate{};
}

}  // namespace

Outcome<ScreenedSheet> screenedSheetOf(const ToneRecipe& recipe) {
    Outcome<ToneScreen> screen = ToneScreen::make(recipe.tone);
    if (!screen) {
        return Outcome<ScreenedSheet>::failure(screen.error());
    }
    const Outcome<SheetSize> size = parseSheetSize(recipe.sheet, recipe.tone.dpi);
    if (!size) {
        return Outcome<ScreenedSheet>::failure(size.error());
    }
    // Only halftone content needs art, so a flat or gradation recipe passes without it; the null
    // test must come before the width is read through it.
    if (recipe.content == ToneContent::Halftone && (!recipe.art || recipe.art->width < 1)) {
        return Outcome<ScreenedSheet>::failure("no art chosen");
    }
    return ScreenedSheet::make(std::move(screen).value(), size.value().width, size.value().height,
                               contentOf(recipe));
}

}  // namespace halvo::app
