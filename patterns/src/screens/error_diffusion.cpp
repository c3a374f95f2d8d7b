/*
 * Turns stretched art into a one-bit sheet, one row at a time, by pushing each pixel's rounding
 * error on to pixels not yet decided. A row's darkness comes from the art stretch, becomes a share
 * from 0 to 1 and loses the dot gain before it meets the threshold. A table of weights per grey
 * level, built on first use, says how the error is split. Two error buffers, one for the current
 * row and one for the row below, are all that links the pixels, so rows and pixels must be visited
 * strictly in order.
 */
#include "error_diffusion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace halvo::screens {
namespace {

// The darkness ArtStretch::row gives for solid black; dividing by it makes a share from 0 to 1.
constexpr double kFullDarkness = 65535;

// The largest swing of the threshold about one half, at a mid grey.
constexpr double kMaxModulation = 0.3;

// The weights an error is spread by: to the next pixel along the row, to the pixel below and
// behind, and to the pixel below. Ostromoukhov's table (SIGGRAPH 2001) for greys 0 to 127 of
// 255; the greys above take the weights of their mirror, 255 - grey.
struct Spread {
    std::int32_t ahead;
    std::int32_t belowBehind;
    std::int32_t below;
};

// Indexed by grey level. No entry sums to 0, so the weights can be divided by their sum.
constexpr std::array<Spread, 128> kSpreads{{
    {13, 0, 5},      {13, 0, 5},         {21, 0, 10},       {7, 0, 4},
    {8, 0, 5},       {47, 3, 28},        {23, 3, 13},       {15, 3, 8},
    {22, 6, 11},     {43, 15, 20},       {7, 3, 3},         {501, 224, 211},
    {249, 116, 103}, {165, 80, 67},      {123, 62, 49},     {489, 256, 191},
    {81, 44, 31},    {483, 272, 181},    {60, 35, 22},      {53, 32, 19},
    {237, 148, 83},  {471, 304, 161},    {3, 2, 1},         {481, 314, 185},
    {354, 226, 155}, {1389, 866, 685},   {227, 138, 125},   {267, 158, 163},
    {327, 188, 220}, {61, 34, 45},       {627, 338, 505},   {1227, 638, 1075},
    {20, 10, 19},    {1937, 1000, 1767}, {977, 520, 855},   {657, 360, 551},
    {71, 40, 57},    {2005, 1160, 1539}, {337, 200, 247},   {2039, 1240, 1425},
    {257, 160, 171}, {691, 440, 437},    {1045, 680, 627},  {301, 200, 171},
    {177, 120, 95},  {2141, 1480, 1083}, {1079, 760, 513},  {725, 520, 323},
    {137, 100, 57},  {2209, 1640, 855},  {53, 40, 19},      {2243, 1720, 741},
    {565, 440, 171}, {759, 600, 209},    {1147, 920, 285},  {2311, 1880, 513},
    {97, 80, 19},    {335, 280, 57},     {1181, 1000, 171}, {793, 680, 95},
    {599, 520, 57},  {2413, 2120, 171},  {405, 360, 19},    {2447, 2200, 57},
    {11, 10, 0},     {158, 151, 3},      {178, 179, 7},     {1030, 1091, 63},
    {248, 277, 21},  {318, 375, 35},     {458, 571, 63},    {878, 1159, 147},
    {5, 7, 1},       {172, 181, 37},     {97, 76, 22},      {72, 41, 17},
    {119, 47, 29},   {4, 1, 1},          {4, 1, 1},         {4, 1, 1},
    {4, 1, 1},       {4, 1, 1},          {4, 1, 1},         {4, 1, 1},
    {4, 1, 1},       {4, 1, 1},          {65, 18, 17},      {95, 29, 26},
    {185, 62, 53},   {30, 11, 9},        {35, 14, 11},      {85, 37, 28},
    {55, 26, 19},    {80, 41, 29},       {155, 86, 59},     {5, 3, 2},
    {5, 3, 2},       {5, 3, 2},          {5, 3, 2},         {5, 3, 2},
    {5, 3, 2},       {5, 3, 2},          {5, 3, 2},         {5, 3, 2},
    {5, 3, 2},       {5, 3, 2},          {5, 3, 2},         {5, 3, 2},
    {305, 176, 119}, {155, 86, 59},      {105, 56, 39},     {80, 41, 29},
    {65, 32, 23},    {55, 26, 19},       {335, 152, 113},   {85, 37, 28},
    {115, 48, 37},   {35, 14, 11},       {355, 136, 109},   {30, 11, 9},
    {365, 128, 107}, {185, 62, 53},      {25, 8, 7},        {95, 29, 26},
    {385, 112, 103}, {65, 18, 17},       {395, 104, 101},   {4, 1, 1},
}};

// The weights for a grey share from 0 to 1, as shares of the error.
struct Shares {
    double ahead;
    double belowBehind;
    double below;
};

// Mirrors and normalises kSpreads into one entry per 8-bit grey. Grey 250 takes entry 5, {47, 3,
// 28} with sum 78, giving shares of about 0.603, 0.038 and 0.359. The three shares add up to 1 but
// for rounding, so spreading neither gains nor loses darkness.
std::array<Shares, 256> sharesByGrey() {
    std::array<Shares, 256> shares{};
    for (std::size_t grey = 0; grey < shares.size(); ++grey) {
        const Spread& s = kSpreads[std::min(grey, shares.size() - 1 - grey)];
        const double sum = s.ahead + s.belowBehind + s.below;
        shares[grey] = {s.ahead / sum, s.belowBehind / sum, s.below / sum};
    }
    return shares;
}

// A noise in [-0.5, 0.5) fixed by the pixel's place: a step of splitmix64 on it.
double placeNoise(std::int64_t x, std::int64_t y) {
    // y fills the upper half and x the lower, so different places on a sheet start from different
    // values.
    std::uint64_t z = (static_cast<std::uint64_t>(y) << 32U) ^ static_cast<std::uint64_t>(x);
    z += 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
    z ^= z >> 31U;
    // The top 53 bits are as many as a double holds exactly, so the scaled value stays below 1 and
    // the noise below 0.5.
    return static_cast<double>(z >> 11U) * 0x1.0p-53 - 0.5;
}

}  // namespace

