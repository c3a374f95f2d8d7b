#pragma once

#include <QPoint>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "halvo/io/sheet_recipe.h"
#include "halvo/patterns/frame.h"
#include "halvo/patterns/outcome.h"
#include "halvo/patterns/page_fills.h"

namespace halvo::app {

struct ToneRecipe;

// One fill of a page being toned: where it lies, and the panel's tone it draws (a recipe
// without a page of its own).
struct TonedFill {
    FillPlace place;
    QString maskPath;  // the mask's file, for a fill a recipe gave by its mask
    std::shared_ptr<const ToneRecipe> tone;
};

// A page of line art being toned in the window: its lines labelled into areas at the close gap
// (kept from step to step until the lines or the gap change), the fills in order and the page
// they draw, exactly as halvo-render --recipe draws the page's recipe. Never changed once made;
// each change is a new page that shares what it keeps.
struct TonedPage {
    QString linesPath;
    std::int32_t dpi = 0;
    PageAreas areas;
    std::vector<TonedFill> fills;
    FrameSnapshot drawn;  // one bit a pixel, the page's size
    // A page made by one fill more over another: that page, and the fill's bounding box,
    // outside which the two are the same.
    std::weak_ptr<const TonedPage> drawnOver;
    PageRect added;

    const BitPicture& picture() const { return *drawn.bits(); }
};

using PageOutcome = Outcome<std::shared_ptr<const TonedPage>>;

// The lines at path (as a recipe's "lines" loads them, at the dpi their file records, else
// kToneDefaultDpi) with no fills, labelled at closeGap; or why not (in the window's language).
Outcome<std::shared_ptr<const TonedPage>> openPage(const QString& path, std::int32_t closeGap);

// The page with one fill more, drawn over the page as it is (the areas kept).
PageOutcome withFill(const std::shared_ptr<const TonedPage>& over, TonedFill fill);

// The page with these fills in place of its own, drawn anew on the areas kept.
PageOutcome withFills(const TonedPage& page, std::vector<TonedFill> fills);

// The page with its lines labelled at another close gap, its fills drawn anew.
PageOutcome withCloseGap(const TonedPage& page, std::int32_t closeGap);

// A stroke of the scrape brush: a mask of the page's size, black within width / 2 of the
// polyline through `points` (page pixels; one point stamps a disc), clipped to the page.
std::shared_ptr<const BitPicture> strokeMask(const TonedPage& page,
                                             const std::vector<QPoint>& points, double width);

// The page as a page recipe holds it, and the page a recipe gives (its fills' tones as the
// panel shows them); or why it cannot be drawn.
io::RecipePage recipePageOf(const TonedPage& page);
PageOutcome tonedPageOf(io::RecipePage recipe);

}  // namespace halvo::app
