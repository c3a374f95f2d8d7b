#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/page_fills.h"
#include "halvo/patterns/screened_sheet.h"

namespace halvo::render {

// A page recipe read and checked, its pictures loaded: what fillPage needs, and the
// resolution the page is written at.
struct PageRecipe {
    BitPicture lines;
    std::int32_t dpi = 0;
    std::int32_t closeGap = 0;
    std::vector<PageFill> fills;
    QStringList pictures;  // the files it read: the lines, then masks and art
    // A recipe without "lines" and "fills" is a flat sheet: what it draws (no lines, no fills).
    std::optional<ScreenedSheet> sheet;
};

// The recipe in the JSON file at path:
//   {"lines": FILE, "dpi": N, "close_gap": N, "fills": [FILL, ...]}
// with FILE relative to the recipe, dpi io::kMinDpi to io::kMaxDpi (default: the picture's
// own, else kToneDefaultDpi), close_gap 0 to kMaxCloseGap (default 0), and each FILL one of
// "at": [x, y], "mask": FILE or "rect": [x, y, w, h], with `tone`'s options ("lpi" or
// "lpcm", "value", "angle", "shape", "snap") of the same defaults and ranges, and at most one
// of "gradation": {"from", "to", "direction" or "radial"} and "art": FILE (with "dot_gain"
// and "keep_solid"), which take the place of "value".
// Without "lines" and "fills" the recipe is a flat sheet: "dpi", a "sheet" size as --sheet
// reads it (default: the art's size, else kFrame2Side a side) and one tone, gradation or art
// by the same keys as a fill's, at the top.
// Refused with one line that starts with the recipe's name: a file that cannot be read, JSON
// that does not parse (its line and column), an unknown key (named), a value of the wrong
// type or out of range, a fill of no place or of two, and pictures that cannot be loaded.
std::variant<PageRecipe, QString> readPageRecipe(const QString& path);

}  // namespace halvo::render
