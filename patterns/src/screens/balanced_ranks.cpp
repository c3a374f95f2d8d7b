#include "balanced_ranks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <utility>

#include <tbb/parallel_for.h>

#include "floor_division.h"
#include "halvo/patterns/parallel_bands.h"
#include "spot_shapes.h"

namespace halvo::screens {

namespace {

// How many pixels a dot weighs to keep the tone even: those of a band this many pixels wide
// about a round dot of its size, no more than kMostWeighed, and none whose front lies further
// than kFrontReach pixels (or kFrontReachOfCell of the cell's side, if less) past the first.
constexpr double kFrontTolerance = 0.75;
constexpr double kFrontReach = 2;
constexpr double kFrontReachOfCell = 0.2;
constexpr std::size_t kMostWeighed = 24;
// How much a dot's own centre of mass weighs beside the error seen through the blur (which
// does not see the whole screen move), against the blur's own weight of a dot's offset.
constexpr double kAnchor = 1;
// What each edge a pixel leaves open to the other colour costs, against the blur's weight of a
// dot's offset: enough to keep dots compact, without stars or stray pixels.
constexpr double kCompactness = 3;
// The spread of the energy that orders the cells of a super-cell, in cells.
constexpr double kDispersalSigma = 1.5;
// A coupling this much weaker than the strongest is left out.
constexpr double kNegligibleCoupling = 1e-3;
// What a place adds to every place of its own row and column of the torus, so that the extra
// pixels of a level never gather in rows or columns of dots; energies this close are equal.
constexpr double kBandEnergy = 0.4;
constexpr double kEqualEnergy = 1e-9;
constexpr std::size_t kScramble = 40503;
constexpr std::size_t kScrambleModulus = 65536;

// A pixel as a member of one dot, or of one hole: its spot key, and where the front stands
// when it reaches it (both negated for holes, which grow from the highest key down), its offset
// from the dot's (or hole's) centre in doubled cell units, and its index in the domain.
struct Member {
    std::int64_t key;
    double front;
    std::int64_t du;
    std::int64_t dv;
    std::int32_t index;
};

// Pixels grouped by their dot (or hole) among the super-cell's k^2, each group in the order of
// its spot key (ties to the lower index).
struct Groups {
    std::vector<Member> members;
    std::vector<std::size_t> start;  // k^2 + 1 entries
};

Groups groupAndSort(std::vector<Member> members, const std::vector<std::int32_t>& groupOf,
                    std::size_t groupCount) {
    Groups groups;
    groups.start.assign(groupCount + 1, 0);
    for (const std::int32_t group : groupOf) {
        ++groups.start[static_cast<std::size_t>(group) + 1];
    }
    for (std::size_t g = 0; g < groupCount; ++g) {
        groups.start[g + 1] += groups.start[g];
    }
    std::vector<std::size_t> fill(groups.start.begin(), groups.start.end() - 1);
    groups.members.resize(members.size());
    for (std::size_t n = 0; n < members.size(); ++n) {
        groups.members[fill[static_cast<std::size_t>(groupOf[n])]++] = members[n];
    }
    tbb::parallel_for(std::size_t{0}, groupCount, [&](std::size_t g) {
        std::sort(groups.members.begin() + static_cast<std::ptrdiff_t>(groups.start[g]),
                  groups.members.begin() + static_cast<std::ptrdiff_t>(groups.start[g + 1]),
                  [](const Member& p, const Member& q) {
                      return p.key != q.key ? p.key < q.key : p.index < q.index;
                  });
        // The front never stands behind where it stood: where the spot function changes its
        // formula (euclidean past its diamond) a later pixel is no nearer the front.
        for (std::size_t n = groups.start[g] + 1; n < groups.start[g + 1]; ++n) {
            groups.members[n].front =
                std::max(groups.members[n].front, groups.members[n - 1].front);
        }
    });
    return groups;
}

// A dot's moments about its ideal centre, in pixels along the cell axes: the sums over its
// pixels of x, y, x^2, x y and y^2 for offsets (x, y).
constexpr std::size_t kMoments = 5;
using Moments = std::array<double, kMoments>;

Moments momentsOf(double x, double y) {
    return {x, y, x * x, x * y, y * y};
}

// A polynomial in x and y of degree at most 4: what a pixel at offset (x, y) adds to the error.
class Change {
  public:
    void add(std::array<int, 2> powers, double coefficient) {
        terms_[static_cast<std::size_t>(powers[0]) * kSide + static_cast<std::size_t>(powers[1])] +=
            coefficient;
    }

