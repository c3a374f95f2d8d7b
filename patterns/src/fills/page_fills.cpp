#include "halvo/patterns/page_fills.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>
#include <new>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>

#include "halvo/patterns/parallel_bands.h"
#include "page_areas.h"
#include "word_rows.h"

namespace halvo {

// The page's lines, as a picture and as words, and the areas they leave.
struct PageAreas::Labels {
    BitPicture lines;
    fills::WordRows words;
    fills::AreaMap map;
    std::int32_t closeGap = 0;
};

namespace {

using fills::AreaMap;
using fills::WordRows;

constexpr std::int64_t kPaintRowsPerBand = 64;
constexpr std::int64_t kWordBits = 64;

// The black pixels of a word, by adding bits in ever wider fields: no call into the runtime
// where the processor's own count is not assumed, and a loop the compiler can vectorise.
constexpr std::uint64_t blackIn(std::uint64_t word) {
    word -= (word >> 1) & 0x5555555555555555U;
    word = (word & 0x3333333333333333U) + ((word >> 2) & 0x3333333333333333U);
    word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0FU;
    return (word * 0x0101010101010101U) >> 56;
}

// The smallest rectangle holding pixels added to it: [left, right) x [top, bottom).
struct Box {
    std::int32_t left = std::numeric_limits<std::int32_t>::max();
    std::int32_t top = std::numeric_limits<std::int32_t>::max();
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    bool empty() const { return right <= left; }
    PageRect rect() const {
        return empty() ? PageRect{} : PageRect{left, top, right - left, bottom - top};
    }
    void add(std::int32_t from, std::int32_t to, std::int32_t y) {
        left = std::min(left, from);
        right = std::max(right, to);
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
    }
    void add(const Box& other) {
        if (!other.empty()) {
            add(other.left, other.right, other.top);
            bottom = std::max(bottom, other.bottom);
        }
    }
};

// A fill with what drawing it needs: its area's label (a point's), its bounding box and pixel
// count, and for a gradation or art the sheet it is screened on, whose top-left pixel lies at
// `origin` on the page.
struct ReadyFill {
    const PageFill* fill = nullptr;
    std::int32_t area = -1;
    Box box;
    std::int64_t areaPixels = 0;
    std::optional<ScreenedSheet> sheet;
    PixelStep origin;
};

std::string fillProblem(std::size_t index, const std::string& why) {
    return "fills[" + std::to_string(index) + "]: " + why;
}

// Why the fill's place does not fit the page, or nullopt.
std::optional<std::string> placeProblem(const FillPlace& place, const BitPicture& lines) {
    const std::int64_t width = lines.width();
    const std::int64_t height = lines.height();
    const std::string page = std::to_string(width) + " x " + std::to_string(height) + " px page";
    if (const auto* point = std::get_if<PagePoint>(&place)) {
        if (point->x < 0 || point->y < 0 || point->x >= width || point->y >= height) {
            return "at (" + std::to_string(point->x) + ", " + std::to_string(point->y) +
                   ") lies outside the " + page;
        }
        if (lines.black(point->x, point->y)) {
            return "at (" + std::to_string(point->x) + ", " + std::to_string(point->y) +
                   ") lies on a line pixel";
        }
        return std::nullopt;
    }
    if (const auto* rect = std::get_if<PageRect>(&place)) {
        if (rect->width < 1 || rect->height < 1 || rect->x < 0 || rect->y < 0 ||
            std::int64_t{rect->x} + rect->width > width ||
            std::int64_t{rect->y} + rect->height > height) {
            return "rect [" + std::to_string(rect->x) + ", " + std::to_string(rect->y) + ", " +
                   std::to_string(rect->width) + ", " + std::to_string(rect->height) +
                   "] is not inside the " + page;
        }
        return std::nullopt;
    }
    const auto& mask = std::get<PageMask>(place);
    if (!mask || mask->width() != width || mask->height() != height) {
        return "the mask is " +
               (mask ? std::to_string(mask->width()) + " x " + std::to_string(mask->height())
                     : std::string("0 x 0")) +
               " px, not the " + page;
    }
    return std::nullopt;
}

// The pixels of row y of a mask or rectangle fill over words [first, last) of the row, less
// the line pixels; a point fill's are set from the area map.
void placeRow(const FillPlace& place, const WordRows& lines, std::int64_t y, std::int64_t first,
              std::int64_t last, std::uint64_t* out) {
    const std::int64_t count = last - first;
    if (const auto* rect = std::get_if<PageRect>(&place)) {
        std::fill_n(out, count, 0);
        if (y >= rect->y && y < std::int64_t{rect->y} + rect->height) {
            const std::int64_t left = first * kWordBits;
            fills::setSpan(out, std::max<std::int64_t>(rect->x, left) - left,
                           std::min(std::int64_t{rect->x} + rect->width, last * kWordBits) - left);
        }
    } else if (const auto* mask = std::get_if<PageMask>(&place)) {
        fills::loadRow((*mask)->row(static_cast<std::int32_t>(y)), first, count, out);
    }
    const std::uint64_t* line = lines.row(y) + first;
    for (std::int64_t w = 0; w < count; ++w) {
        out[w] &= ~line[w];
    }
}

// A lattice point of the screen's super-cells at or above and left of (x, y): a sheet with
// its top-left pixel there has its dots where the page's own are.
PixelStep latticeCornerBefore(const ToneScreen& screen, std::int64_t x, std::int64_t y) {
    const PixelStep side = screen.superCellSide();
    const auto n = static_cast<double>(screen.pixelCount());
    const auto u =
        static_cast<std::int64_t>(std::floor(static_cast<double>(side.x * x + side.y * y) / n));
    const auto v =
        static_cast<std::int64_t>(std::floor(static_cast<double>(side.x * y - side.y * x) / n));
    for (std::int64_t around = 2;; around *= 2) {
        std::optional<PixelStep> best;
        for (std::int64_t i = u - around; i <= u + 1; ++i) {
            for (std::int64_t j = v - around; j <= v + 1; ++j) {
                const PixelStep p{i * side.x - j * side.y, i * side.y + j * side.x};
                if (p.x <= x && p.y <= y &&
                    (!best || (x - p.x) + (y - p.y) < (x - best->x) + (y - best->y))) {
                    best = p;
                }
            }
        }
        if (best) {
            return *best;
        }
    }
}

// Each fill's bounding box and pixel count, from the map (point fills) or the rows of their
// mask or rectangle, in bands on every worker.
void measureAreas(const AreaMap& map, const WordRows& lines,
                  const std::unordered_map<std::int32_t, std::vector<std::size_t>>& fillsOfArea,
                  std::vector<ReadyFill>& ready) {
    const std::int64_t bandCount = (lines.height + kPaintRowsPerBand - 1) / kPaintRowsPerBand;
    std::vector<std::vector<std::pair<Box, std::int64_t>>> perBand(
        static_cast<std::size_t>(bandCount));
    forEachBand(lines.height, kPaintRowsPerBand, [&](std::int64_t begin, std::int64_t end) {
        auto& found = perBand[static_cast<std::size_t>(begin / kPaintRowsPerBand)];
        found.assign(ready.size(), {});
        std::vector<std::uint64_t> row(static_cast<std::size_t>(lines.words));
        for (std::int64_t y = begin; y < end; ++y) {
            const auto y32 = static_cast<std::int32_t>(y);
            for (auto r = map.rowStart[static_cast<std::size_t>(y)];
                 r < map.rowStart[static_cast<std::size_t>(y) + 1]; ++r) {
                const fills::AreaRun& run = map.runs[static_cast<std::size_t>(r)];
                const auto it = fillsOfArea.find(run.area);
                if (it == fillsOfArea.end()) {
                    continue;
                }
                for (const std::size_t f : it->second) {
                    found[f].first.add(run.from, run.to, y32);
                    found[f].second += run.to - run.from;
                }
            }
            for (std::size_t f = 0; f < ready.size(); ++f) {
                if (std::holds_alternative<PagePoint>(ready[f].fill->place)) {
                    continue;
                }
                placeRow(ready[f].fill->place, lines, y, 0, lines.words, row.data());
                for (std::int64_t w = 0; w < lines.words; ++w) {
                    if (const std::uint64_t bits = row[static_cast<std::size_t>(w)]; bits != 0) {
                        const auto from =
                            static_cast<std::int32_t>(w * kWordBits + std::countl_zero(bits));
                        const auto to =
                            static_cast<std::int32_t>((w + 1) * kWordBits - std::countr_zero(bits));
                        found[f].first.add(from, to, y32);
                        found[f].second += static_cast<std::int64_t>(blackIn(bits));
                    }
                }
            }
        }
    });
    for (const auto& found : perBand) {
        for (std::size_t f = 0; f < ready.size(); ++f) {
            ready[f].box.add(found[f].first);
            ready[f].areaPixels += found[f].second;
        }
    }
}

// The fills made ready, or the first one's problem.
// firstIndex names the first fill in problems.
Outcome<std::vector<ReadyFill>> readyFills(
    const std::vector<PageFill>& fills, const AreaMap& map, const WordRows& lines,
    std::unordered_map<std::int32_t, std::vector<std::size_t>>& fillsOfArea,
    std::size_t firstIndex = 0) {
    std::vector<ReadyFill> ready(fills.size());
    for (std::size_t f = 0; f < fills.size(); ++f) {
        ready[f].fill = &fills[f];
        if (const auto* point = std::get_if<PagePoint>(&fills[f].place)) {
            ready[f].area = *fills::areaAt(map, point->x, point->y);
            fillsOfArea[ready[f].area].push_back(f);
        }
    }
    measureAreas(map, lines, fillsOfArea, ready);
    for (std::size_t f = 0; f < fills.size(); ++f) {
        ReadyFill& one = ready[f];
        if (one.areaPixels == 0) {
            return Outcome<std::vector<ReadyFill>>::failure(fillProblem(
                firstIndex + f, "its area is empty (every pixel of it is a line pixel)"));
        }
        if (std::holds_alternative<std::monostate>(fills[f].content)) {
            continue;
        }
        one.origin = latticeCornerBefore(fills[f].screen, one.box.left, one.box.top);
        Outcome<ScreenedSheet> sheet = ScreenedSheet::make(
            fills[f].screen, static_cast<std::int32_t>(one.box.right - one.origin.x),
            static_cast<std::int32_t>(one.box.bottom - one.origin.y), fills[f].content);
        if (!sheet) {
            return Outcome<std::vector<ReadyFill>>::failure(
                fillProblem(firstIndex + f, sheet.error()));
        }
        one.sheet = std::move(sheet).value();
    }
    return ready;
}

// The tone of a fill over the page's pixels [64 first, ...) x [top, top + rows), as wide as
// the words [first, last) but not past the page.
BitPicture toneOver(const ReadyFill& ready, std::int32_t pageWidth, std::int64_t first,
                    std::int64_t last, std::int64_t top, std::int64_t rows) {
    const std::int64_t left = first * kWordBits;
    const std::int64_t width = std::min<std::int64_t>(last * kWordBits, pageWidth) - left;
    Outcome<BitPicture> blank = BitPicture::blank(width, rows);
    if (!blank) {
        throw std::bad_alloc();
    }
    BitPicture tone = std::move(blank).value();
    if (ready.sheet) {
        ready.sheet->drawRegion(tone, left - ready.origin.x, top - ready.origin.y);
    } else {
        drawToneRegion(ready.fill->screen, tone, left, top);
    }
    return tone;
}

// The pixels of row y of a fill's area over words [first, last) of the row.
void areaRow(const ReadyFill& ready, const AreaMap& map, const WordRows& lines, std::int64_t y,
             std::int64_t first, std::int64_t last, std::uint64_t* out) {
    if (!std::holds_alternative<PagePoint>(ready.fill->place)) {
        placeRow(ready.fill->place, lines, y, first, last, out);
        return;
    }
    std::fill_n(out, last - first, 0);
    for (auto r = map.rowStart[static_cast<std::size_t>(y)];
         r < map.rowStart[static_cast<std::size_t>(y) + 1]; ++r) {
        const fills::AreaRun& run = map.runs[static_cast<std::size_t>(r)];
        if (run.area == ready.area) {
            fills::setSpan(out, run.from - first * kWordBits, run.to - first * kWordBits);
        }
    }
}

// One row of a fill being painted: the page row y's words [first, first + area.size()), and
// the fill's area and tone over them.
struct PaintedRow {
    std::int64_t y = 0;
    std::int64_t first = 0;
    std::span<const std::uint64_t> area;
    std::span<const std::uint64_t> tone;

