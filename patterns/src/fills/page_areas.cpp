#include "page_areas.h"

#include <algorithm>
#include <bit>

#include "halvo/patterns/parallel_bands.h"

namespace halvo::fills {
namespace {

constexpr std::int64_t kLabelRowsPerBand = 256;
constexpr std::int64_t kGrowRowsPerBand = 128;
constexpr std::int32_t kLine = -2;
constexpr std::int32_t kUnreached = -1;
// A pixel reached in the step being taken holds kFresh - label until the step ends.
constexpr std::int32_t kFresh = -3;

// The root of i, halving the path on the way; parents never lie after their children.
std::int32_t rootOf(std::vector<std::int32_t>& parent, std::int32_t i) {
    while (parent[static_cast<std::size_t>(i)] != i) {
        auto& up = parent[static_cast<std::size_t>(i)];
        up = parent[static_cast<std::size_t>(up)];
        i = up;
    }
    return i;
}

// Joins the components of a and b under the lower root.
void unite(std::vector<std::int32_t>& parent, std::int32_t a, std::int32_t b) {
    a = rootOf(parent, a);
    b = rootOf(parent, b);
    if (a < b) {
        parent[static_cast<std::size_t>(b)] = a;
    } else if (b < a) {
        parent[static_cast<std::size_t>(a)] = b;
    }
}

// Unites every run of row y with the runs of row y - 1 it shares a column with.
void uniteRows(const RowRuns& runs, std::int64_t y, std::vector<std::int32_t>& parent) {
    auto above = runs.rowStart[static_cast<std::size_t>(y - 1)];
    const auto aboveEnd = runs.rowStart[static_cast<std::size_t>(y)];
    auto below = aboveEnd;
    const auto belowEnd = runs.rowStart[static_cast<std::size_t>(y + 1)];
    while (above < aboveEnd && below < belowEnd) {
        const Span& a = runs.spans[static_cast<std::size_t>(above)];
        const Span& b = runs.spans[static_cast<std::size_t>(below)];
        if (a.from < b.to && b.from < a.to) {
            unite(parent, static_cast<std::int32_t>(above), static_cast<std::int32_t>(below));
        }
        if (a.to < b.to) {
            ++above;
        } else {
            ++below;
        }
    }
}

// The window of rows a grow band reads, its label grid and the steps of the search.
class GrowBand {
  public:
    GrowBand(const WordRows& lines, const WordRows& closed, const RowRuns& cores,
             const std::vector<std::int32_t>& coreArea, std::int64_t top, std::int64_t bottom,
             std::int64_t reach)
        : width_(lines.width),
          first_(std::max<std::int64_t>(0, top - reach)),
          last_(std::min<std::int64_t>(lines.height, bottom + reach)),
          grid_(static_cast<std::size_t>((last_ - first_) * width_), kUnreached) {
        for (std::int64_t y = first_; y < last_; ++y) {
            std::int32_t* row = rowOf(y);
            for (auto r = cores.rowStart[static_cast<std::size_t>(y)];
                 r < cores.rowStart[static_cast<std::size_t>(y) + 1]; ++r) {
                const Span& span = cores.spans[static_cast<std::size_t>(r)];
                std::fill(row + span.from, row + span.to, coreArea[static_cast<std::size_t>(r)]);
            }
            forEachBlack(lines.row(y), lines.words, [&](std::int64_t x) { row[x] = kLine; });
        }
        // The first step: the covered pixels beside a core.
        for (std::int64_t y = first_; y < last_; ++y) {
            const std::uint64_t* c = closed.row(y);
            const std::uint64_t* l = lines.row(y);
            for (std::int64_t w = 0; w < lines.words; ++w) {
                forEachBit(c[w] & ~l[w], w, [&](std::int64_t x) { reachFromCores(x, y); });
            }
        }
        endStep();
        for (std::int64_t step = 1; step < reach && !frontier_.empty(); ++step) {
            for (const std::int64_t at : frontier_) {
                spreadFrom(at);
            }
            endStep();
        }
    }

    // The label of each pixel of row y (first_ <= y < last_): an area, kLine or kUnreached.
    const std::int32_t* rowOf(std::int64_t y) const { return grid_.data() + (y - first_) * width_; }

