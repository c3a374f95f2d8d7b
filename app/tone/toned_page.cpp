/*
 * Builds toned pages as immutable snapshots: line art split into areas, a list of fills, and the
 * picture drawn from them. A change never edits a page; it returns a new shared one, or a failure
 * that leaves the old page as it was. Opening line art, replacing the fill list, changing the
 * close gap and loading a recipe all end in one full redraw, while adding a fill draws just that
 * fill onto a copy of the picture. The file also turns brush strokes into masks and converts pages
 * to and from recipes.
 */
#include "toned_page.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "halvo/io/file_names.h"
#include "halvo/io/frame_export.h"
#include "halvo/io/line_art.h"
#include "tone_recipe.h"

namespace halvo::app {
namespace {

// The fill the engine draws for a fill of the page, at the page's dpi; or why there is none.
Outcome<PageFill> engineFill(const TonedFill& fill, std::int32_t dpi) {
    // A halftone takes its dots from art, so without art this stops before any screen is made.
    if (fill.tone->content == ToneContent::Halftone && !fill.tone->art) {
        return Outcome<PageFill>::failure("no art chosen");
    }
    io::RecipeTone tone = sheetRecipeOf(*fill.tone).tone;
    // The page's dpi replaces the tone's own, so fills made at different settings share one
    // resolution.
    tone.request.dpi = dpi;
    const Outcome<ToneScreen> screen = ToneScreen::make(tone.request);
    if (!screen) {
        return Outcome<PageFill>::failure(screen.error());
    }
    return PageFill{fill.place, screen.value(), tone.content};
}

// The page drawn by the engine with every fill, or why not.
PageOutcome drawn(QString linesPath, std::int32_t dpi, PageAreas areas,
                  std::vector<TonedFill> fills) {
    std::vector<PageFill> engine;
    for (const TonedFill& fill : fills) {
        Outcome<PageFill> one = engineFill(fill, dpi);
        if (!one) {
            return PageOutcome::failure(one.error());
        }
        engine.push_back(std::move(one).value());
    }
    // The engine reads areas here, so this must come before areas and fills are moved into the
    // page below.
    Outcome<FilledPage> filled = fillPage(areas, engine);
    if (!filled) {
        return PageOutcome::failure(filled.error());
    }
    return std::make_shared<const TonedPage>(
        TonedPage{std::move(linesPath),
                  dpi,
                  std::move(areas),
                  std::move(fills),
                  FrameSnapshot::of(std::move(filled).value().picture),
                  {},
                  {}});
}

}  // namespace

PageOutcome openPage(const QString& path, std::int32_t closeGap) {
    auto loaded = io::loadLineArt(path);
    if (const auto* error = std::get_if<io::LoadError>(&loaded)) {
        return PageOutcome::failure(error->message.toStdString());
    }
    auto& lines = std::get<io::LineArt>(loaded);
    // The file's dpi counts only when present and within the limits, both ends included; otherwise
    // the default is used.
    const bool recorded = lines.dpi && *lines.dpi >= io::kMinDpi && *lines.dpi <= io::kMaxDpi;
    Outcome<PageAreas> areas = PageAreas::label(lines.bits, closeGap);
    if (!areas) {
        return PageOutcome::failure(
            QStringLiteral("\"%1\": %2")
                .arg(io::shownName(path), QString::fromStdString(areas.error()))
                .toStdString());
    }
    return drawn(path, recorded ? *lines.dpi : kToneDefaultDpi, std::move(areas).value(), {});
}

PageOutcome withFill(const std::shared_ptr<const TonedPage>& over, TonedFill fill) {
    const TonedPage& page = *over;
    Outcome<PageFill> one = engineFill(fill, page.dpi);
    if (!one) {
        return PageOutcome::failure(one.error());
    }
    BitPicture picture = page.picture();
    // The count of existing fills is the index the new one gets when appended below: with two
    // fills on the page, it is 2.
    const Outcome<FillCount> added = addFill(page.areas, picture, one.value(), page.fills.size());
    if (!added) {
        return PageOutcome::failure(added.error());
    }
    std::vector<TonedFill> fills = page.fills;
    fills.push_back(std::move(fill));
    // Unlike a full redraw, which leaves the last two fields empty, this records the page it was
    // built over and the bounds of what was added. The caller's pointer must not be null.
    return std::make_shared<const TonedPage>(
        TonedPage{page.linesPath, page.dpi, page.areas, std::move(fills),
                  FrameSnapshot::of(std::move(picture)), over, added.value().bounds});
}

PageOutcome withFills(const TonedPage& page, std::vector<TonedFill> fills) {
    return drawn(page.linesPath, page.dpi, page.areas, std::move(fills));
}

// A new gap can change where areas begin and end, so the same lines are labelled again and the
// fills redrawn over the result.
PageOutcome withCloseGap(const TonedPage& page, std::int32_t closeGap) {
    Outcome<PageAreas> areas = PageAreas::label(page.areas.lines(), closeGap);
    if (!areas) {
        return PageOutcome::failure(areas.error());
    }
    return drawn(page.linesPath, page.dpi, std::move(areas).value(), page.fills);
}

namespace {

// Blackens the pixels of mask within radius of (cx, cy).
void stampDisc(BitPicture& mask, double cx, double cy, double radius) {
    const auto top = std::max(0, static_cast<int>(std::floor(cy - radius)));
    const auto bottom = std::min(mask.height() - 1, static_cast<int>(std::ceil(cy + radius)));
    for (int y = top; y <= bottom; ++y) {
        const double dy = y + 0.5 - cy;
        const double half = std::sqrt(std::max(0.0, radius * radius - dy * dy));
        // Pixel x has its centre at x + 0.5, hence the half taken off both ends. With cx 5.5 and
        // half 1, the row runs from 4 to 6.
        const auto left = std::max(0, static_cast<int>(std::ceil(cx - half - 0.5)));
        const auto right =
            std::min(mask.width() - 1, static_cast<int>(std::floor(cx + half - 0.5)));
        for (int x = left; x <= right; ++x) {
            mask.setBlack(x, y, true);
        }
    }
}

}  // namespace

std::shared_ptr<const BitPicture> strokeMask(const TonedPage& page,
                                             const std::vector<QPoint>& points, double width) {
    const BitPicture& lines = page.areas.lines();
    auto mask = std::make_shared<BitPicture>(
        std::move(BitPicture::blank(lines.width(), lines.height())).value());
    // The radius never drops below half a pixel, which also keeps the step division below away
    // from zero.
    const double radius = std::max(0.5, width / 2);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const QPointF to = QPointF(points[i]) + QPointF(0.5, 0.5);
        const QPointF from = i > 0 ? QPointF(points[i - 1]) + QPointF(0.5, 0.5) : to;
        const double length = std::hypot(to.x() - from.x(), to.y() - from.y());
        // Discs sit at most a quarter radius apart, so the stroke has no gaps: length 10 at radius
        // 2 gives 20 steps. A single point has length 0 and still gets one step.
        const int steps = std::max(1, static_cast<int>(std::ceil(length / (radius / 4))));
        // Later segments start at step 1 because the previous one already stamped their starting
        // point.
        for (int s = i > 0 ? 1 : 0; s <= steps; ++s) {
            const QPointF at = from + (to - from) * (static_cast<double>(s) / steps);
            stampDisc(*mask, at.x(), at.y(), radius);
        }
    }
    return mask;
}

