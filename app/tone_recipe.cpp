#include "tone_recipe.h"

#include <cmath>
#include <cstdint>

#include "halvo/patterns/sheet.h"

namespace halvo::app {
namespace {

bool sameGradation(const GradationRequest& a, const GradationRequest& b) {
    return a.fromPercent == b.fromPercent && a.toPercent == b.toPercent &&
           a.directionDegrees == b.directionDegrees && a.radial == b.radial;
}

bool sameTone(const ToneRequest& a, const ToneRequest& b) {
    return a.lpi == b.lpi && a.dpi == b.dpi && a.angleDegrees == b.angleDegrees &&
           a.valuePercent == b.valuePercent && a.shape == b.shape && a.snap == b.snap;
}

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

bool operator==(const ToneRecipe& a, const ToneRecipe& b) {
    return sameTone(a.tone, b.tone) && a.linesPerCm == b.linesPerCm && a.sheet == b.sheet &&
           a.content == b.content && sameGradation(a.gradation, b.gradation) &&
           a.halftone.dotGainPoints == b.halftone.dotGainPoints &&
           a.halftone.keepSolidPercent == b.halftone.keepSolidPercent && a.artPath == b.artPath &&
           a.art == b.art;
}

Outcome<ScreenedSheet> screenedSheetOf(const ToneRecipe& recipe) {
    Outcome<ToneScreen> screen = ToneScreen::make(recipe.tone);
    if (!screen) {
        return Outcome<ScreenedSheet>::failure(screen.error());
    }
    const Outcome<SheetSize> size = parseSheetSize(recipe.sheet, recipe.tone.dpi);
    if (!size) {
        return Outcome<ScreenedSheet>::failure(size.error());
    }
    if (recipe.content == ToneContent::Halftone && (!recipe.art || recipe.art->width < 1)) {
        return Outcome<ScreenedSheet>::failure("no art chosen");
    }
    return ScreenedSheet::make(std::move(screen).value(), size.value().width, size.value().height,
                               contentOf(recipe));
}

}  // namespace halvo::app