    double at(double x, double y) const {
        const std::array<double, kSide> xs{1, x, x * x, x * x * x, x * x * x * x};
        const std::array<double, kSide> ys{1, y, y * y, y * y * y, y * y * y * y};
        double sum = 0;
        for (std::size_t i = 0; i < kSide; ++i) {
            for (std::size_t j = 0; i + j < kSide; ++j) {
                sum += terms_[i * kSide + j] * xs[i] * ys[j];
            }
        }
        return sum;
    }

  private:
    static constexpr std::size_t kSide = 5;
    std::array<double, kSide * kSide> terms_{};
};

// How the moments of one dot show through the blur against another's. Through a blur G the
// dot's pixels are sum over m of c_m M_m d^m G about its centre (to second order), c_m being
// (-1)^|m| / m!; the squared error of the blurred tone is then, over pairs of dots d and e,
// M_d^T K(c_e - c_d) M_e with K_mn = c_m c_n (-1)^|n| d^(m + n) H, H the blur's autocorrelation
// (a Gaussian of twice its variance), summed over every copy of c_e - c_d on the lattice. A
// pixel with moments o added to dot d changes it by 2 o^T F_d + o^T K(0) o, F_d being the sum
// over e of K(c_e - c_d) M_e. Only the displacements that matter are kept. The dots' common
// share of the moments adds the same to every F_d, so the error is of the dots' differences.
class Coupling {
  public:
    Coupling(std::int64_t k, double cellSide, double sigma) {
        const double variance = 2 * sigma * sigma;
        const double reach = 3 * std::sqrt(2 * variance);
        const auto copies =
            static_cast<std::int64_t>(std::ceil(reach / cellSide / static_cast<double>(k))) + 1;
        double strongest = 0;
        std::vector<Entry> all;
        for (std::int64_t dj = 0; dj < k; ++dj) {
            for (std::int64_t di = 0; di < k; ++di) {
                Entry entry{di, dj, {}};
                for (std::int64_t n = -copies; n <= copies; ++n) {
                    for (std::int64_t m = -copies; m <= copies; ++m) {
                        const double x = static_cast<double>(di + m * k) * cellSide;
                        const double y = static_cast<double>(dj + n * k) * cellSide;
                        if (x * x + y * y <= reach * reach) {
                            add(entry, x, y, variance);
                        }
                    }
                }
                double size = 0;
                for (const double value : entry.k) {
                    size += std::abs(value);
                }
                strongest = std::max(strongest, size);
                all.push_back(entry);
            }
        }
        for (const Entry& entry : all) {
            double size = 0;
            for (const double value : entry.k) {
                size += std::abs(value);
            }
            if (size > kNegligibleCoupling * strongest) {
                entries_.push_back(entry);
            }
        }
        if (!all.empty()) {
            self_ = all[0];
        }
        // Which dot each entry reaches from each dot.
        neighbours_.resize(static_cast<std::size_t>(k * k) * entries_.size());
        for (std::int64_t j = 0; j < k; ++j) {
            for (std::int64_t i = 0; i < k; ++i) {
                for (std::size_t n = 0; n < entries_.size(); ++n) {
                    neighbours_[static_cast<std::size_t>(i + k * j) * entries_.size() + n] =
                        static_cast<std::int32_t>(((i + entries_[n].di) % k) +
                                                  k * ((j + entries_[n].dj) % k));
                }
            }
        }
    }

    // F_d for dot g (i + k j) of the super-cell, from the moments of every dot.
    Moments field(std::size_t g, const std::vector<Moments>& moments) const {
        Moments f{};
        const std::int32_t* reached = neighbours_.data() + g * entries_.size();
        for (std::size_t n = 0; n < entries_.size(); ++n) {
            const Moments& m = moments[static_cast<std::size_t>(reached[n])];
            const std::array<double, kMoments* kMoments>& k = entries_[n].k;
            for (std::size_t r = 0; r < kMoments; ++r) {
                f[r] += k[r * kMoments] * m[0] + k[r * kMoments + 1] * m[1] +
                        k[r * kMoments + 2] * m[2] + k[r * kMoments + 3] * m[3] +
                        k[r * kMoments + 4] * m[4];
            }
        }
        return f;
    }

