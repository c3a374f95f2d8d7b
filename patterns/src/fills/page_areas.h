#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "word_rows.h"

// The areas of a page of line art, as runs of pixels that carry their area's label.
namespace halvo::fills {

// A half-open run of non-line pixels of one row, all of one area.
struct AreaRun {
    std::int32_t from = 0;
    std::int32_t to = 0;
    std::int32_t area = 0;
};

// Every non-line pixel of the page in runs, row by row: row y's runs are
// runs[rowStart[y]] up to runs[rowStart[y + 1]], left to right; line pixels lie between them.
struct AreaMap {
    std::vector<std::int64_t> rowStart;  // height + 1 entries
    std::vector<AreaRun> runs;
};

// For runs given row by row, the 4-connected component of each: the index of its first run
// in row-major order, the same for every run of one component. Unions are found in bands of
// rows on every worker, then joined across the bands' edges.
std::vector<std::int32_t> componentOfRuns(const RowRuns& runs);

// The areas of the line art `lines` (black pixels are lines) with breaks up to closeGap
// pixels closed (0 to kMaxCloseGap):
// - The lines are closed by a disc of diameter closeGap (closedLines). The white pixels left
//   fall into 4-connected components: the cores of the areas.
// - The pixels the disc covered that are not line pixels go back to the core nearest them,
//   counted in 4-connected steps through non-line pixels (ties to the lower label), as far as
//   2 x closeGap steps: so an area reaches the real lines everywhere, even into acute corners,
//   while a break narrower than closeGap is shared between the two sides and not crossed.
//   This is a breadth-first search from every core at once, worked out in bands of rows with
//   a margin of its reach, each in a small label grid of its own.
// - What is left (a place narrower than closeGap closed all round, or farther than the reach
//   from every core) falls into 4-connected components that are areas of their own.
// The labels are canonical (found from the picture alone), so the map is the same for any
// number of workers. With closeGap 0 the areas are the white components of the lines.
AreaMap pageAreas(const WordRows& lines, std::int32_t closeGap);

// The area of pixel (x, y), inside the page; nullopt on a line pixel.
std::optional<std::int32_t> areaAt(const AreaMap& map, std::int32_t x, std::int32_t y);

}  // namespace halvo::fills
