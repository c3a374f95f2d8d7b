// The arithmetic a growing dot weighs its pixels with: every kernel the processor runs gives the
// plain kernel's bits, the plain kernels work out what their contracts say, and no kernel fuses
// a product into a sum.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "screens/growth_kernels.h"

namespace halvo::screens {
namespace {

std::uint64_t bitsOf(double value) {
    return std::bit_cast<std::uint64_t>(value);
}

// Values of every size and sign, so that any other order of the sums rounds differently.
double randomValue(std::mt19937_64& draws) {
    std::uniform_real_distribution<double> mantissa(-1, 1);
    std::uniform_int_distribution<int> exponent(-12, 12);
    return std::ldexp(mantissa(draws), exponent(draws));
}

struct FieldCase {
    std::vector<double> kernels;
    std::vector<std::int32_t> reached;
    std::vector<Moments> moments;
};

FieldCase randomField(std::size_t entries, std::uint32_t seed) {
    std::mt19937_64 draws(seed);
    FieldCase field{
        std::vector<double>(entries * kMoments * kFieldLanes, 0.0), {}, std::vector<Moments>(7)};
    for (std::size_t n = 0; n < entries; ++n) {
        for (std::size_t c = 0; c < kMoments; ++c) {
            for (std::size_t r = 0; r < kMoments; ++r) {
                field.kernels[(n * kMoments + c) * kFieldLanes + r] = randomValue(draws);
            }
        }
        field.reached.push_back(static_cast<std::int32_t>(draws() % field.moments.size()));
    }
    for (Moments& m : field.moments) {
        for (double& value : m) {
            value = randomValue(draws);
        }
    }
    return field;
}

TEST(GrowthKernels, EveryFieldSumGivesThePlainBits) {
    const auto sums = fieldSums().kernels;
    ASSERT_EQ(std::string(sums.back().name), "plain");
    for (const std::size_t entries : {0U, 1U, 2U, 7U, 49U, 113U}) {
        const FieldCase field = randomField(entries, static_cast<std::uint32_t>(entries));
        Moments expected{};
        sums.back().function(field.kernels.data(), field.reached.data(), entries,
                             field.moments.data(), expected);
        for (const auto& sum : sums) {
            SCOPED_TRACE(std::string(sum.name) + " entries " + std::to_string(entries));
            Moments got{};
            sum.function(field.kernels.data(), field.reached.data(), entries, field.moments.data(),
                         got);
            for (std::size_t r = 0; r < kMoments; ++r) {
                EXPECT_EQ(bitsOf(got[r]), bitsOf(expected[r])) << "row " << r;
            }
        }
    }
}

TEST(GrowthKernels, EveryPolynomialGivesThePlainBits) {
    const auto kernels = polynomialValues().kernels;
    ASSERT_EQ(std::string(kernels.back().name), "plain");
    std::mt19937_64 draws(7);
    for (int round = 0; round < 20; ++round) {
        Polynomial terms{};
        for (std::size_t i = 0; i < kPolynomialSide; ++i) {
            for (std::size_t j = 0; i + j < kPolynomialSide; ++j) {
                terms[i * kPolynomialSide + j] = randomValue(draws);
            }
        }
        Points xs{};
        Points ys{};
        for (std::size_t m = 0; m < kPolynomialPoints; ++m) {
            xs[m] = randomValue(draws);
            ys[m] = randomValue(draws);
        }
        Points expected{};
        kernels.back().function(terms, xs, ys, expected);
        for (const auto& kernel : kernels) {
            SCOPED_TRACE(std::string(kernel.name) + " round " + std::to_string(round));
            Points got{};
            kernel.function(terms, xs, ys, got);
            for (std::size_t m = 0; m < kPolynomialPoints; ++m) {
                EXPECT_EQ(bitsOf(got[m]), bitsOf(expected[m])) << "point " << m;
            }
        }
    }
}

// Two entries of whole numbers, summed by hand: row r of entry n is kernel (n, c, r) times the
// reached dot's moment c.
TEST(GrowthKernels, TheFieldIsTheSumOfTheReachedDotsMomentsThroughTheirKernels) {
    std::vector<double> kernels(2 * kMoments * kFieldLanes, 0.0);
    for (std::size_t n = 0; n < 2; ++n) {
        for (std::size_t c = 0; c < kMoments; ++c) {
            for (std::size_t r = 0; r < kMoments; ++r) {
                kernels[(n * kMoments + c) * kFieldLanes + r] =
                    static_cast<double>((n + 1) * (c + 1) + r);
            }
        }
    }
    const std::vector<Moments> moments{{1, 2, 3, 4, 5}, {0, 0, 0, 0, 0}, {-1, 0, 2, 0, 1}};
    const std::vector<std::int32_t> reached{2, 0};
    for (const auto& sum : fieldSums().kernels) {
        SCOPED_TRACE(sum.name);
        Moments field{};
        sum.function(kernels.data(), reached.data(), 2, moments.data(), field);
        for (std::size_t r = 0; r < kMoments; ++r) {
            double expected = 0;
            for (std::size_t n = 0; n < 2; ++n) {
                for (std::size_t c = 0; c < kMoments; ++c) {
                    expected += static_cast<double>((n + 1) * (c + 1) + r) *
                                moments[static_cast<std::size_t>(reached[n])][c];
                }
            }
            EXPECT_EQ(field[r], expected) << "row " << r;
        }
    }
    // Row 0 by hand: entry 0 (dot 2) 1 x -1 + 3 x 2 + 5 x 1 = 10, entry 1 (dot 0)
    // 2 + 8 + 18 + 32 + 50 = 110.
    Moments plain{};
    fieldSums().kernels.back().function(kernels.data(), reached.data(), 2, moments.data(), plain);
    EXPECT_EQ(plain[0], 120);
}

TEST(GrowthKernels, APolynomialIsWorkedOutAtEveryPoint) {
    // 1 + 2 x + 3 y^2 + x^2 y^2 - x^4.
    Polynomial terms{};
    terms[0] = 1;
    terms[1 * kPolynomialSide] = 2;
    terms[2] = 3;
    terms[2 * kPolynomialSide + 2] = 1;
    terms[4 * kPolynomialSide] = -1;
    Points xs{};
    Points ys{};
    for (std::size_t m = 0; m < kPolynomialPoints; ++m) {
        xs[m] = static_cast<double>(m) - 5;
        ys[m] = static_cast<double>(m % 7);
    }
    for (const auto& kernel : polynomialValues().kernels) {
        SCOPED_TRACE(kernel.name);
        Points values{};
        kernel.function(terms, xs, ys, values);
        for (std::size_t m = 0; m < kPolynomialPoints; ++m) {
            const double x = xs[m];
            const double y = ys[m];
            EXPECT_EQ(values[m], 1 + 2 * x + 3 * y * y + x * x * y * y - x * x * x * x) << m;
        }
    }
}

// b + (1 + 2^-30)^2 with b = -(1 + 2^-29) is 0 when the product is rounded before the sum and
// 2^-60 when the two are fused into one rounding.
TEST(GrowthKernels, NoKernelFusesAProductIntoASum) {
    const double a = 1 + std::ldexp(1, -30);
    const double b = -(1 + std::ldexp(1, -29));
    ASSERT_NE(std::fma(a, a, b), 0);
    // Row 0: 1 x b, then plus a x a.
    std::vector<double> kernels(kMoments * kFieldLanes, 0.0);
    kernels[0] = 1;
    kernels[kFieldLanes] = a;
    const std::vector<Moments> moments{{b, a, 0, 0, 0}};
    const std::vector<std::int32_t> reached{0};
    for (const auto& sum : fieldSums().kernels) {
        Moments field{};
        sum.function(kernels.data(), reached.data(), 1, moments.data(), field);
        EXPECT_EQ(field[0], 0) << sum.name;
    }
    // The constant term b, then the term a y at y = a.
    Polynomial terms{};
    terms[0] = b;
    terms[1] = a;
    const Points xs{};
    Points ys{};
    ys.fill(a);
    for (const auto& kernel : polynomialValues().kernels) {
        Points values{};
        kernel.function(terms, xs, ys, values);
        EXPECT_EQ(values[0], 0) << kernel.name;
    }
}

}  // namespace
}  // namespace halvo::screens
