#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

#include "halvo/io/line_art.h"
#include "halvo/patterns/outcome.h"
#include "halvo/patterns/page_fills.h"
#include "halvo/patterns/screen.h"
#include "halvo/patterns/screened_sheet.h"

namespace halvo::io {

// A tone as a recipe gives it, at the top of a flat sheet or in a page's fill: `tone`'s
// options ("lpi" or "lpcm", "value", "angle", "shape", "snap") of the same defaults and ranges,
// and at most one of "gradation": {"from", "to", "direction" or "radial"} and "art": FILE (with
// "dot_gain", "keep_solid" and the keys of kArtPlacementKeys), which take the place of "value".
struct RecipeTone {
    ToneRequest request;
    bool linesPerCm = false;  // the ruling was given as "lpcm"
    SheetContent content;     // flat, a gradation, or the art loaded
    QString artPath;          // the art's file as the recipe resolves it; empty without art
};

// A recipe without "lines" and "fills": one tone over a sheet. The tone's dpi is the sheet's
// ("dpi", default kToneDefaultDpi); the sheet as parseSheetSize reads it ("sheet", default the
// art's size, else kFrame2Side a side).
struct SheetRecipe {
    RecipeTone tone;
    std::string sheet;
};

// A fill of a page recipe: its place ("at", "rect", or "mask" read from maskPath) and its
// tone, at the page's dpi.
struct RecipeFill {
    FillPlace place;
    QString maskPath;  // the mask's file as the recipe resolves it; empty for a point or rect
    RecipeTone tone;
};

// A recipe with "lines" or "fills": a page of line art with its fills:
//   {"lines": FILE, "dpi": N, "close_gap": N, "fills": [FILL, ...]}
// with FILE relative to the recipe, dpi kMinDpi to kMaxDpi (default: the picture's own, else
// kToneDefaultDpi), close_gap 0 to kMaxCloseGap (default 0), and each FILL one of "at": [x, y],
// "mask": FILE or "rect": [x, y, w, h], with a tone's keys as RecipeTone reads them.
struct RecipePage {
    BitPicture lines;
    QString linesPath;  // the lines' file as the recipe resolves it
    std::int32_t dpi = kToneDefaultDpi;
    std::int32_t closeGap = 0;
    std::vector<RecipeFill> fills;
};

// The fill fillPage draws for a fill of a recipe.
PageFill pageFillOf(const RecipeFill& fill);

// The keys that lay a tone's art on its sheet and set its levels, each of halvo-render's
// option of that name and range: "art_fit" ("fit", "fill" or "stretch"), "art_offset" ([X, Y]
// in mm), "art_scale" (a number) and "levels" ([B, W, G]).
inline const QStringList kArtPlacementKeys{"art_fit", "art_offset", "art_scale", "levels"};

// Why a recipe is refused: one line that starts with the recipe's name.
struct RecipeRefusal {
    QString message;
};

// The numbers a recipe's key may take, bounds included.
struct RecipeRange {
    double minimum;
    double maximum;
};

// Reads the recipe file at a path, the parts a flat sheet and a page share. Every method
// that refuses throws RecipeRefusal, its message "NAME: why" (NAME the recipe's shown name)
// or, for JSON that does not parse, "NAME:LINE:COLUMN: why". A key is named in messages as
// "where.key" ("fills[2].value"), or "key" where `where` is empty (the top).
class RecipeReader {
  public:
    explicit RecipeReader(const QString& path);

    // The recipe's JSON object; refused when the file cannot be read, does not parse or is
    // no object.
    QJsonObject parsed() const;
    // A flat sheet from the recipe's object: refuses an unknown key, a value of the wrong
    // type or out of range, art that cannot be loaded, a screen or sheet the engine refuses.
    SheetRecipe sheetOf(const QJsonObject& recipe);
    // The tone an object at `where` gives at dpi (only its tone's keys are read); refuses as
    // sheetOf does, the screen's refusal after "where: ".
    RecipeTone toneOf(const QJsonObject& object, const QString& where, std::int32_t dpi);
    // A page from the recipe's object, its pictures loaded: refuses an unknown key (named), a
    // value of the wrong type or out of range, no "lines", no fills, a fill of no place or of
    // two, and pictures that cannot be loaded.
    RecipePage pageOf(const QJsonObject& recipe);

    [[noreturn]] void refuse(const QString& why) const;
    void refuseUnknownKeys(const QJsonObject& object, const QStringList& known,
                           const QString& where) const;
    // The number at key, or fallback when it is absent; `name` names it in messages.
    double number(const QJsonObject& object, const QString& key, const QString& name,
                  const RecipeRange& range, double fallback) const;
    // The same, refusing a number that is not whole.
    double whole(const QJsonObject& object, const QString& key, const QString& name,
                 const RecipeRange& range, double fallback) const;
    // The file named at key, relative to the recipe's folder unless absolute.
    QString fileValue(const QJsonObject& object, const QString& key, const QString& name) const;
    // The one-bit picture in file (as loadLineArt reads it), refused after "name: ". Pictures
    // are loaded one at a time by every reader: the loaders catch their decoders' messages
    // through Qt's one message handler.
    LineArt loadLines(const QString& file, const QString& name);

    // The files read so far, in the order read.
    const QStringList& pictures() const { return pictures_; }

  private:
    QString path_;
    QString name_;
    QStringList pictures_;

    GradationRequest gradationOf(const QJsonValue& value, const QString& where) const;
    SheetContent contentOf(const QJsonObject& object, const QString& where, QString& artPath);
    RecipeFill fillOf(const QJsonObject& fill, const QString& where, std::int32_t dpi);
    ToneRequest requestOf(const QJsonObject& object, const QString& where, std::int32_t dpi) const;
};

// Whether a recipe's object is a page of line art (it has "lines" or "fills").
bool isPageRecipe(const QJsonObject& recipe);

// The sheet the recipe draws, or the engine's one-line reason why there is none.
Outcome<ScreenedSheet> drawnSheet(const SheetRecipe& recipe);

// The JSON text of the recipe, to be saved at path, which RecipeReader reads back to the same
// recipe: every key written (keys in Qt's order, by name), numbers as the shortest text of
// their value. The ruling is written as "lpcm" when the recipe asks for it and that text
// reads back to the very same lines per inch, else as "lpi". The art's file is written
// relative to path's folder.
QByteArray sheetRecipeJson(const SheetRecipe& recipe, const QString& path);

// The JSON text of the page recipe, to be saved at path, which RecipeReader::pageOf reads back
// to the same page: the lines, masks and art named relative to path's folder, each fill's
// tone as sheetRecipeJson writes a tone (without "dpi" and "sheet").
QByteArray pageRecipeJson(const RecipePage& page, const QString& path);

}  // namespace halvo::io