io::RecipePage recipePageOf(const TonedPage& page) {
    io::RecipePage recipe;
    recipe.linesPath = page.linesPath;
    recipe.dpi = page.dpi;
    recipe.closeGap = page.areas.closeGap();
    for (const TonedFill& fill : page.fills) {
        // Only the tone part is kept; the sheet settings have no place in a page recipe.
        io::RecipeTone tone = sheetRecipeOf(*fill.tone).tone;
        tone.request.dpi = page.dpi;
        recipe.fills.push_back({fill.place, fill.maskPath, std::move(tone)});
    }
    return recipe;
}

PageOutcome tonedPageOf(io::RecipePage recipe) {
    // The areas come from the lines already held in the recipe; linesPath is merely carried along.
    Outcome<PageAreas> areas = PageAreas::label(recipe.lines, recipe.closeGap);
    if (!areas) {
        return PageOutcome::failure(areas.error());
    }
    std::vector<TonedFill> fills;
    for (io::RecipeFill& fill : recipe.fills) {
        // A page fill brings no sheet settings, so a default recipe's sheet completes it.
        auto tone = std::make_shared<const ToneRecipe>(
            toneRecipeOf({std::move(fill.tone), ToneRecipe{}.sheet}));
        fills.push_back({std::move(fill.place), std::move(fill.maskPath), std::move(tone)});
    }
    return drawn(std::move(recipe.linesPath), recipe.dpi, std::move(areas).value(),
                 std::move(fills));
}

}  // namespace halvo::app