    // 2 o^T f + o^T K(0) o for o the moments of one pixel at (x, y), plus the anchor's
    // 2 a (x s_x + y s_y) + a (x^2 + y^2), as a polynomial in x and y.
    Change change(const Moments& f, double anchor, double sx, double sy) const {
        Change p;
        for (std::size_t r = 0; r < kMoments; ++r) {
            p.add(kOrders[r], 2 * f[r]);
            for (std::size_t c = 0; c < kMoments; ++c) {
                p.add({kOrders[r][0] + kOrders[c][0], kOrders[r][1] + kOrders[c][1]},
                      self_.k[r * kMoments + c]);
            }
        }
        p.add({1, 0}, 2 * anchor * sx);
        p.add({0, 1}, 2 * anchor * sy);
        p.add({2, 0}, anchor);
        p.add({0, 2}, anchor);
        return p;
    }

    // How much an offset of one pixel along an axis weighs against itself.
    double unit() const { return self_.k[0]; }

  private:
    struct Entry {
        std::int64_t di;
        std::int64_t dj;
        std::array<double, kMoments * kMoments> k;
    };

    // The orders (along x, along y) of each moment and its coefficient c_m.
    static constexpr std::array<std::array<int, 2>, kMoments> kOrders{
        {{1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, 2}}};
    static constexpr std::array<double, kMoments> kCoefficients{-1, -1, 0.5, 1, 0.5};

    // Probabilists' Hermite polynomials: d^n exp(-t^2 / 2) = (-1)^n He_n(t) exp(-t^2 / 2).
    static double hermite(int n, double t) {
        switch (n) {
            case 0:
                return 1;
            case 1:
                return t;
            case 2:
                return t * t - 1;
            case 3:
                return t * t * t - 3 * t;
            default:
                return t * t * t * t - 6 * t * t + 3;
        }
    }

    // Adds K for the displacement (x, y) to the entry.
    static void add(Entry& entry, double x, double y, double variance) {
        const double scale = 1 / std::sqrt(variance);
        const double h = std::exp(-(x * x + y * y) / (2 * variance));
        for (std::size_t r = 0; r < kMoments; ++r) {
            for (std::size_t c = 0; c < kMoments; ++c) {
                const int mx = kOrders[r][0] + kOrders[c][0];
                const int my = kOrders[r][1] + kOrders[c][1];
                const int orderOfN = kOrders[c][0] + kOrders[c][1];
                const double derivative =
                    h * std::pow(-scale, mx + my) * hermite(mx, x * scale) * hermite(my, y * scale);
                entry.k[r * kMoments + c] += kCoefficients[r] * kCoefficients[c] *
                                             (orderOfN % 2 == 0 ? 1.0 : -1.0) * derivative;
            }
        }
    }

    std::vector<Entry> entries_;
    std::vector<std::int32_t> neighbours_;
    Entry self_{};
};

// The dots (or holes) growing through their sorted members: for each, the members not yet
// taken that it may weigh next (kMostWeighed of them, in order), where the rest begin, how many
// it took and their moments.
struct Growth {
    explicit Growth(const Groups& groups)
        : ahead(groups.start.size() - 1),
          rest(groups.start.begin(), groups.start.end() - 1),
          count(groups.start.size() - 1, 0),
          moments(groups.start.size() - 1) {}
    std::vector<std::vector<std::size_t>> ahead;
    std::vector<std::size_t> rest;
    std::vector<std::int64_t> count;
    std::vector<Moments> moments;
};

// What a group needs to choose its pixels: the coupling of moments, the pixels a unit of
// offset makes, how far past its front it may look and how much its own centre of mass weighs.
struct Chooser {
    const Coupling& coupling;
    double toPixels;
    double tolerance;
    double frontTolerance;  // the tolerance in doubled cell units
    double anchor;
    double compactness;  // what a pixel's edge left open costs
    const std::vector<std::array<std::int32_t, 4>>& neighbours;
    // How a pixel's offset (doubled cell units) changes to its left, right, upper and lower
    // neighbour, in the order of `neighbours`.
    std::array<std::array<std::int64_t, 2>, 4> steps;
};

// The four neighbours of every pixel of the domain, by index: left, right, above, below. Row -1
// is row rows - 1 moved right by shift, row `rows` is row 0 moved left by it.
std::vector<std::array<std::int32_t, 4>> neighboursOf(const SuperCell& cell) {
    std::vector<std::array<std::int32_t, 4>> neighbours(
        static_cast<std::size_t>(cell.repeat * cell.rows));
    const auto at = [&](std::int64_t column, std::int64_t row) {
        if (row < 0) {
            row += cell.rows;
            column += cell.shift;
        } else if (row >= cell.rows) {
            row -= cell.rows;
            column -= cell.shift;
        }
        return static_cast<std::int32_t>(row * cell.repeat + floorMod(column, cell.repeat));
    };
    forEachBand(cell.rows, 16, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t y = begin; y < end; ++y) {
            for (std::int64_t x = 0; x < cell.repeat; ++x) {
                neighbours[static_cast<std::size_t>(y * cell.repeat + x)] = {
                    at(x - 1, y), at(x + 1, y), at(x, y - 1), at(x, y + 1)};
            }
        }
    });
    return neighbours;
}