  private:
    std::int64_t width_;
    std::int64_t first_;
    std::int64_t last_;
    std::vector<std::int32_t> grid_;
    std::vector<std::int64_t> frontier_;
    std::vector<std::int64_t> next_;

    std::int32_t* rowOf(std::int64_t y) { return grid_.data() + (y - first_) * width_; }

    template <class Visit>
    static void forEachBit(std::uint64_t word, std::int64_t w, Visit visit) {
        while (word != 0) {
            const int bit = std::countl_zero(word);
            visit(w * 64 + bit);
            word &= ~(std::uint64_t{1} << (63 - bit));
        }
    }

    template <class Visit>
    static void forEachBlack(const std::uint64_t* row, std::int64_t words, Visit visit) {
        for (std::int64_t w = 0; w < words; ++w) {
            forEachBit(row[w], w, visit);
        }
    }

    // The four neighbours of the grid index `at` that lie inside the window.
    template <class Visit>
    void forEachNeighbour(std::int64_t at, Visit visit) const {
        const std::int64_t x = at % width_;
        if (x > 0) {
            visit(at - 1);
        }
        if (x + 1 < width_) {
            visit(at + 1);
        }
        if (at >= width_) {
            visit(at - width_);
        }
        if (at + width_ < static_cast<std::int64_t>(grid_.size())) {
            visit(at + width_);
        }
    }

    // Offers label to the pixel at `at`: taken when it is still unreached, or lowered when it
    // was reached in this same step from a higher one.
    void offer(std::int64_t at, std::int32_t label) {
        std::int32_t& cell = grid_[static_cast<std::size_t>(at)];
        if (cell == kUnreached) {
            cell = kFresh - label;
            next_.push_back(at);
        } else if (cell <= kFresh && kFresh - cell > label) {
            cell = kFresh - label;
        }
    }

    void reachFromCores(std::int64_t x, std::int64_t y) {
        const std::int64_t at = (y - first_) * width_ + x;
        forEachNeighbour(at, [&](std::int64_t n) {
            const std::int32_t label = grid_[static_cast<std::size_t>(n)];
            if (label >= 0) {
                offer(at, label);
            }
        });
    }

    void spreadFrom(std::int64_t at) {
        const std::int32_t label = grid_[static_cast<std::size_t>(at)];
        forEachNeighbour(at, [&](std::int64_t n) {
            const std::int32_t cell = grid_[static_cast<std::size_t>(n)];
            if (cell == kUnreached || cell <= kFresh) {
                offer(n, label);
            }
        });
    }

