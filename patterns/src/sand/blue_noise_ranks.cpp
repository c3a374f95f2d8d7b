#include "blue_noise_ranks.h"

#include <tbb/parallel_invoke.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <utility>

namespace halvo::sand {

namespace {

// The blur's weights are integers, this at the centre, so sums of them are exact in any order.
constexpr double kCentreWeight = 1 << 30;

// A band keeps the blur of the band above while the sigma it wants is no more than this many
// times that blur's.
constexpr double kSigmaStep = 1.1;

// An index of the field's arrays, computed in 32 bits (a side is at most 1024).
constexpr std::size_t slot(std::int32_t index) {
    return static_cast<std::size_t>(index);
}

// A step of splitmix64: a fixed sequence for a seed on every machine.
std::uint64_t nextRandom(std::uint64_t& state) {
    state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31U);
}

// A permutation of 0 .. cells - 1 drawn from the seed: the order that breaks ties.
std::vector<std::uint32_t> tieOrderFor(std::size_t cells, std::uint64_t seed) {
    std::vector<std::uint32_t> order(cells);
    std::iota(order.begin(), order.end(), 0U);
    std::uint64_t state = seed;
    for (std::size_t i = cells; i > 1; --i) {
        std::swap(order[i - 1], order[nextRandom(state) % i]);
    }
    return order;
}

enum class Role : std::uint8_t {
    Outside,    // neither in the pattern nor free to join it
    Member,     // a pixel of the pattern
    Candidate,  // free to join the pattern
};

// The members of a pattern on a side x side torus blurred by a Gaussian, with the tightest
// cluster (the member of most energy) and the largest void (the candidate of least energy)
// kept in a quadtree of the cells, so that each is found at once after a change.
class VoidClusterField {
  public:
    VoidClusterField(std::int32_t side, std::uint64_t seed)
        : side_(side),
          mask_(side - 1),
          levels_(std::countr_zero(static_cast<std::uint32_t>(side))),
          roles_(cellCount(), Role::Outside),
          energy_(cellCount(), 0),
          tieOrder_(tieOrderFor(cellCount(), seed)) {
        for (std::int32_t level = 1; level <= levels_; ++level) {
            const auto nodes = slot(side >> level) * slot(side >> level);
            cluster_.emplace_back(nodes, -1);
            void_.emplace_back(nodes, -1);
        }
    }

    std::int32_t side() const { return side_; }

    std::size_t cellCount() const { return slot(side_) * slot(side_); }

    Role role(std::int32_t cell) const { return roles_[slot(cell)]; }

    // Sets a role without touching the energies: rebuild() must follow before the next search.
    void setRole(std::int32_t cell, Role role) { roles_[slot(cell)] = role; }

    // The kernel: weights by squared distance (0 past the table), out to reach along either
    // axis, and no further than half the torus less one.
    void setKernel(std::vector<std::int64_t> bySquaredDistance, std::int32_t reach) {
        reach_ = std::min(reach, side_ / 2 - 1);
        kernel_.assign(slot((2 * reach_ + 1) * (2 * reach_ + 1)), 0);
        for (std::int32_t dy = -reach_; dy <= reach_; ++dy) {
            for (std::int32_t dx = -reach_; dx <= reach_; ++dx) {
                const auto squared = slot(dx * dx + dy * dy);
                kernel_[slot((dy + reach_) * (2 * reach_ + 1) + dx + reach_)] =
                    squared < bySquaredDistance.size() ? bySquaredDistance[squared] : 0;
            }
        }
    }

    // Every energy from the members, and the whole quadtree.
    void rebuild() {
        std::ranges::fill(energy_, 0);
        for (std::int32_t cell = 0; cell < static_cast<std::int32_t>(cellCount()); ++cell) {
            if (role(cell) == Role::Member) {
                spread(cell, 1);
            }
        }
        for (std::int32_t level = 1; level <= levels_; ++level) {
            refreshLevel(level, 0, (side_ >> level) - 1, 0, (side_ >> level) - 1);
        }
    }