// How many of the four neighbours of pixel `index` the same side has taken.
int neighboursTaken(const std::vector<std::array<std::int32_t, 4>>& neighbours, std::int32_t index,
                    const std::vector<std::uint8_t>& taken, std::uint8_t side) {
    int count = 0;
    for (const std::int32_t n : neighbours[static_cast<std::size_t>(index)]) {
        count += taken[static_cast<std::size_t>(n)] == side ? 1 : 0;
    }
    return count;
}

// Takes the next pixel of group g: of the first members not taken, those whose front lies
// within the tolerance of the first one's, and no more than a band of the tolerance's width
// about a round dot of the group's size holds, the one that adds least to the blurred tone's
// error and its own centre's (ties to the earlier); nullopt when the group has none left.
std::optional<std::int32_t> takeNext(const Groups& groups, std::size_t g, const Chooser& chooser,
                                     Growth& growth, std::vector<std::uint8_t>& taken,
                                     std::uint8_t side) {
    const auto isTaken = [&](std::size_t m) {
        return taken[static_cast<std::size_t>(groups.members[m].index)] != 0;
    };
    std::vector<std::size_t>& ahead = growth.ahead[g];
    std::erase_if(ahead, isTaken);
    while (ahead.size() < kMostWeighed && growth.rest[g] < groups.start[g + 1]) {
        const std::size_t m = growth.rest[g]++;
        if (!isTaken(m)) {
            ahead.push_back(m);
        }
    }
    if (ahead.empty()) {
        return std::nullopt;
    }
    const Moments& own = growth.moments[g];
    const Change change = chooser.coupling.change(chooser.coupling.field(g, growth.moments),
                                                  chooser.anchor, own[0], own[1]);
    // A dot's pixel that touches no black one would stand alone: taken only when nothing else
    // can be. (A hole's first pixels stand alone in the black by nature.)
    const auto cost = [&](const Member& member) {
        const int touching = neighboursTaken(chooser.neighbours, member.index, taken, side);
        return std::pair{side == 1 && growth.count[g] > 0 && touching == 0,
                         change.at(static_cast<double>(member.du) * chooser.toPixels,
                                   static_cast<double>(member.dv) * chooser.toPixels) +
                             chooser.compactness * (4 - 2 * touching)};
    };
    const double perimeter =
        2 * std::sqrt(std::numbers::pi *
                      static_cast<double>(std::max<std::int64_t>(growth.count[g], 1)));
    const std::size_t band = std::min(
        ahead.size(), static_cast<std::size_t>(std::ceil(chooser.tolerance * perimeter)) + 1);
    const double limit = groups.members[ahead[0]].front + chooser.frontTolerance;
    std::size_t best = 0;
    auto lowest = cost(groups.members[ahead[0]]);
    for (std::size_t m = 1; m < band; ++m) {
        const Member& member = groups.members[ahead[m]];
        if (member.front > limit) {
            break;
        }
        const auto value = cost(member);
        if (value < lowest) {
            best = m;
            lowest = value;
        }
    }
    const Member& chosen = groups.members[ahead[best]];
    taken[static_cast<std::size_t>(chosen.index)] = side;
    ahead.erase(ahead.begin() + static_cast<std::ptrdiff_t>(best));
    ++growth.count[g];
    const Moments o = momentsOf(static_cast<double>(chosen.du) * chooser.toPixels,
                                static_cast<double>(chosen.dv) * chooser.toPixels);
    for (std::size_t m = 0; m < kMoments; ++m) {
        growth.moments[g][m] += o[m];
    }
    return chosen.index;
}

