#pragma once

#include <cstdint>
#include <vector>

#include "halvo/patterns/screen.h"

// The order in which a super-cell's pixels turn black, dealt among its dots so that every dot
// of a flat tone is the same size to within one pixel and stays centred on its own dot centre.
namespace halvo::screens {

// A super-cell of k x k cells with side (a, b), N = a^2 + b^2 pixels, laid out as its
// fundamental domain of `repeat` columns by `rows` rows (N = repeat x rows). Pixel (x, y)'s
// centre lies at cell coordinates ((a X + b Y) k / N, (a Y - b X) k / N), X = x + 1/2,
// Y = y + 1/2; dots sit at whole cell coordinates, the holes between them at half-whole ones.
struct SuperCell {
    std::int64_t a = 0;
    std::int64_t b = 0;
    std::int64_t cellsPerSide = 1;
    std::int64_t repeat = 0;
    std::int64_t rows = 0;
    // Row y + rows repeats row y moved right by shift.
    std::int64_t shift = 0;
    SpotShape shape = SpotShape::Round;
    // The blur through which the eye sees the tone, as a Gaussian's sigma in pixels.
    double blurSigma = 7;
    // A wave's sines along the side and their amplitude in cells: every pixel is then ranked at
    // its cell coordinates with the second shifted back by the sine (waveShift).
    std::int64_t waveCycles = 0;
    double waveAmplitude = 0;
    friend bool operator==(const SuperCell&, const SuperCell&) = default;
};

// The k x k places of a torus in an order whose every prefix is spread evenly over it: each
// next place is the one farthest, by a Gaussian energy on the torus, from those before it
// (the first is (0, 0); ties to the lower index). Places are numbered column + k x row.
std::vector<std::int32_t> dispersedOrder(std::int32_t cellsPerSide);

// The rank of every pixel of the fundamental domain, index y x repeat + x, a permutation of
// [0, N). From level 0 up to where the dots meet their holes (about half the levels, the holes'
// part a whole number of rounds of k^2), each level turns one pixel of the next dot black, the
// dots taken in the dispersed order. The white the dots leave is then shared among the white
// holes (about the cell corners) so that each holds the same number of pixels within one, and
// from the top level down each level leaves one pixel of the next hole white, in the same order.
// So up to the meeting the dots' black counts differ by at most one, the dots holding the extra
// pixel spread evenly, and above it the same holds for the holes' white counts. A dot (or hole)
// takes its pixels by the spot function, and of those near its front the one that adds least to
// the error the eye sees through its blur, from the first and second moments of every dot about
// its ideal centre, to its own centre of mass and to the edges it leaves open (a dot's pixel
// never stands alone): dots stay compact (rings taken opposite pixels together) and
// neighbouring dots neither drift apart nor differ in shape. Where the blur spans few pixels,
// the levels from a little below the meeting to a quarter of the levels above it are then
// ordered again by the blurred tone itself (each next pixel, touching the black, where the
// blurred black is lowest), the levels outside that band keeping their pixels. The result
// depends only on the super-cell.
std::vector<std::int32_t> balancedRanks(const SuperCell& cell);

}  // namespace halvo::screens
