#pragma once

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/outcome.h"
#include "halvo/patterns/screen.h"
#include "halvo/patterns/screened_sheet.h"

namespace halvo {

// The widest break in the lines, in pixels, that a page fill can be told to close.
inline constexpr std::int32_t kMaxCloseGap = 128;

// A pixel of the page; the fill's area is every pixel reachable from it without crossing a
// line pixel, breaks in the lines up to the close gap closed.
struct PagePoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// A rectangle of the page; the fill's area is its pixels that are not line pixels.
struct PageRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// A picture of the page's size whose black pixels, less the line pixels, are the fill's area.
using PageMask = std::shared_ptr<const BitPicture>;

using FillPlace = std::variant<PagePoint, PageMask, PageRect>;

// One fill of a page: where, and what it draws there: the screen's flat tone (its pixels on
// the page being those of drawTone over the whole page), or a gradation or art over the
// area's bounding box on the same screen, its dots in the same places as the flat tone's.
struct PageFill {
    FillPlace place;
    ToneScreen screen;
    SheetContent content;
};

// What a fill covered: its area's pixels and how many of them are black on the finished page
// (a later fill over it counted as it shows).
struct FillCount {
    std::int64_t areaPixels = 0;
    std::int64_t blackPixels = 0;
    PageRect bounds;  // the smallest rectangle holding the area
};

struct FilledPage {
    BitPicture picture;
    std::vector<FillCount> counts;  // one a fill, in order
};

// The line art with its areas filled: every line pixel (black in lines) stays black, each
// fill draws its tone over its area in order, a later fill over an earlier one, and every
// other pixel is white. The same picture for any number of workers.
//
// closeGap (0 to kMaxCloseGap) closes breaks in the lines up to that many pixels wide for the
// areas of PagePoint fills, while the areas still reach the lines everywhere else.
//
// Refused, with one line naming the fill ("fills[2]: ..."), for closeGap out of range, a point
// outside the page or on a line pixel, a rectangle not inside the page or of no pixels, a
// mask of another size, an area with no pixels, and when memory runs out.
Outcome<FilledPage> fillPage(const BitPicture& lines, std::int32_t closeGap,
                             const std::vector<PageFill>& fills);

// The areas of a page of line art with breaks up to a close gap closed, labelled once for any
// number of fills drawn on it, as fillPage labels them. Copies share the labels; they never
// change.
class PageAreas {
  public:
    struct Labels;

    // Refused, as fillPage refuses, for closeGap out of range, a page of no pixels, and when
    // memory runs out.
    static Outcome<PageAreas> label(const BitPicture& lines, std::int32_t closeGap);

    const BitPicture& lines() const;
    std::int32_t closeGap() const;
    const Labels& labels() const { return *labels_; }

  private:
    explicit PageAreas(std::shared_ptr<const Labels> labels) : labels_(std::move(labels)) {}

    std::shared_ptr<const Labels> labels_;
};

// fillPage on areas labelled before: the same picture, refused as fillPage refuses.
Outcome<FilledPage> fillPage(const PageAreas& areas, const std::vector<PageFill>& fills);

// Draws one fill more over `page`, a picture fillPage drew on these areas: page becomes what
// fillPage draws with `fill` after the fills it was drawn with. Only the rows of the fill's
// bounding box are touched. Refused as fillPage refuses a fill, the fill named "fills[index]",
// with page left as it was; also for a page of another size than the areas'.
Outcome<FillCount> addFill(const PageAreas& areas, BitPicture& page, const PageFill& fill,
                           std::size_t index);

}  // namespace halvo