// Deals `levels` levels, `first`, first + step, ... (step +1 or -1), one pixel a level, to the
// groups one at a time in the given order, round after round; a group with nothing left passes
// its turn. Returns how many levels were dealt (fewer only when every group runs out).
std::int64_t dealLevels(const Groups& groups, const std::vector<std::int32_t>& order,
                        const Chooser& chooser, std::vector<std::uint8_t>& taken, std::uint8_t side,
                        std::int64_t first, std::int64_t step, std::int64_t levels,
                        std::vector<std::int32_t>& ranks) {
    Growth growth(groups);
    const std::size_t count = order.size();
    std::size_t next = 0;
    std::int64_t dealt = 0;
    const auto turn = [&]() {
        for (std::size_t tries = 0; tries < count; ++tries) {
            const auto g = static_cast<std::size_t>(order[next++ % count]);
            if (const auto index = takeNext(groups, g, chooser, growth, taken, side)) {
                ranks[static_cast<std::size_t>(*index)] =
                    static_cast<std::int32_t>(first + step * dealt);
                return true;
            }
        }
        return false;
    };
    while (dealt < levels && turn()) {
        ++dealt;
    }
    return dealt;
}

// The white pixels the dots left (taken 0), shared among the holes so that each holds the
// same number, within one, the extra ones to the first holes of the order. Each hole starts
// with the pixels of its own quarter-cells; then, while a hole holds too many, pixels pass
// along the shortest chain of touching holes to one that holds too few, each pass giving the
// pixel of the giving hole that touches the taking one nearest that one's centre. Updates
// holeOf and the passed pixels' offsets in holes (indexed by pixel).
void shareWhite(std::vector<Member>& holes, std::vector<std::int32_t>& holeOf,
                const std::vector<std::uint8_t>& taken, const std::vector<std::int32_t>& order,
                const Chooser& chooser) {
    const std::size_t groups = order.size();
    std::vector<std::vector<std::int32_t>> members(groups);
    std::int64_t white = 0;
    for (std::size_t at = 0; at < holes.size(); ++at) {
        if (taken[at] == 0) {
            members[static_cast<std::size_t>(holeOf[at])].push_back(static_cast<std::int32_t>(at));
            ++white;
        }
    }
    const auto groupCount = static_cast<std::int64_t>(groups);
    std::vector<std::int64_t> share(groups, white / groupCount);
    for (std::int64_t n = 0; n < white % groupCount; ++n) {
        ++share[static_cast<std::size_t>(order[static_cast<std::size_t>(n)])];
    }
    const auto held = [&](std::size_t h) { return static_cast<std::int64_t>(members[h].size()); };
    // Moves one pixel of hole `from` that touches hole `to` into it, if one touches it.
    const auto pass = [&](std::size_t from, std::size_t to) {
        std::optional<std::size_t> best;
        std::array<std::int64_t, 2> bestOffset{};
        std::int64_t nearest = 0;
        for (std::size_t n = 0; n < members[from].size(); ++n) {
            const auto at = static_cast<std::size_t>(members[from][n]);
            for (std::size_t d = 0; d < 4; ++d) {
                const auto q = static_cast<std::size_t>(chooser.neighbours[at][d]);
                if (taken[q] != 0 || holeOf[q] != static_cast<std::int32_t>(to)) {
                    continue;
                }
                const std::array<std::int64_t, 2> offset{holes[q].du - chooser.steps[d][0],
                                                         holes[q].dv - chooser.steps[d][1]};
                const std::int64_t distance = offset[0] * offset[0] + offset[1] * offset[1];
                if (!best || distance < nearest) {
                    best = n;
                    bestOffset = offset;
                    nearest = distance;
                }
                break;
            }
        }
        if (!best) {
            return;
        }
        const auto at = static_cast<std::size_t>(members[from][*best]);
        members[from].erase(members[from].begin() + static_cast<std::ptrdiff_t>(*best));
        members[to].push_back(static_cast<std::int32_t>(at));
        holeOf[at] = static_cast<std::int32_t>(to);
        holes[at].du = bestOffset[0];
        holes[at].dv = bestOffset[1];
    };
    // The nearest hole, by touching holes, from `start` that holds too few, and the hole each
    // hole on the way was reached from.
    std::vector<std::size_t> reachedFrom(groups);
    const auto shortOne = [&](std::size_t start) -> std::optional<std::size_t> {
        std::vector<bool> seen(groups, false);
        std::vector<std::size_t> queue{start};
        seen[start] = true;
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const std::size_t h = queue[head];
            for (const std::int32_t index : members[h]) {
                for (const std::int32_t q : chooser.neighbours[static_cast<std::size_t>(index)]) {
                    if (taken[static_cast<std::size_t>(q)] != 0) {
                        continue;
                    }
                    const auto n = static_cast<std::size_t>(holeOf[static_cast<std::size_t>(q)]);
                    if (seen[n]) {
                        continue;
                    }
                    seen[n] = true;
                    reachedFrom[n] = h;
                    if (held(n) < share[n]) {
                        return n;
                    }
                    queue.push_back(n);
                }
            }
        }
        return std::nullopt;
    };
    for (bool moved = true; moved;) {
        moved = false;
        for (const std::int32_t start : order) {
            const auto giver = static_cast<std::size_t>(start);
            if (held(giver) <= share[giver]) {
                continue;
            }
            const std::optional<std::size_t> taker = shortOne(giver);
            if (!taker) {
                continue;
            }
            // Passed from the giver on: a hole that takes a pixel keeps every pixel it had, so
            // each pass along the chain still finds the pixel that touches the next hole.
            std::vector<std::size_t> chain{*taker};
            while (chain.back() != giver) {
                chain.push_back(reachedFrom[chain.back()]);
            }
            for (std::size_t n = chain.size() - 1; n > 0; --n) {
                pass(chain[n], chain[n - 1]);
            }
            moved = true;
        }
    }
}

}  // namespace

