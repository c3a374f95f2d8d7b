#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "cpu/cpu_level.h"

// The arithmetic a growing dot weighs its next pixel with, in the widest vectors the processor
// has. Every kernel of a family does the same operations in the same order on each value
// (products and sums, never fused), so every kernel gives the same bits. Visible here for their
// tests.
namespace halvo::screens {

// A dot's first and second moments about its ideal centre: x, y, x^2, x y and y^2 summed.
constexpr std::size_t kMoments = 5;
using Moments = std::array<double, kMoments>;

// How many rows of one column of a coupling matrix lie side by side in memory (the rows past
// kMoments are zero).
constexpr std::size_t kFieldLanes = 8;

// For r < kMoments: field[r] = the sum over n = 0, 1, ... entries - 1, in that order, of
// row(n, r), row(n, r) being kernels[(n kMoments + c) kFieldLanes + r] x
// moments[reached[n]][c] summed over c = 0 .. 4 in that order. kernels holds
// entries x kMoments x kFieldLanes values.
using FieldSum = void (*)(const double* kernels, const std::int32_t* reached, std::size_t entries,
                          const Moments* moments, Moments& field);

// How many points a polynomial is worked out at in one call.
constexpr std::size_t kPolynomialPoints = 24;
// A polynomial in x and y of degree at most 4: coefficient i x 5 + j of x^i y^j.
constexpr std::size_t kPolynomialSide = 5;
using Polynomial = std::array<double, kPolynomialSide * kPolynomialSide>;
using Points = std::array<double, kPolynomialPoints>;

// values[m] for every m: the sum, over i = 0 .. 4 and then j = 0 .. 4 - i, of
// (terms[i x 5 + j] x xs[m]^i) x ys[m]^j, starting from 0, with x^0 = 1 and x^(i + 1) = x^i x x.
using PolynomialValues = void (*)(const Polynomial& terms, const Points& xs, const Points& ys,
                                  Points& values);

// The kernels the active CPU level runs, fastest first (the last is the plain one), and the
// fastest.
const detail::RunnableKernels<FieldSum>& fieldSums();
const detail::RunnableKernels<PolynomialValues>& polynomialValues();

}  // namespace halvo::screens
