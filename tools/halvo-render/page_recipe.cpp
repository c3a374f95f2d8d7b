#include "page_recipe.h"

#include <QJsonObject>

#include <utility>

#include "halvo/io/sheet_recipe.h"

namespace halvo::render {
namespace {

// Reads one page recipe through the recipe reader, which refuses with the recipe's name
// before the reason.
PageRecipe readPage(const QString& path) {
    io::RecipeReader reader(path);
    const QJsonObject json = reader.parsed();
    PageRecipe recipe;
    if (!io::isPageRecipe(json)) {
        const io::SheetRecipe sheet = reader.sheetOf(json);
        recipe.dpi = static_cast<std::int32_t>(sheet.tone.request.dpi);
        recipe.sheet = io::drawnSheet(sheet).value();
    } else {
        io::RecipePage page = reader.pageOf(json);
        recipe.lines = std::move(page.lines);
        recipe.dpi = page.dpi;
        recipe.closeGap = page.closeGap;
        for (const io::RecipeFill& fill : page.fills) {
            recipe.fills.push_back(io::pageFillOf(fill));
        }
    }
    recipe.pictures = reader.pictures();
    return recipe;
}

}  // namespace

std::variant<PageRecipe, QString> readPageRecipe(const QString& path) {
    try {
        return readPage(path);
    } catch (const io::RecipeRefusal& refusal) {
        return refusal.message;
    }
}

}  // namespace halvo::render