    // Lays the tone over the area of the row's words (words[0] is the row's word `first`).
    void layOver(std::uint64_t* words) const {
        for (std::size_t w = 0; w < area.size(); ++w) {
            words[w] = (words[w] & ~area[w]) | (tone[w] & area[w]);
        }
    }
};

// Draws one fill over its area, its tone drawn once over its bounding box and laid in bands
// of rows on every worker: lay(PaintedRow) puts each row of the box on the page.
template <class Lay>
void paintFill(const ReadyFill& ready, const AreaMap& map, const WordRows& lines, const Lay& lay) {
    const Box& box = ready.box;
    const std::int64_t first = box.left / kWordBits;
    const std::int64_t last = (box.right + kWordBits - 1) / kWordBits;
    const std::int64_t count = last - first;
    const std::int64_t rows = std::int64_t{box.bottom} - box.top;
    const BitPicture drawn = toneOver(ready, lines.width, first, last, box.top, rows);
    forEachBand(rows, kPaintRowsPerBand, [&](std::int64_t begin, std::int64_t end) {
        std::vector<std::uint64_t> area(static_cast<std::size_t>(count));
        std::vector<std::uint64_t> tone(static_cast<std::size_t>(count));
        for (std::int64_t i = begin; i < end; ++i) {
            const std::int64_t y = box.top + i;
            areaRow(ready, map, lines, y, first, last, area.data());
            fills::loadRow(drawn.row(static_cast<std::int32_t>(i)), 0, count, tone.data());
            lay(PaintedRow{y, first, area, tone});
        }
    });
}

// The black pixels of pixels [from, to) of a word row.
std::int64_t blackInSpan(const std::uint64_t* row, std::int64_t from, std::int64_t to) {
    std::int64_t black = 0;
    for (std::int64_t w = from / kWordBits; w * kWordBits < to; ++w) {
        std::uint64_t word = row[w];
        if (w * kWordBits < from) {
            word &= ~std::uint64_t{0} >> (from % kWordBits);
        }
        if ((w + 1) * kWordBits > to) {
            word &= ~(~std::uint64_t{0} >> (to - w * kWordBits));
        }
        black += static_cast<std::int64_t>(blackIn(word));
    }
    return black;
}

// The black pixels of the finished page in each fill's area: for point fills in one pass over
// the map, for masks and rectangles over their bounding boxes; in bands on every worker.
std::vector<std::int64_t> blackOnPage(
    const std::vector<ReadyFill>& ready, const AreaMap& map, const WordRows& lines,
    const WordRows& out,
    const std::unordered_map<std::int32_t, std::vector<std::size_t>>& fillsOfArea) {
    const std::int64_t bands = (lines.height + kPaintRowsPerBand - 1) / kPaintRowsPerBand;
    std::vector<std::vector<std::int64_t>> perBand(static_cast<std::size_t>(bands));
    forEachBand(lines.height, kPaintRowsPerBand, [&](std::int64_t begin, std::int64_t end) {
        auto& black = perBand[static_cast<std::size_t>(begin / kPaintRowsPerBand)];
        black.assign(ready.size(), 0);
        std::vector<std::uint64_t> area(static_cast<std::size_t>(lines.words));
        for (std::int64_t y = begin; y < end; ++y) {
            for (auto r = map.rowStart[static_cast<std::size_t>(y)];
                 r < map.rowStart[static_cast<std::size_t>(y) + 1]; ++r) {
                const fills::AreaRun& run = map.runs[static_cast<std::size_t>(r)];
                if (const auto it = fillsOfArea.find(run.area); it != fillsOfArea.end()) {
                    const std::int64_t count = blackInSpan(out.row(y), run.from, run.to);
                    for (const std::size_t f : it->second) {
                        black[f] += count;
                    }
                }
            }
            for (std::size_t f = 0; f < ready.size(); ++f) {
                const Box& box = ready[f].box;
                if (std::holds_alternative<PagePoint>(ready[f].fill->place) || y < box.top ||
                    y >= box.bottom) {
                    continue;
                }
                areaRow(ready[f], map, lines, y, 0, lines.words, area.data());
                for (std::int64_t w = 0; w < lines.words; ++w) {
                    black[f] += static_cast<std::int64_t>(
                        blackIn(out.row(y)[w] & area[static_cast<std::size_t>(w)]));
                }
            }
        }
    });
    std::vector<std::int64_t> black(ready.size(), 0);
    for (const auto& band : perBand) {
        for (std::size_t f = 0; f < ready.size(); ++f) {
            black[f] += band[f];
        }
    }
    return black;
}

// Whether a later fill covers all of fill f's area (a point fill of the same area), so that
// drawing f would change nothing.
bool coveredLater(const std::vector<ReadyFill>& ready, std::size_t f) {
    if (!std::holds_alternative<PagePoint>(ready[f].fill->place)) {
        return false;
    }
    for (std::size_t later = f + 1; later < ready.size(); ++later) {
        if (std::holds_alternative<PagePoint>(ready[later].fill->place) &&
            ready[later].area == ready[f].area) {
            return true;
        }
    }
    return false;
}

// Paints every fill in order, a later one over an earlier, and lays the lines over them.
FilledPage paintPage(
    const std::vector<ReadyFill>& ready, const AreaMap& map, const WordRows& lines,
    const std::unordered_map<std::int32_t, std::vector<std::size_t>>& fillsOfArea) {
    WordRows out = WordRows::blank(lines.width, lines.height);
    for (std::size_t f = 0; f < ready.size(); ++f) {
        if (!coveredLater(ready, f)) {
            paintFill(ready[f], map, lines,
                      [&out](const PaintedRow& row) { row.layOver(out.row(row.y) + row.first); });
        }
    }
    const std::vector<std::int64_t> black = blackOnPage(ready, map, lines, out, fillsOfArea);
    Outcome<BitPicture> blank = BitPicture::blank(lines.width, lines.height);
    if (!blank) {
        throw std::bad_alloc();
    }
    FilledPage page{std::move(blank).value(), std::vector<FillCount>(ready.size())};
    for (std::size_t f = 0; f < ready.size(); ++f) {
        page.counts[f] = {ready[f].areaPixels, black[f], ready[f].box.rect()};
    }
    forEachBand(lines.height, kPaintRowsPerBand, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t y = begin; y < end; ++y) {
            std::uint64_t* row = out.row(y);
            const std::uint64_t* line = lines.row(y);
            for (std::int64_t w = 0; w < lines.words; ++w) {
                row[w] |= line[w];
            }
            fills::storeRow(row, page.picture.row(static_cast<std::int32_t>(y)), lines.width);
        }
    });
    return page;
}