    void endStep() {
        for (const std::int64_t at : next_) {
            std::int32_t& cell = grid_[static_cast<std::size_t>(at)];
            cell = kFresh - cell;
        }
        frontier_.swap(next_);
        next_.clear();
    }
};

// The runs of one band of rows, each row's runs of equal labels joined.
struct BandRuns {
    std::vector<std::int64_t> rowCount;
    std::vector<AreaRun> runs;
};

void appendLabelRuns(const std::int32_t* labels, std::int32_t width, BandRuns& band) {
    std::int64_t count = 0;
    for (std::int32_t x = 0; x < width;) {
        const std::int32_t label = labels[x];
        std::int32_t end = x + 1;
        while (end < width && labels[end] == label) {
            ++end;
        }
        if (label != kLine) {
            band.runs.push_back({x, end, label});
            ++count;
        }
        x = end;
    }
    band.rowCount.push_back(count);
}

// The map from the bands' runs, in order.
AreaMap joinBands(std::vector<BandRuns>& bands, std::int64_t height) {
    AreaMap map;
    map.rowStart.reserve(static_cast<std::size_t>(height) + 1);
    map.rowStart.push_back(0);
    std::size_t total = 0;
    for (const BandRuns& band : bands) {
        total += band.runs.size();
    }
    map.runs.reserve(total);
    for (BandRuns& band : bands) {
        for (const std::int64_t count : band.rowCount) {
            map.rowStart.push_back(map.rowStart.back() + count);
        }
        map.runs.insert(map.runs.end(), band.runs.begin(), band.runs.end());
        band = BandRuns{};
    }
    return map;
}

// The map of the white components of `lines`: no gap closed.
AreaMap openAreas(const WordRows& lines) {
    RowRuns runs = whiteRuns(lines);
    const std::vector<std::int32_t> area = componentOfRuns(runs);
    AreaMap map;
    map.rowStart = std::move(runs.rowStart);
    map.runs.resize(runs.spans.size());
    for (std::size_t i = 0; i < runs.spans.size(); ++i) {
        map.runs[i] = {runs.spans[i].from, runs.spans[i].to, area[i]};
    }
    return map;
}

// Gives every run still unreached the label of its own component, numbered after `after`.
void labelUnreached(AreaMap& map, std::int32_t after) {
    RowRuns unreached;
    unreached.rowStart.reserve(map.rowStart.size());
    unreached.rowStart.push_back(0);
    std::vector<std::size_t> where;
    for (std::size_t y = 0; y + 1 < map.rowStart.size(); ++y) {
        for (auto r = map.rowStart[y]; r < map.rowStart[y + 1]; ++r) {
            const AreaRun& run = map.runs[static_cast<std::size_t>(r)];
            if (run.area == kUnreached) {
                unreached.spans.push_back({run.from, run.to});
                where.push_back(static_cast<std::size_t>(r));
            }
        }
        unreached.rowStart.push_back(static_cast<std::int64_t>(unreached.spans.size()));
    }
    if (where.empty()) {
        return;
    }
    const std::vector<std::int32_t> area = componentOfRuns(unreached);
    for (std::size_t i = 0; i < where.size(); ++i) {
        map.runs[where[i]].area = after + area[i];
    }
}

}  // namespace

std::vector<std::int32_t> componentOfRuns(const RowRuns& runs) {
    std::vector<std::int32_t> parent(runs.spans.size());
    for (std::size_t i = 0; i < parent.size(); ++i) {
        parent[i] = static_cast<std::int32_t>(i);
    }
    const auto height = static_cast<std::int64_t>(runs.rowStart.size()) - 1;
    // Each band unites only its own runs: no two workers touch one parent.
    forEachBand(height, kLabelRowsPerBand, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t y = begin + 1; y < end; ++y) {
            uniteRows(runs, y, parent);
        }
    });
    for (std::int64_t y = kLabelRowsPerBand; y < height; y += kLabelRowsPerBand) {
        uniteRows(runs, y, parent);
    }
    // Parents lie before their children, so one pass in order leaves every run at its root.
    for (auto& up : parent) {
        up = parent[static_cast<std::size_t>(up)];
    }
    return parent;
}

AreaMap pageAreas(const WordRows& lines, std::int32_t closeGap) {
    if (closeGap <= 0) {
        return openAreas(lines);
    }
    const WordRows closed = closedLines(lines, closeGap);
    const RowRuns cores = whiteRuns(closed);
    const std::vector<std::int32_t> coreArea = componentOfRuns(cores);
    const std::int64_t reach = 2 * std::int64_t{closeGap};
    const std::int64_t bandCount = (lines.height + kGrowRowsPerBand - 1) / kGrowRowsPerBand;
    std::vector<BandRuns> bands(static_cast<std::size_t>(bandCount));
    forEachBand(lines.height, kGrowRowsPerBand, [&](std::int64_t begin, std::int64_t end) {
        const GrowBand grown(lines, closed, cores, coreArea, begin, end, reach);
        BandRuns& band = bands[static_cast<std::size_t>(begin / kGrowRowsPerBand)];
        for (std::int64_t y = begin; y < end; ++y) {
            appendLabelRuns(grown.rowOf(y), lines.width, band);
        }
    });
    AreaMap map = joinBands(bands, lines.height);
    labelUnreached(map, static_cast<std::int32_t>(cores.spans.size()));
    return map;
}

std::optional<std::int32_t> areaAt(const AreaMap& map, std::int32_t x, std::int32_t y) {
    const auto first = map.runs.begin() + map.rowStart[static_cast<std::size_t>(y)];
    const auto last = map.runs.begin() + map.rowStart[static_cast<std::size_t>(y) + 1];
    const auto run = std::upper_bound(first, last, x,
                                      [](std::int32_t at, const AreaRun& r) { return at < r.to; });
    if (run == last || run->from > x) {
        return std::nullopt;
    }
    return run->area;
}

}  // namespace halvo::fills
