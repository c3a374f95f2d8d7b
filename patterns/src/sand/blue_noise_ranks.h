#pragma once

#include <cstdint>
#include <vector>

// The ranks of a blue-noise threshold array, built by void and cluster on a torus.
namespace halvo::sand {

// How the ranks are built. The half-tone pattern is thinned from every pixel by taking away
// the tightest cluster (the pixel of most energy under a Gaussian blur of the pattern) one at
// a time, then relaxed by moving its tightest cluster into its largest void (the free pixel of
// least energy) while that lowers its energy. Each colour's pixels of it are then ranked from
// the full set down: the tightest cluster leaves and takes the highest level left. The blur's
// sigma follows the minority share m of the pattern left behind, sigmaPerSpacing / sqrt(m),
// the spacing of pixels at that share being 1 / sqrt(m), so that a light tone is weighed over
// its own spacing and not a mid-tone's.
struct RankTuning {
    double sigmaPerSpacing = 0.7;
    double fixedSigma = 0.0;     // above 0: this sigma at every level, in place of the above
    double reachPerSigma = 3.0;  // the blur is cut this many sigmas from its centre
};

// A permutation of 0 .. side * side - 1, row by row: the pixel of rank r is black in every
// flat tone of more than r black pixels. side is a power of two from 8 to 1024. The same
// side, seed and tuning give the same ranks on every machine: the blur's weights are rounded
// to integers once, every sum of them is exact, every tie is broken by a fixed order drawn
// from the seed, and the two colours, ranked side by side, each keep one order of steps.
std::vector<std::uint32_t> blueNoiseRanks(std::int32_t side, std::uint64_t seed,
                                          const RankTuning& tuning = {});

}  // namespace halvo::sand
