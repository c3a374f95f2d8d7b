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
#include "growth_kernels.h"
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
static_assert(kMostWeighed <= kPolynomialPoints);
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
// Where dots meet their holes, the levels from kMeetingBelow of them below the meeting (above the
// levels whose dots must hold the same count within one) to kMeetingAbove above it (below the
// levels whose holes must) are ordered by the blurred tone itself. The blur's kernel reaches
// kFieldReach sigma; each black neighbour of a pixel weighs kNeighbourWeight of the kernel's
// peak in its favour, enough to choose among pixels the blur sees alike.
constexpr double kMeetingBelow = 0.035;
constexpr double kMeetingAbove = 0.25;
constexpr double kFieldReach = 3;
constexpr double kNeighbourWeight = 0.1;
// Only where the blur spans fewer pixels than this (600 dpi and coarser) do the pixel steps of
// the fronts show where dots meet; finer sheets keep the dealt order, which is even there.
constexpr double kWidestBlurReordered = 10;
// How far from a line's middle, in pixels, the pixels of its middle row lie.
constexpr double kLineMiddle = 0.5;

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

// The moments of one pixel at offset (x, y) from a dot's ideal centre, in pixels along the cell
// axes.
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

    // The polynomial's value at (xs[m], ys[m]) for every m, as PolynomialValues works it out.
    void valuesAt(const Points& xs, const Points& ys, Points& values) const {
        polynomialValues().chosen(terms_, xs, ys, values);
    }

  private:
    static constexpr std::size_t kSide = kPolynomialSide;
    Polynomial terms_{};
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
        const double scale = 1 / std::sqrt(variance);
        for (std::size_t n = 0; n < scalePowers_.size(); ++n) {
            scalePowers_[n] = std::pow(-scale, static_cast<int>(n));
        }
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
        for (std::size_t r = 0; r < kMoments; ++r) {
            for (std::size_t c = 0; c < kMoments; ++c) {
                selfTerms_.add({kOrders[r][0] + kOrders[c][0], kOrders[r][1] + kOrders[c][1]},
                               self_.k[r * kMoments + c]);
            }
        }
        // Each entry's K by columns, a column's rows side by side, for field().
        fieldKernels_.assign(entries_.size() * kMoments * kFieldLanes, 0.0);
        for (std::size_t n = 0; n < entries_.size(); ++n) {
            for (std::size_t c = 0; c < kMoments; ++c) {
                for (std::size_t r = 0; r < kMoments; ++r) {
                    fieldKernels_[(n * kMoments + c) * kFieldLanes + r] =
                        entries_[n].k[r * kMoments + c];
                }
            }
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

    // F_d for dot g (i + k j) of the super-cell, from the moments of every dot. Each row r
    // sums, entry after entry, K's row times the reached dot's moments, taken column after
    // column; the rows are worked side by side.
    Moments field(std::size_t g, const std::vector<Moments>& moments) const {
        Moments f{};
        fieldSum_(fieldKernels_.data(), neighbours_.data() + g * entries_.size(), entries_.size(),
                  moments.data(), f);
        return f;
    }

    // 2 o^T f + o^T K(0) o for o the moments of one pixel at (x, y), plus the anchor's
    // 2 a (x s_x + y s_y) + a (x^2 + y^2), as a polynomial in x and y.
    Change change(const Moments& f, double anchor, double sx, double sy) const {
        // K(0)'s terms of the second and higher degrees come before f's (as they would, f's
        // terms being added row after row with K(0)'s after them); those of the first degree
        // are f's alone.
        Change p = selfTerms_;
        for (std::size_t r = 0; r < kMoments; ++r) {
            p.add(kOrders[r], 2 * f[r]);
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
    void add(Entry& entry, double x, double y, double variance) const {
        const double scale = 1 / std::sqrt(variance);
        const double h = std::exp(-(x * x + y * y) / (2 * variance));
        for (std::size_t r = 0; r < kMoments; ++r) {
            for (std::size_t c = 0; c < kMoments; ++c) {
                const int mx = kOrders[r][0] + kOrders[c][0];
                const int my = kOrders[r][1] + kOrders[c][1];
                const int orderOfN = kOrders[c][0] + kOrders[c][1];
                const auto order = static_cast<std::size_t>(mx) + static_cast<std::size_t>(my);
                const double derivative =
                    h * scalePowers_[order] * hermite(mx, x * scale) * hermite(my, y * scale);
                entry.k[r * kMoments + c] += kCoefficients[r] * kCoefficients[c] *
                                             (orderOfN % 2 == 0 ? 1.0 : -1.0) * derivative;
            }
        }
    }

    // The highest order of K's derivatives: of a product of two second moments.
    static constexpr std::size_t kHighestOrder = 4;

    std::vector<Entry> entries_;
    std::vector<double> fieldKernels_;
    FieldSum fieldSum_ = fieldSums().chosen;
    std::vector<std::int32_t> neighbours_;
    Entry self_{};
    Change selfTerms_;
    // (-1 / sqrt(variance))^n for the orders n of K's derivatives.
    std::array<double, kHighestOrder + 1> scalePowers_{};
};

// The dots (or holes) growing through their sorted members: for each, the members not yet
// taken that it may weigh next (kMostWeighed of them, in order), where the rest begin, how many
// it took and their moments. And, by place among the members (a group's lie together in
// memory): whether a member's pixel is taken, how many of its four neighbours the growing side
// holds, and the places of its four neighbours (-1 for a pixel of no member); `taken` changes
// only through the growth from here on.
struct Growth {
    Growth(const Groups& groups, const std::vector<std::array<std::int32_t, 4>>& neighbours,
           const std::vector<std::uint8_t>& taken, std::uint8_t side)
        : ahead(groups.start.size() - 1),
          rest(groups.start.begin(), groups.start.end() - 1),
          count(groups.start.size() - 1, 0),
          moments(groups.start.size() - 1),
          last(groups.start.size() - 1),
          memberTaken(groups.members.size(), 0),
          touching(groups.members.size(), 0),
          neighbourPlaces(groups.members.size()) {
        std::vector<std::int32_t> placeOf(neighbours.size(), -1);
        for (std::size_t m = 0; m < groups.members.size(); ++m) {
            placeOf[static_cast<std::size_t>(groups.members[m].index)] =
                static_cast<std::int32_t>(m);
        }
        tbb::parallel_for(std::size_t{0}, groups.members.size(), [&](std::size_t m) {
            const auto at = static_cast<std::size_t>(groups.members[m].index);
            memberTaken[m] = taken[at] != 0 ? 1 : 0;
            for (std::size_t d = 0; d < 4; ++d) {
                const auto n = static_cast<std::size_t>(neighbours[at][d]);
                neighbourPlaces[m][d] = placeOf[n];
                if (taken[n] == side) {
                    ++touching[m];
                }
            }
        });
    }
    std::vector<std::vector<std::size_t>> ahead;
    std::vector<std::size_t> rest;
    std::vector<std::int64_t> count;
    std::vector<Moments> moments;
    std::vector<std::optional<std::size_t>> last;  // the member each group took last
    std::vector<std::uint8_t> memberTaken;
    std::vector<std::uint8_t> touching;
    std::vector<std::array<std::int32_t, 4>> neighbourPlaces;
    // The offsets of the members weighed and what each adds, kept from take to take (points
    // past those weighed hold earlier ones, worked out and never read).
    Points xs{};
    Points ys{};
    Points changes{};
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
    // Whether a group is a segment of a straight line that fills its middle row first: where
    // the eye tells the lines apart (a cell spans more than the blur's sigma), they must be
    // whole. (A wave's offsets follow its sine, not the distance from its middle.)
    bool lines;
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

// For a segment of a line: moves to the front of group g's members weighed those of its middle
// row (within half a pixel of the line's middle) not yet taken that lie nearest the middle, of
// those on both sides of it the ones before it (dv < 0) first; returns how many they are, 0 once
// the middle row is full. Every segment of a line holds the same offsets from the middle, so
// all fill the same pixels of it first and the line stays whole from its first levels on.
std::size_t lineBand(const Groups& groups, std::size_t g, const Chooser& chooser, Growth& growth) {
    std::vector<std::size_t>& ahead = growth.ahead[g];
    const auto inMiddle = [&](std::size_t m) {
        return static_cast<double>(std::abs(groups.members[m].dv)) * chooser.toPixels <=
               kLineMiddle;
    };
    const auto middle = std::stable_partition(ahead.begin(), ahead.end(), inMiddle);
    if (middle == ahead.begin()) {
        return 0;
    }
    std::int64_t nearest = groups.members[ahead[0]].key;
    for (auto m = ahead.begin(); m != middle; ++m) {
        nearest = std::min(nearest, groups.members[*m].key);
    }
    const auto row = std::stable_partition(
        ahead.begin(), middle, [&](std::size_t m) { return groups.members[m].key == nearest; });
    const auto before = std::stable_partition(
        ahead.begin(), row, [&](std::size_t m) { return groups.members[m].dv < 0; });
    return static_cast<std::size_t>((before != ahead.begin() ? before : row) - ahead.begin());
}

// Takes the next pixel of group g: of the first members not taken, those whose front lies
// within the tolerance of the first one's, and no more than a band of the tolerance's width
// about a round dot of the group's size holds, the one that adds least to the blurred tone's
// error and its own centre's (ties to the earlier); nullopt when the group has none left.
std::optional<std::int32_t> takeNext(const Groups& groups, std::size_t g, const Chooser& chooser,
                                     Growth& growth, std::vector<std::uint8_t>& taken,
                                     std::uint8_t side) {
    const auto isTaken = [&](std::size_t m) { return growth.memberTaken[m] != 0; };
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
    const double perimeter =
        2 * std::sqrt(std::numbers::pi *
                      static_cast<double>(std::max<std::int64_t>(growth.count[g], 1)));
    std::size_t band = std::min(
        ahead.size(), static_cast<std::size_t>(std::ceil(chooser.tolerance * perimeter)) + 1);
    const double limit = groups.members[ahead[0]].front + chooser.frontTolerance;
    for (std::size_t m = 1; m < band; ++m) {
        if (groups.members[ahead[m]].front > limit) {
            band = m;
            break;
        }
    }
    // Along a line's middle row the blur alone chooses: the row is whole at its end, however
    // its pixels came.
    bool alongMiddle = false;
    if (chooser.lines) {
        if (const std::size_t row = lineBand(groups, g, chooser, growth); row > 0) {
            band = row;
            alongMiddle = true;
        }
    }
    std::size_t best = 0;
    // With one member to weigh, it is the one taken, whatever it adds.
    if (band > 1) {
        const Moments& own = growth.moments[g];
        const Change change = chooser.coupling.change(chooser.coupling.field(g, growth.moments),
                                                      chooser.anchor, own[0], own[1]);
        Points& changes = growth.changes;
        for (std::size_t m = 0; m < band; ++m) {
            const Member& member = groups.members[ahead[m]];
            growth.xs[m] = static_cast<double>(member.du) * chooser.toPixels;
            growth.ys[m] = static_cast<double>(member.dv) * chooser.toPixels;
        }
        change.valuesAt(growth.xs, growth.ys, changes);
        // A dot's pixel that touches no black one would stand alone: taken only when nothing
        // else can be. (A hole's first pixels stand alone in the black by nature.)
        const auto cost = [&](std::size_t m) {
            const int touching = growth.touching[ahead[m]];
            if (alongMiddle) {
                return std::pair{false, changes[m]};
            }
            return std::pair{side == 1 && growth.count[g] > 0 && touching == 0,
                             changes[m] + chooser.compactness * (4 - 2 * touching)};
        };
        auto lowest = cost(0);
        for (std::size_t m = 1; m < band; ++m) {
            const auto value = cost(m);
            if (value < lowest) {
                best = m;
                lowest = value;
            }
        }
    }
    const Member& chosen = groups.members[ahead[best]];
    taken[static_cast<std::size_t>(chosen.index)] = side;
    growth.memberTaken[ahead[best]] = 1;
    // Each pixel is its neighbours' neighbour as often as they are its own.
    for (const std::int32_t place : growth.neighbourPlaces[ahead[best]]) {
        if (place >= 0) {
            ++growth.touching[static_cast<std::size_t>(place)];
        }
    }
    growth.last[g] = ahead[best];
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
    Growth growth(groups, chooser.neighbours, taken, side);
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

// How many of the four neighbours of pixel `index` the same side has taken.
int neighboursTaken(const std::vector<std::array<std::int32_t, 4>>& neighbours, std::int32_t index,
                    const std::vector<std::uint8_t>& taken, std::uint8_t side) {
    int count = 0;
    for (const std::int32_t n : neighbours[static_cast<std::size_t>(index)]) {
        count += taken[static_cast<std::size_t>(n)] == side ? 1 : 0;
    }
    return count;
}

// The black of the super-cell's torus seen through a Gaussian blur, kept as pixels turn black.
// The kernel reaches kFieldReach sigma each way (1 at its centre); every copy of it on the
// torus counts, so a small super-cell sees its own pixels again through its wrap.
class BlurredField {
  public:
    BlurredField(const SuperCell& cell, double sigma)
        : repeat_(cell.repeat),
          rows_(cell.rows),
          shift_(cell.shift),
          reach_(static_cast<std::int64_t>(std::ceil(kFieldReach * sigma))),
          field_(static_cast<std::size_t>(cell.repeat * cell.rows), 0) {
        for (std::int64_t d = -reach_; d <= reach_; ++d) {
            weights_.push_back(std::exp(-static_cast<double>(d * d) / (2 * sigma * sigma)));
        }
    }

    // Sets the field to the blur of the pixels whose `state` (by index) is `black`.
    void fill(const std::vector<std::uint8_t>& state, std::uint8_t black) {
        std::vector<double> across(field_.size(), 0);
        forEachBand(rows_, 4, [&](std::int64_t begin, std::int64_t end) {
            for (std::int64_t y = begin; y < end; ++y) {
                for (std::int64_t x = 0; x < repeat_; ++x) {
                    if (state[static_cast<std::size_t>(y * repeat_ + x)] != black) {
                        continue;
                    }
                    std::int64_t column = floorMod(x - reach_, repeat_);
                    for (const double weight : weights_) {
                        across[static_cast<std::size_t>(y * repeat_ + column)] += weight;
                        column = column + 1 == repeat_ ? 0 : column + 1;
                    }
                }
            }
        });
        forEachBand(rows_, 4, [&](std::int64_t begin, std::int64_t end) {
            for (std::int64_t y = begin; y < end; ++y) {
                for (std::int64_t x = 0; x < repeat_; ++x) {
                    double sum = 0;
                    for (std::int64_t d = -reach_; d <= reach_; ++d) {
                        sum += weights_[static_cast<std::size_t>(d + reach_)] *
                               across[static_cast<std::size_t>(indexOf(x, y + d))];
                    }
                    field_[static_cast<std::size_t>(y * repeat_ + x)] = sum;
                }
            }
        });
    }

    // Adds the kernel about pixel `index`.
    void add(std::int32_t index) {
        const std::int64_t x = index % repeat_;
        const std::int64_t y = index / repeat_;
        for (std::int64_t d = -reach_; d <= reach_; ++d) {
            const std::int64_t start = indexOf(x - reach_, y + d);
            const std::int64_t rowStart = start - start % repeat_;
            std::int64_t column = start - rowStart;
            const double across = weights_[static_cast<std::size_t>(d + reach_)];
            for (const double weight : weights_) {
                field_[static_cast<std::size_t>(rowStart + column)] += across * weight;
                column = column + 1 == repeat_ ? 0 : column + 1;
            }
        }
    }

    double at(std::int32_t index) const { return field_[static_cast<std::size_t>(index)]; }

  private:
    // The index of the pixel at column x, row y of the sheet, both of any size.
    std::int64_t indexOf(std::int64_t x, std::int64_t y) const {
        const std::int64_t turns = floorDiv(y, rows_);
        return (y - turns * rows_) * repeat_ + floorMod(x + turns * shift_, repeat_);
    }

    std::int64_t repeat_;
    std::int64_t rows_;
    std::int64_t shift_;
    std::int64_t reach_;
    std::vector<double> weights_;
    std::vector<double> field_;
};

// Orders again the pixels ranked first to last - 1, those about where the dots meet their
// holes, by the tone the eye sees: each next level turns black, of the band's pixels still
// white that touch a black one, the one where the blurred black less what its black neighbours
// weigh is lowest (ties to the lower index); only when none touches a black one may any start
// anew. So the levels where dots join and holes part stay even to the eye, however the spot
// function's fronts fall on the pixels. The levels below first and from last up keep their
// pixels; the result depends only on the ranks and the super-cell.
void evenTheMeeting(std::vector<std::int32_t>& ranks, const SuperCell& cell,
                    const std::vector<std::array<std::int32_t, 4>>& neighbours, std::int64_t first,
                    std::int64_t last) {
    constexpr std::uint8_t kWhite = 0;
    constexpr std::uint8_t kBlack = 1;
    constexpr std::uint8_t kBand = 2;
    std::vector<std::uint8_t> state(ranks.size(), kWhite);
    for (std::size_t at = 0; at < ranks.size(); ++at) {
        state[at] = ranks[at] < first ? kBlack : (ranks[at] < last ? kBand : kWhite);
    }
    BlurredField field(cell, cell.blurSigma);
    field.fill(state, kBlack);
    struct Entry {
        double score;
        std::int32_t index;
        std::uint32_t version;
    };
    const auto later = [](const Entry& p, const Entry& q) {
        return p.score != q.score ? p.score > q.score : p.index > q.index;
    };
    std::vector<Entry> heap;
    // Only an entry of a pixel's latest version counts: its black neighbours change its score.
    std::vector<std::uint32_t> version(ranks.size(), 0);
    const auto score = [&](std::int32_t index) {
        return field.at(index) -
               kNeighbourWeight * neighboursTaken(neighbours, index, state, kBlack);
    };
    const auto offer = [&](std::int32_t index, bool alone) {
        const auto at = static_cast<std::size_t>(index);
        if (state[at] == kBand &&
            (alone || neighboursTaken(neighbours, index, state, kBlack) > 0)) {
            heap.push_back({score(index), index, ++version[at]});
            std::push_heap(heap.begin(), heap.end(), later);
        }
    };
    for (std::size_t at = 0; at < ranks.size(); ++at) {
        offer(static_cast<std::int32_t>(at), false);
    }
    for (std::int64_t level = first; level < last;) {
        if (heap.empty()) {
            for (std::size_t at = 0; at < ranks.size(); ++at) {
                offer(static_cast<std::int32_t>(at), true);
            }
        }
        std::pop_heap(heap.begin(), heap.end(), later);
        const Entry top = heap.back();
        heap.pop_back();
        const auto at = static_cast<std::size_t>(top.index);
        if (state[at] != kBand || top.version != version[at]) {
            continue;
        }
        // The field only grows, so every entry's score is at most its pixel's: an entry whose
        // score rose past the next one's goes back at its new score.
        if (const Entry now{score(top.index), top.index, top.version};
            now.score > top.score && !heap.empty() && later(now, heap.front())) {
            heap.push_back(now);
            std::push_heap(heap.begin(), heap.end(), later);
            continue;
        }
        state[at] = kBlack;
        ranks[at] = static_cast<std::int32_t>(level++);
        field.add(top.index);
        for (const std::int32_t n : neighbours[at]) {
            offer(n, false);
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
        cell.shape == SpotShape::Line && cellSide > cell.blurSigma,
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
    if (cell.blurSigma < kWidestBlurReordered) {
        const auto share = [&](double fraction) {
            return static_cast<std::int64_t>(std::llround(fraction * static_cast<double>(pixels)));
        };
        evenTheMeeting(ranks, cell, neighbours,
                       std::max<std::int64_t>(black - share(kMeetingBelow), 0),
                       std::min(black + share(kMeetingAbove), pixels));
    }
    return ranks;
}

}  // namespace halvo::screens