    // A candidate joins the pattern, or a member leaves it and becomes a candidate.
    void join(std::int32_t cell) {
        setRole(cell, Role::Member);
        spread(cell, 1);
        refreshAround(cell);
    }
    void quit(std::int32_t cell) {
        setRole(cell, Role::Outside);
        spread(cell, -1);
        refreshAround(cell);
    }
    void leave(std::int32_t cell) {
        setRole(cell, Role::Candidate);
        spread(cell, -1);
        refreshAround(cell);
    }

    // From now on only clusters are sought: largestVoid() is no longer kept.
    void forgetVoids() { tracksVoids_ = false; }

    // The member of most energy and the candidate of least, ties to the later and the earlier
    // of the tie order; -1 when there is none.
    std::int32_t tightestCluster() const { return cluster_.back()[0]; }
    std::int32_t largestVoid() const { return void_.back()[0]; }

    std::int64_t energy(std::int32_t cell) const { return energy_[slot(cell)]; }

  private:
    std::int32_t reach() const { return reach_; }

    // Adds sign (1 or -1) times the kernel about cell to the energies; a row of the kernel
    // that does not wrap round the torus is added in one straight run.
    void spread(std::int32_t cell, std::int64_t sign) {
        const std::int32_t x = cell & mask_;
        const std::int32_t y = cell / side_;
        const std::int32_t r = reach_;
        const std::int32_t width = 2 * r + 1;
        const bool straight = x - r >= 0 && x + r < side_;
        for (std::int32_t dy = -r; dy <= r; ++dy) {
            const std::int64_t* weights = &kernel_[slot((dy + r) * width)];
            std::int64_t* row = &energy_[slot(((y + dy) & mask_) * side_)];
            if (straight) {
                std::int64_t* run = row + (x - r);  // NOLINT
                if (sign > 0) {
                    for (std::int32_t i = 0; i < width; ++i) {
                        run[i] += weights[i];  // NOLINT
                    }
                } else {
                    for (std::int32_t i = 0; i < width; ++i) {
                        run[i] -= weights[i];  // NOLINT
                    }
                }
                continue;
            }
            for (std::int32_t dx = -r; dx <= r; ++dx) {
                row[(x + dx) & mask_] += sign * weights[dx + r];  // NOLINT
            }
        }
    }

    std::int32_t tighter(std::int32_t a, std::int32_t b) const {
        if (a < 0 || b < 0) {
            return a < 0 ? b : a;
        }
        const auto ea = energy(a);
        const auto eb = energy(b);
        if (ea != eb) {
            return ea > eb ? a : b;
        }
        return tieOrder_[slot(a)] > tieOrder_[slot(b)] ? a : b;
    }

    std::int32_t emptier(std::int32_t a, std::int32_t b) const {
        if (a < 0 || b < 0) {
            return a < 0 ? b : a;
        }
        const auto ea = energy(a);
        const auto eb = energy(b);
        if (ea != eb) {
            return ea < eb ? a : b;
        }
        return tieOrder_[slot(a)] < tieOrder_[slot(b)] ? a : b;
    }

    // The best cluster and void of node (x, y) of a level, level 0 being the cells.
    std::int32_t clusterOf(std::int32_t level, std::int32_t x, std::int32_t y) const {
        if (level == 0) {
            const std::int32_t cell = y * side_ + x;
            return role(cell) == Role::Member ? cell : -1;
        }
        return cluster_[slot(level - 1)][slot(y * (side_ >> level) + x)];
    }
    std::int32_t voidOf(std::int32_t level, std::int32_t x, std::int32_t y) const {
        if (level == 0) {
            const std::int32_t cell = y * side_ + x;
            return role(cell) == Role::Candidate ? cell : -1;
        }
        return void_[slot(level - 1)][slot(y * (side_ >> level) + x)];
    }