std::vector<std::int32_t> dispersedOrder(std::int32_t cellsPerSide) {
    const std::int32_t k = std::max(cellsPerSide, 1);
    const auto count = static_cast<std::size_t>(k) * static_cast<std::size_t>(k);
    std::vector<double> energy(count, 0);
    std::vector<bool> placed(count, false);
    std::vector<std::int32_t> order;
    order.reserve(count);
    const auto torusApart = [k](std::int32_t p, std::int32_t q) {
        const std::int32_t d = std::abs(p - q) % k;
        return std::min(d, k - d);
    };
    // Equal energies are common on a torus: they go to the place first in a fixed scrambled
    // order of the places, not to the first in its row, which would fill rows first.
    const auto scrambled = [](std::size_t c) { return (c * kScramble) % kScrambleModulus; };
    for (std::size_t n = 0; n < count; ++n) {
        std::size_t best = count;
        for (std::size_t c = 0; c < count; ++c) {
            if (placed[c]) {
                continue;
            }
            if (best == count || energy[c] < energy[best] - kEqualEnergy ||
                (energy[c] <= energy[best] + kEqualEnergy && scrambled(c) < scrambled(best))) {
                best = c;
            }
        }
        placed[best] = true;
        order.push_back(static_cast<std::int32_t>(best));
        const auto placedAt = static_cast<std::int32_t>(best);
        for (std::int32_t c = 0; c < k * k; ++c) {
            const std::int32_t dx = torusApart(c % k, placedAt % k);
            const std::int32_t dy = torusApart(c / k, placedAt / k);
            const double band = (dx == 0 ? kBandEnergy : 0) + (dy == 0 ? kBandEnergy : 0);
            energy[static_cast<std::size_t>(c)] +=
                band + std::exp(-(dx * dx + dy * dy) / (2 * kDispersalSigma * kDispersalSigma));
        }
    }
    return order;
}