std::string outOfMemory(const BitPicture& lines) {
    return "out of memory for the " + std::to_string(lines.width()) + " x " +
           std::to_string(lines.height()) + " px page";
}

// Lays a fill made ready over the rows of page it covers, and counts its black pixels.
FillCount addReady(const ReadyFill& ready, const PageAreas::Labels& labels, BitPicture& page) {
    std::atomic<std::int64_t> black{0};
    const std::int64_t words = labels.words.words;
    paintFill(ready, labels.map, labels.words, [&](const PaintedRow& row) {
        std::vector<std::uint64_t> whole(static_cast<std::size_t>(words));
        const auto y = static_cast<std::int32_t>(row.y);
        fills::loadRow(page.row(y), 0, words, whole.data());
        row.layOver(whole.data() + row.first);
        fills::storeRow(whole.data(), page.row(y), page.width());
        std::int64_t counted = 0;
        for (std::size_t w = 0; w < row.area.size(); ++w) {
            counted += static_cast<std::int64_t>(blackIn(row.tone[w] & row.area[w]));
        }
        black += counted;
    });
    return {ready.areaPixels, black.load(), ready.box.rect()};
}

}  // namespace

Outcome<PageAreas> PageAreas::label(const BitPicture& lines, std::int32_t closeGap) {
    if (closeGap < 0 || closeGap > kMaxCloseGap) {
        return Outcome<PageAreas>::failure("close_gap " + std::to_string(closeGap) +
                                           " is out of range (0 to " +
                                           std::to_string(kMaxCloseGap) + ")");
    }
    if (lines.empty()) {
        return Outcome<PageAreas>::failure("the page has no pixels");
    }
    try {
        auto labels = std::make_shared<Labels>();
        labels->lines = lines;
        labels->words = fills::wordsOf(lines);
        labels->map = fills::pageAreas(labels->words, closeGap);
        labels->closeGap = closeGap;
        return PageAreas(std::move(labels));
    } catch (const std::bad_alloc&) {
        return Outcome<PageAreas>::failure(outOfMemory(lines));
    }
}