BitPicture diffusedArt(const ArtStretch& art, std::int32_t width, std::int32_t height,
                       double gainPoints) {
    static const std::array<Shares, 256> shares = sharesByGrey();
    BitPicture sheet = BitPicture::blank(width, height).value();
    const auto w = static_cast<std::size_t>(width);
    // Each row's errors with a pixel of room at either end, so that the spread needs no tests.
    std::vector<double> errors(w + 2, 0);
    // Collects what the current row sends down.
    std::vector<double> nextErrors(w + 2, 0);
    std::vector<double> scratch;
    std::vector<double> darkness(w);
    for (std::int32_t y = 0; y < height; ++y) {
        art.row(0, y, width, scratch, darkness.data());
        // Odd rows run right to left; step turns "ahead" and "behind" round with them.
        const bool backward = (y % 2) == 1;
        const std::ptrdiff_t step = backward ? -1 : 1;
        auto* out = sheet.row(y).data();
        for (std::size_t n = 0; n < w; ++n) {
            const std::size_t x = backward ? w - 1 - n : n;
            const double grey =
                lessDotGain(std::clamp(darkness[x] / kFullDarkness, 0.0, 1.0), gainPoints);
            // Shifted by one for the margin: pixel 0 sits at index 1, so at - 1 and at + 1 always
            // exist.
            const std::size_t at = x + 1;
            const double carried = grey + errors[at];
            // At grey 0.5 this is 0.3 and the threshold lies from 0.35 to just under 0.65; at 0.25
            // it is 0.15, for 0.425 to 0.575.
            const double modulation = kMaxModulation * (1 - std::abs(2 * grey - 1));
            const bool black =
                carried >= 0.5 + modulation * placeNoise(static_cast<std::int64_t>(x), y);
            // The leftmost pixel of a byte is its highest bit: x = 10 sets 0x20 in byte 1.
            if (black) {
                out[x / 8] = static_cast<std::uint8_t>(out[x / 8] | (0x80U >> (x % 8)));
            }
            // Negative after a black pixel: 0.6 carried and printed black leaves -0.4, which makes
            // the neighbours lighter.
            const double error = carried - (black ? 1.0 : 0.0);
            // Chosen by the pixel's own grey, not by the carried sum, which can leave 0 to 1 and
            // so the table. Grey 0.5 gives 127.5, rounded to level 128.
            const Shares& s = shares[static_cast<std::size_t>(std::lround(grey * 255))];
            // Goes into the current row's buffer, since the next step of the loop reads it.
            errors[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) + step)] +=
                error * s.ahead;
            nextErrors[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) - step)] +=
                error * s.belowBehind;
            nextErrors[at] += error * s.below;
        }
        // The row below becomes the current one. The old buffer must then be cleared, or its spent
        // errors would be counted again two rows down; shares that fell in the margins are never
        // read.
        std::swap(errors, nextErrors);
        std::ranges::fill(nextErrors, 0.0);
    }
    return sheet;
}

}  // namespace halvo::screens
