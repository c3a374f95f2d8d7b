#pragma once

#include <cstdint>
#include <vector>

// The ranks of a blue-noise threshold array, built by void and cluster on a torus.
namespace halvo::sand {

// How the ranks are built. The half-tone pattern is thinned from every pixel by taking away
// the tightest clusters, then relaxed by moving its tightest cluster into its largest void
// while that lowers its energy. Each colour's pixels of it are then ranked band by band from
// the full set down: a band takes away the tightest clusters, then fills them back void first,
// which gives the order of its levels. Clusters and voids are weighed by a Gaussian blur whose
// sigma follows the minority share m of the band's lower level: sigmaPerSpacing / sqrt(m), the
// spacing of pixels at that share being 1 / sqrt(m).
struct RankTuning {
    double sigmaPerSpacing = 0.7;
    double fixedSigma = 0.0;     // above 0: this sigma at every level, in place of the above
    std::int32_t bandShare = 8;  // a band takes 1 / bandShare of the minority pixels above it
    double reachPerSigma = 3.0;  // the blur is cut this many sigmas from its centre
};

// A permutation of 0 .. side * side - 1, row by row: the pixel of rank r is black in every
// flat tone of more than r black pixels. side is a power of two from 8 to 1024. The same
// side, seed and tuning give the same ranks on every machine: every weight and sum is an
// integer, every tie is broken by a fixed order drawn from the seed.
std::vector<std::uint32_t> blueNoiseRanks(std::int32_t side, std::uint64_t seed,
                                          const RankTuning& tuning = {});

}  // namespace halvo::sand
