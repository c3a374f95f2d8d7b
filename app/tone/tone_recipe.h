#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "halvo/io/sheet_recipe.h"
#include "halvo/patterns/outcome.h"
#include "halvo/patterns/picture.h"
#include "halvo/patterns/screen.h"
#include "halvo/patterns/screened_sheet.h"

namespace halvo::app {

struct TonedPage;

// What the tone panel shows on the sheet.
enum class ToneContent { Flat, Gradation, Halftone };

// Everything that redraws a tone sheet: the screen, the sheet's size and what it shows. Small
// enough to keep one for every step of the undo history; the art is shared, never copied.
struct ToneRecipe {
    ToneRequest tone;
    // The ruling is shown in lines per centimetre rather than per inch; drawing is the same.
    bool linesPerCm = false;
    // A sheet as parseSheetSize reads it ("1600x1600px", "a4", "b4-landscape", ...).
    std::string sheet = "1600x1600px";
    ToneContent content = ToneContent::Flat;
    GradationRequest gradation;
    HalftoneRequest halftone;
    // The art file halftoned, and its darkness (null while no art is chosen).
    QString artPath;
    std::shared_ptr<const ArtDarkness> art;
    // The page of line art shown and toned in place of a sheet (null: the sheet); the panel's
    // tone is then the one the next fill takes, or the one of the fill selected.
    std::shared_ptr<const TonedPage> page;
};

// The screened sheet the recipe draws, or the one-line reason why there is none (a screen or
// sheet out of range, halftone without art).
Outcome<ScreenedSheet> screenedSheetOf(const ToneRecipe& recipe);

// The recipe as a flat-sheet recipe file holds it: the screen, the ruling's unit, the sheet and
// what it shows (the gradation's or art's settings only when it shows them).
io::SheetRecipe sheetRecipeOf(const ToneRecipe& recipe);

// The panel's recipe a recipe file gives: its screen, sheet and content, every setting it does
// not hold at its default.
ToneRecipe toneRecipeOf(const io::SheetRecipe& recipe);

}  // namespace halvo::app
