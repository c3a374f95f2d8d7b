/*
 * Reads a JSON recipe into a PageRecipe, with its pictures loaded and each fill's tone turned into
 * a screen, or gives back one refusal. A single RecipeReader carries the whole reading: it parses
 * the file, checks values and loads pictures. It refuses by throwing, so code after a check can
 * rely on what was checked, and readPageRecipe turns the exception into a returned message. A
 * recipe that is not a page takes a short path to a finished flat sheet. A page settles its dpi
 * before its fills, because their screens are made at it.
 */
#include "page_recipe.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <cmath>
#include <memory>
#include <utility>

#include "halvo/io/frame_export.h"
#include "halvo/io/line_art.h"
#include "halvo/io/sheet_recipe.h"

namespace halvo::render {
namespace {

constexpr io::RecipeRange kDpiRange{io::kMinDpi, io::kMaxDpi};
constexpr io::RecipeRange kCloseGapRange{0, kMaxCloseGap};

const QStringList kPageKeys{"lines", "dpi", "close_gap", "fills"};
// A key absent from this list is refused before toneOf sees it, so a new tone key has to be added
// here as well.
const QStringList kFillKeys =
    QStringList{"at",    "mask", "rect",      "lpi", "lpcm",     "value",     "angle",
                "shape", "snap", "gradation", "art", "dot_gain", "keep_solid"} +
    io::kArtPlacementKeys;

// The name of a key of the fill at `where` ("fills[2].at").
QString keyName(const QString& where, const char* key) {
    return where + QLatin1Char('.') + QString::fromLatin1(key);
}

// Reads one page recipe through the recipe reader, which refuses with the recipe's name
// before the reason.
class PageReader {
  public:
    explicit PageReader(const QString& path) : reader_(path) {}

    PageRecipe read() {
        PageRecipe recipe = readPage();
        // Asked for only after readPage, once the pictures have been loaded.
        recipe.pictures = reader_.pictures();
        return recipe;
    }

  private:
    io::RecipeReader reader_;

    PageRecipe readPage() {
        const QJsonObject page = reader_.parsed();
        // Only this branch sets sheet; lines and fills stay empty in it.
        if (!io::isPageRecipe(page)) {
            PageRecipe recipe;
            const io::SheetRecipe sheet = reader_.sheetOf(page);
            recipe.dpi = static_cast<std::int32_t>(sheet.tone.request.dpi);
            recipe.sheet = io::drawnSheet(sheet).value();
            return recipe;
        }
        reader_.refuseUnknownKeys(page, kPageKeys, QString());
        if (!page.contains("lines")) {
            reader_.refuse(QStringLiteral("no \"lines\" picture given"));
        }
        PageRecipe recipe;
        io::LineArt lines = reader_.loadLines(reader_.fileValue(page, "lines", "lines"), "lines");
        recipe.lines = std::move(lines.bits);
        // A resolution recorded in the picture counts only within the allowed range. Outside it
        // the default is kToneDefaultDpi, so an odd value in the picture does not refuse the
        // recipe. A "dpi" key goes before both.
        const bool recorded = lines.dpi && *lines.dpi >= io::kMinDpi && *lines.dpi <= io::kMaxDpi;
        recipe.dpi = static_cast<std::int32_t>(
            reader_.whole(page, "dpi", "dpi", kDpiRange, recorded ? *lines.dpi : kToneDefaultDpi));
        recipe.closeGap = static_cast<std::int32_t>(
            reader_.whole(page, "close_gap", "close_gap", kCloseGapRange, 0));
        const QJsonValue fills = page.value("fills");
        // A missing key gives an undefined value, which is no array, so it is refused here too.
        if (!fills.isArray() || fills.toArray().isEmpty()) {
            reader_.refuse(QStringLiteral("\"fills\" must be a list of at least one fill"));
        }
        const QJsonArray list = fills.toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            // Counted from 0, so the third fill is named fills[2].
            const QString where = QStringLiteral("fills[%1]").arg(i);
            if (!list[i].isObject()) {
                reader_.refuse(QStringLiteral("%1 must be an object").arg(where));
            }
            recipe.fills.push_back(fillOf(list[i].toObject(), where, recipe.dpi));
        }
        return recipe;
    }

    // A list of `count` whole numbers, each of any size a page allows.
    std::vector<std::int32_t> wholeList(const QJsonValue& value, qsizetype count,
                                        const QString& name) const {
        const QJsonArray list = value.toArray();
        if (!value.isArray() || list.size() != count) {
            reader_.refuse(
                QStringLiteral("%1: must be a list of %2 whole numbers").arg(name).arg(count));
        }
        std::vector<std::int32_t> numbers;
        for (qsizetype i = 0; i < count; ++i) {
            // A value that is no number reads as 0.5 and fails the whole-number test; 3.0 passes
            // and 3.5 does not. The size limit is checked before the cast to 32 bits, and negative
            // numbers within it pass.
            const double n = list[i].toDouble(0.5);
            if (!list[i].isDouble() || n != std::floor(n) || std::abs(n) > kMaxSheetPixels) {
                reader_.refuse(
                    QStringLiteral("%1: must be a list of %2 whole numbers").arg(name).arg(count));
            }
            numbers.push_back(static_cast<std::int32_t>(n));
        }
        return numbers;
    }

    FillPlace placeOf(const QJsonObject& fill, const QString& where) {
        // A key counts as given even when its value is null, so "at": null beside "rect" makes two
        // places and is refused.
        const int places = static_cast<int>(fill.contains("at")) +
                           static_cast<int>(fill.contains("mask")) +
                           static_cast<int>(fill.contains("rect"));
        if (places != 1) {
            reader_.refuse(
                QStringLiteral("%1: give one of \"at\", \"mask\" and \"rect\"").arg(where));
        }
        if (fill.contains("at")) {
            const auto at = wholeList(fill.value("at"), 2, keyName(where, "at"));
            return PagePoint{at[0], at[1]};
        }
        if (fill.contains("rect")) {
            const auto rect = wholeList(fill.value("rect"), 4, keyName(where, "rect"));
            return PageRect{rect[0], rect[1], rect[2], rect[3]};
        }
        const QString mask = keyName(where, "mask");
        io::LineArt bits = reader_.loadLines(reader_.fileValue(fill, "mask", mask), mask);
        return PageMask(std::make_shared<const BitPicture>(std::move(bits.bits)));
    }

    PageFill fillOf(const QJsonObject& fill, const QString& where, std::int32_t dpi) {
        reader_.refuseUnknownKeys(fill, kFillKeys, where);
        // The place is read before the tone, so its refusal is the one reported when both are
        // wrong, and a mask is loaded before the art.
        FillPlace place = placeOf(fill, where);
        io::RecipeTone tone = reader_.toneOf(fill, where, dpi);
        return {std::move(place), ToneScreen::make(tone.request).value(), std::move(tone.content)};
    }
};

}  // namespace

std::variant<PageRecipe, QString> readPageRecipe(const QString& path) {
    try {
        return PageReader(path).read();
    } catch (const io::RecipeRefusal& refusal) {
        return refusal.message;
    }
}

}  // namespace halvo::render