std::vector<std::int32_t> balancedRanks(const SuperCell& cell) {
    const std::int64_t k = cell.cellsPerSide;
    const std::int64_t pixels = cell.a * cell.a + cell.b * cell.b;
    const std::int64_t twoN = 2 * pixels;
    const auto groupCount = static_cast<std::size_t>(k * k);
    const auto size = static_cast<std::size_t>(pixels);

    std::vector<Member> dots(size);
    std::vector<Member> holes(size);
    std::vector<std::int32_t> dotOf(size);
    std::vector<std::int32_t> holeOf(size);
    const SpotShapeDrawing& shape = drawingOf(cell.shape);
    forEachBand(cell.rows, 16, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t y = begin; y < end; ++y) {
            for (std::int64_t x = 0; x < cell.repeat; ++x) {
                // Doubled cell coordinates: a cell spans 2N, dots at multiples of 2N.
                const std::int64_t u = k * (cell.a * (2 * x + 1) + cell.b * (2 * y + 1));
                const std::int64_t v = k * (cell.a * (2 * y + 1) - cell.b * (2 * x + 1)) -
                                       waveShift(u, twoN, k, cell.waveCycles, cell.waveAmplitude);
                // The dot whose centre is nearest along both axes (offsets in (-N, N]), as
                // ToneScreen::dotOf finds it, and the hole whose centre is (offsets in [-N, N)).
                const std::int64_t i = floorDiv(u + pixels - 1, twoN);
                const std::int64_t j = floorDiv(v + pixels - 1, twoN);
                const std::int64_t du = u - i * twoN;
                const std::int64_t dv = v - j * twoN;
                const std::int64_t hi = floorDiv(u, twoN);
                const std::int64_t hj = floorDiv(v, twoN);
                const std::int64_t index = y * cell.repeat + x;
                const auto at = static_cast<std::size_t>(index);
                const std::int64_t key = shape.spotKey(std::abs(du), std::abs(dv), pixels);
                const double front = shape.frontDistance(std::abs(du), std::abs(dv), pixels);
                dots[at] = {key, front, du, dv, static_cast<std::int32_t>(index)};
                holes[at] = {-key, -front, u - (2 * hi + 1) * pixels, v - (2 * hj + 1) * pixels,
                             static_cast<std::int32_t>(index)};
                dotOf[at] = static_cast<std::int32_t>(floorMod(i, k) + k * floorMod(j, k));
                holeOf[at] = static_cast<std::int32_t>(floorMod(hi, k) + k * floorMod(hj, k));
            }
        }
    });
    const std::vector<std::int32_t> order = dispersedOrder(static_cast<std::int32_t>(k));
    std::vector<std::int32_t> ranks(size, -1);
    const double cellSide = std::sqrt(static_cast<double>(pixels)) / static_cast<double>(k);
    const Coupling coupling(k, cellSide, cell.blurSigma);
    const std::vector<std::array<std::int32_t, 4>> neighbours = neighboursOf(cell);
    const std::int64_t step = 2 * k;
    const Chooser chooser{
        coupling,
        cellSide / static_cast<double>(twoN),
        kFrontTolerance,
        std::min(kFrontReach, kFrontReachOfCell * cellSide) * static_cast<double>(twoN) / cellSide,
        coupling.unit() * kAnchor,
        coupling.unit() * kCompactness,
        neighbours,
        {{{-step * cell.a, step * cell.b},
          {step * cell.a, -step * cell.b},
          {-step * cell.b, -step * cell.a},
          {step * cell.b, step * cell.a}}}};
    // The holes' levels are a whole number of rounds, about half of them, so that near either
    // end the holes holding an extra pixel are the first (or the last) of the order.
    const auto cells = static_cast<std::int64_t>(groupCount);
    const std::int64_t holeLevels = cells * ((pixels + cells) / (2 * cells));
    std::vector<std::uint8_t> taken(size, 0);
    const std::int64_t black = dealLevels(groupAndSort(std::move(dots), dotOf, groupCount), order,
                                          chooser, taken, 1, 0, 1, pixels - holeLevels, ranks);
    shareWhite(holes, holeOf, taken, order, chooser);
    std::vector<Member> white;
    std::vector<std::int32_t> whiteOf;
    for (std::size_t at = 0; at < size; ++at) {
        if (taken[at] == 0) {
            white.push_back(holes[at]);
            whiteOf.push_back(holeOf[at]);
        }
    }
    dealLevels(groupAndSort(std::move(white), whiteOf, groupCount), order, chooser, taken, 2,
               pixels - 1, -1, pixels - black, ranks);
    return ranks;
}

}  // namespace halvo::screens