const BitPicture& PageAreas::lines() const {
    return labels_->lines;
}

std::int32_t PageAreas::closeGap() const {
    return labels_->closeGap;
}

Outcome<FilledPage> fillPage(const PageAreas& areas, const std::vector<PageFill>& fills) {
    const PageAreas::Labels& labels = areas.labels();
    for (std::size_t f = 0; f < fills.size(); ++f) {
        if (auto problem = placeProblem(fills[f].place, labels.lines)) {
            return Outcome<FilledPage>::failure(fillProblem(f, *problem));
        }
    }
    try {
        std::unordered_map<std::int32_t, std::vector<std::size_t>> fillsOfArea;
        Outcome<std::vector<ReadyFill>> ready =
            readyFills(fills, labels.map, labels.words, fillsOfArea);
        if (!ready) {
            return Outcome<FilledPage>::failure(ready.error());
        }
        return paintPage(ready.value(), labels.map, labels.words, fillsOfArea);
    } catch (const std::bad_alloc&) {
        return Outcome<FilledPage>::failure(outOfMemory(labels.lines));
    }
}

Outcome<FilledPage> fillPage(const BitPicture& lines, std::int32_t closeGap,
                             const std::vector<PageFill>& fills) {
    Outcome<PageAreas> areas = PageAreas::label(lines, closeGap);
    if (!areas) {
        return Outcome<FilledPage>::failure(areas.error());
    }
    return fillPage(areas.value(), fills);
}

Outcome<FillCount> addFill(const PageAreas& areas, BitPicture& page, const PageFill& fill,
                           std::size_t index) {
    const PageAreas::Labels& labels = areas.labels();
    if (page.width() != labels.lines.width() || page.height() != labels.lines.height()) {
        return Outcome<FillCount>::failure("the page drawn is not the size of its lines");
    }
    if (auto problem = placeProblem(fill.place, labels.lines)) {
        return Outcome<FillCount>::failure(fillProblem(index, *problem));
    }
    try {
        std::unordered_map<std::int32_t, std::vector<std::size_t>> fillsOfArea;
        const std::vector<PageFill> one{fill};
        Outcome<std::vector<ReadyFill>> ready =
            readyFills(one, labels.map, labels.words, fillsOfArea, index);
        if (!ready) {
            return Outcome<FillCount>::failure(ready.error());
        }
        return addReady(ready.value().front(), labels, page);
    } catch (const std::bad_alloc&) {
        return Outcome<FillCount>::failure(outOfMemory(labels.lines));
    }
}

}  // namespace halvo