    // Nodes [x0, x1] x [y0, y1] of a level (1 or more) from their children.
    void refreshLevel(std::int32_t level, std::int32_t x0, std::int32_t x1, std::int32_t y0,
                      std::int32_t y1) {
        auto& clusters = cluster_[slot(level - 1)];
        auto& voids = void_[slot(level - 1)];
        const std::int32_t width = side_ >> level;
        for (std::int32_t y = y0; y <= y1; ++y) {
            for (std::int32_t x = x0; x <= x1; ++x) {
                const std::int32_t cx = 2 * x;
                const std::int32_t cy = 2 * y;
                const std::int32_t below = level - 1;
                const auto node = slot(y * width + x);
                clusters[node] = tighter(
                    tighter(clusterOf(below, cx, cy), clusterOf(below, cx + 1, cy)),
                    tighter(clusterOf(below, cx, cy + 1), clusterOf(below, cx + 1, cy + 1)));
                if (tracksVoids_) {
                    voids[node] =
                        emptier(emptier(voidOf(below, cx, cy), voidOf(below, cx + 1, cy)),
                                emptier(voidOf(below, cx, cy + 1), voidOf(below, cx + 1, cy + 1)));
                }
            }
        }
    }

    // The quadtree over the cells whose energy spread(cell) changed.
    void refreshAround(std::int32_t cell) {
        const auto spans = [this](std::int32_t centre) {
            std::vector<std::pair<std::int32_t, std::int32_t>> found;
            const std::int32_t r = reach();
            if (2 * r + 1 >= side_) {
                found.emplace_back(0, side_ - 1);
                return found;
            }
            const std::int32_t first = (centre - r) & mask_;
            const std::int32_t last = (centre + r) & mask_;
            if (first <= last) {
                found.emplace_back(first, last);
            } else {
                found.emplace_back(first, side_ - 1);
                found.emplace_back(0, last);
            }
            return found;
        };
        const auto columns = spans(cell & mask_);
        const auto rows = spans(cell / side_);
        for (const auto& [y0, y1] : rows) {
            for (const auto& [x0, x1] : columns) {
                for (std::int32_t level = 1; level <= levels_; ++level) {
                    refreshLevel(level, x0 >> level, x1 >> level, y0 >> level, y1 >> level);
                }
            }
        }
    }

    std::int32_t side_;
    std::int32_t mask_;
    std::int32_t levels_;
    std::vector<Role> roles_;
    std::vector<std::int64_t> energy_;
    std::vector<std::uint32_t> tieOrder_;
    std::int32_t reach_ = 0;
    bool tracksVoids_ = true;
    std::vector<std::int64_t> kernel_;                // (2 reach + 1)^2 weights, row by row
    std::vector<std::vector<std::int32_t>> cluster_;  // per level from 1: best member
    std::vector<std::vector<std::int32_t>> void_;     // per level from 1: best candidate
};

// The sigma that weighs a band whose lower level holds minority pixels of the cells.
double sigmaFor(const RankTuning& tuning, std::size_t minority, std::size_t cells) {
    if (tuning.fixedSigma > 0) {
        return tuning.fixedSigma;
    }
    const double share =
        static_cast<double>(std::max<std::size_t>(minority, 1)) / static_cast<double>(cells);
    return tuning.sigmaPerSpacing / std::sqrt(share);
}

// The Gaussian blur of sigma as the field's kernel, cut at reachPerSigma sigmas or half the
// torus.
void setKernelFor(VoidClusterField& field, const RankTuning& tuning, double sigma) {
    std::vector<std::int64_t> weights;
    const auto reach = std::min(static_cast<std::int32_t>(std::ceil(tuning.reachPerSigma * sigma)),
                                field.side() / 2 - 1);
    for (std::int32_t d2 = 0; d2 <= 2 * reach * reach; ++d2) {
        const double s = d2 / (sigma * sigma);
        weights.push_back(std::llround(kCentreWeight * std::exp(-0.5 * s)));
    }
    field.setKernel(std::move(weights), reach);
}

// Takes count tightest clusters out of the pattern; they become its candidates.
void thin(VoidClusterField& field, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        field.leave(field.tightestCluster());
    }
}

