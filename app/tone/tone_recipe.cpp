/*
 * Turns the panel's recipe into a drawn sheet and converts it to and from the form a recipe file
 * holds. Drawing and saving both pass through sheetRecipeOf, so they start from the same settings.
 * toneRecipeOf goes the other way and leaves the page null, since a sheet's recipe has none.
 */
#include "tone_recipe.h"

#include <variant>

namespace halvo::app {
namespace {

SheetContent contentOf(const ToneRecipe& recipe) {
    switch (recipe.content) {
        case ToneContent::Gradation:
            return recipe.gradation;
        case ToneContent::Halftone:
            return HalftoneArt{recipe.art, recipe.halftone};
        case ToneContent::Flat:
            break;
    }
    return std::monostate{};
}

}  // namespace

Outcome<ScreenedSheet> screenedSheetOf(const ToneRecipe& recipe) {
    // Art without any width counts as no art, like a null pointer.
    if (recipe.content == ToneContent::Halftone && (!recipe.art || recipe.art->width < 1)) {
        return Outcome<ScreenedSheet>::failure("no art chosen");
    }
    return io::drawnSheet(sheetRecipeOf(recipe));
}

io::SheetRecipe sheetRecipeOf(const ToneRecipe& recipe) {
    return {{recipe.tone, recipe.linesPerCm, contentOf(recipe), recipe.artPath}, recipe.sheet};
}

ToneRecipe toneRecipeOf(const io::SheetRecipe& recipe) {
    // A flat recipe matches neither branch below and keeps the default content, Flat.
    ToneRecipe tone;
    tone.tone = recipe.tone.request;
    tone.linesPerCm = recipe.tone.linesPerCm;
    tone.sheet = recipe.sheet;
    if (const auto* gradation = std::get_if<GradationRequest>(&recipe.tone.content)) {
        tone.content = ToneContent::Gradation;
        tone.gradation = *gradation;
    } else if (const auto* art = std::get_if<HalftoneArt>(&recipe.tone.content)) {
        tone.content = ToneContent::Halftone;
        tone.halftone = art->how;
        tone.art = art->art;
        tone.artPath = recipe.tone.artPath;
    }
    return tone;
}

}  // namespace halvo::app