// Moves the tightest cluster into the largest void while that lowers the pattern's energy, at
// most a few times per candidate. A pattern without members stays so.
void relax(VoidClusterField& field, std::size_t candidates) {
    const std::size_t most = 4 * candidates + 16;
    for (std::size_t i = 0; i < most; ++i) {
        const std::int32_t cluster = field.tightestCluster();
        if (cluster < 0) {
            return;
        }
        field.leave(cluster);
        const std::int32_t emptiest = field.largestVoid();
        if (emptiest == cluster || field.energy(emptiest) >= field.energy(cluster)) {
            field.join(cluster);
            return;
        }
        field.join(emptiest);
    }
}

// The level of each pixel of members, which are the field's members and nothing else: a pixel
// of level l belongs to every nested pattern of more than l pixels. From the full set down,
// the tightest cluster leaves and takes the highest level left, its sigma that of the pattern
// it leaves behind; the blur is changed, and the energies made anew, only when that sigma has
// grown by more than a step. The pixels end outside the pattern.
void levelsOf(VoidClusterField& field, std::size_t members, const RankTuning& tuning,
              std::vector<std::int32_t>& levels) {
    const std::size_t cells = field.cellCount();
    double sigma = 0;
    for (std::size_t left = members; left > 0; --left) {
        const double wanted = sigmaFor(tuning, left - 1, cells);
        if (wanted > sigma * kSigmaStep) {
            sigma = wanted;
            setKernelFor(field, tuning, sigma);
            field.rebuild();
        }
        const std::int32_t cluster = field.tightestCluster();
        levels[slot(cluster)] = static_cast<std::int32_t>(left - 1);
        field.quit(cluster);
    }
}

}  // namespace

std::vector<std::uint32_t> blueNoiseRanks(std::int32_t side, std::uint64_t seed,
                                          const RankTuning& tuning) {
    VoidClusterField field(side, seed);
    const std::size_t cells = field.cellCount();
    const auto all = static_cast<std::int32_t>(cells);
    // The half-tone pattern, thinned from every pixel and relaxed.
    for (std::int32_t cell = 0; cell < all; ++cell) {
        field.setRole(cell, Role::Member);
    }
    setKernelFor(field, tuning, sigmaFor(tuning, cells / 2, cells));
    field.rebuild();
    thin(field, cells / 2);
    relax(field, cells / 2);
    std::vector<std::int32_t> black;
    std::vector<std::int32_t> white;
    for (std::int32_t cell = 0; cell < all; ++cell) {
        (field.role(cell) == Role::Member ? black : white).push_back(cell);
    }
    field.forgetVoids();
    // Black pixels rank by their level below half; white ones turn black from the top of the
    // white levels down. The two colours are ranked at once, each on its own field, each in
    // its own fixed order.
    VoidClusterField whiteField = field;
    for (const std::int32_t cell : white) {
        field.setRole(cell, Role::Outside);
    }
    for (const std::int32_t cell : black) {
        whiteField.setRole(cell, Role::Outside);
    }
    for (const std::int32_t cell : white) {
        whiteField.setRole(cell, Role::Member);
    }
    std::vector<std::int32_t> blackLevels(cells, -1);
    std::vector<std::int32_t> whiteLevels(cells, -1);
    tbb::parallel_invoke([&] { levelsOf(field, black.size(), tuning, blackLevels); },
                         [&] { levelsOf(whiteField, white.size(), tuning, whiteLevels); });
    std::vector<std::uint32_t> ranks(cells);
    for (const std::int32_t cell : black) {
        ranks[slot(cell)] = static_cast<std::uint32_t>(blackLevels[slot(cell)]);
    }
    for (const std::int32_t cell : white) {
        ranks[slot(cell)] = static_cast<std::uint32_t>(all - 1 - whiteLevels[slot(cell)]);
    }
    return ranks;
}

}  // namespace halvo::sand
