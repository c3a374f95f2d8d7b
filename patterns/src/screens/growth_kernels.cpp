/*
 * Computes two inner loops, a sum of matrix-by-moment products and the values of a two-variable
 * polynomial at a batch of points, each in a plain, an AVX2 and an AVX-512 form. Within a family
 * the forms do the same multiplications and additions in the same order for each lane or point, so
 * they agree bit for bit; a change to the arithmetic of one has to be made in its siblings too.
 * Two tables pair each form with the CPU level it needs, and the accessors at the end hand out the
 * families made from them.
 */
#include "growth_kernels.h"

#include "cpu/intrinsics.h"

// Built with floating-point contraction off: a product and a sum fused into one rounding would
// give other bits at other levels.
namespace halvo::screens {
namespace {

// Adds up, over the entries, matrix n times the moments of index reached[n]. Each matrix is stored
// column by column, kMoments columns of kFieldLanes doubles, one matrix straight after another.
// field is overwritten, not added to, so no entries give all zeros.
void fieldSumPlain(const double* kernels, const std::int32_t* reached, std::size_t entries,
                   const Moments* moments, Moments& field) {
    std::array<double, kFieldLanes> sum{};
    for (std::size_t n = 0; n < entries; ++n, kernels += kMoments * kFieldLanes) {
        const Moments& m = moments[static_cast<std::size_t>(reached[n])];
        // Each entry's product is finished on its own before it joins the sum. Adding the columns
        // straight into sum would round differently from the vector forms.
        std::array<double, kFieldLanes> row{};
        for (std::size_t r = 0; r < kFieldLanes; ++r) {
            row[r] = kernels[r] * m[0];
        }
        for (std::size_t c = 1; c < kMoments; ++c) {
            for (std::size_t r = 0; r < kFieldLanes; ++r) {
                // Lane r of column c: with eight lanes, lane 3 of column 2 is at 2 x 8 + 3 = 19.
                row[r] += kernels[c * kFieldLanes + r] * m[c];
            }
        }
        for (std::size_t r = 0; r < kFieldLanes; ++r) {
            sum[r] += row[r];
        }
    }
    // Only the first kMoments lanes are results; lanes past them just fill the column up to the
    // vector width.
    for (std::size_t r = 0; r < kMoments; ++r) {
        field[r] = sum[r];
    }
}

// Evaluates the sum of terms[i x kPolynomialSide + j] x^i y^j over i + j < kPolynomialSide.
// Coefficients outside that triangle are never read: a side of 3 would use 6 of its 9.
void polynomialValuesPlain(const Polynomial& terms, const Points& xs, const Points& ys,
                           Points& values) {
    std::array<Points, kPolynomialSide> xPowers{};
    std::array<Points, kPolynomialSide> yPowers{};
    xPowers[0].fill(1);
    yPowers[0].fill(1);
    xPowers[1] = xs;
    yPowers[1] = ys;
    // Powers grow by one multiplication from the power before, as in the vector forms; another
    // route to the same power could round differently.
    for (std::size_t i = 2; i < kPolynomialSide; ++i) {
        for (std::size_t m = 0; m < kPolynomialPoints; ++m) {
            xPowers[i][m] = xPowers[i - 1][m] * xs[m];
            yPowers[i][m] = yPowers[i - 1][m] * ys[m];
        }
    }
    values.fill(0);
    for (std::size_t i = 0; i < kPolynomialSide; ++i) {
        for (std::size_t j = 0; i + j < kPolynomialSide; ++j) {
            const double term = terms[i * kPolynomialSide + j];
            for (std::size_t m = 0; m < kPolynomialPoints; ++m) {
                // Evaluated left to right, (term x xPower) x yPower, the grouping the vector forms
                // spell out with nested products.
                values[m] += term * xPowers[i][m] * yPowers[j][m];
            }
        }
    }
}

#if defined(__x86_64__)

// The eight rows of a column in one vector.
[[gnu::target("avx512f")]] void fieldSumAvx512(const double* kernels, const std::int32_t* reached,
                                               std::size_t entries, const Moments* moments,
                                               Moments& field) {
    __m512d sum = _mm512_setzero_pd();
    for (std::size_t n = 0; n < entries; ++n, kernels += kMoments * kFieldLanes) {
        const Moments& m = moments[static_cast<std::size_t>(reached[n])];
        // Unaligned loads, so the kernels may start at any double.
        __m512d row = _mm512_mul_pd(_mm512_loadu_pd(kernels), _mm512_set1_pd(m[0]));
        for (std::size_t c = 1; c < kMoments; ++c) {
            row = _mm512_add_pd(row, _mm512_mul_pd(_mm512_loadu_pd(kernels + c * kFieldLanes),
                                                   _mm512_set1_pd(m[c])));
        }
        sum = _mm512_add_pd(sum, row);
    }
    // The aligned store below needs a 64-byte boundary. All eight lanes are stored here first
    // because field takes only kMoments of them.
    alignas(64) std::array<double, kFieldLanes> lanes{};
    _mm512_store_pd(lanes.data(), sum);
    for (std::size_t r = 0; r < kMoments; ++r) {
        field[r] = lanes[r];
    }
}

// Rows 0 to 3 and 4 to 7 of a column in two vectors.
[[gnu::target("avx2")]] void fieldSumAvx2(const double* kernels, const std::int32_t* reached,
                                          std::size_t entries, const Moments* moments,
                                          Moments& field) {
    // The two halves never mix: each lane sees the same chain of operations as in the plain form.
    __m256d low = _mm256_setzero_pd();
    __m256d high = _mm256_setzero_pd();
    for (std::size_t n = 0; n < entries; ++n, kernels += kMoments * kFieldLanes) {
        const Moments& m = moments[static_cast<std::size_t>(reached[n])];
        __m256d value = _mm256_set1_pd(m[0]);
        __m256d rowLow = _mm256_mul_pd(_mm256_loadu_pd(kernels), value);
        // Four doubles on are rows 4 to 7 of the same column, multiplied by the same moment.
        __m256d rowHigh = _mm256_mul_pd(_mm256_loadu_pd(kernels + 4), value);
        for (std::size_t c = 1; c < kMoments; ++c) {
            value = _mm256_set1_pd(m[c]);
            rowLow = _mm256_add_pd(
                rowLow, _mm256_mul_pd(_mm256_loadu_pd(kernels + c * kFieldLanes), value));
            rowHigh = _mm256_add_pd(
                rowHigh, _mm256_mul_pd(_mm256_loadu_pd(kernels + c * kFieldLanes + 4), value));
        }
        low = _mm256_add_pd(low, rowLow);
        high = _mm256_add_pd(high, rowHigh);
    }
    // A 32-byte boundary serves both stores, as the second begins four doubles, or 32 bytes,
    // further on.
    alignas(32) std::array<double, kFieldLanes> lanes{};
    _mm256_store_pd(lanes.data(), low);
    _mm256_store_pd(lanes.data() + 4, high);
    for (std::size_t r = 0; r < kMoments; ++r) {
        field[r] = lanes[r];
    }
}

// Eight points a vector, three vectors.
[[gnu::target("avx512f")]] void polynomialValuesAvx512(const Polynomial& terms, const Points& xs,
                                                       const Points& ys, Points& values) {
    constexpr std::size_t kWidth = 8;
    // There is no loop for leftover points, so kPolynomialPoints must stay a multiple of 8;
    // otherwise the last load and store would run past the arrays.
    for (std::size_t m = 0; m < kPolynomialPoints; m += kWidth) {
        // Plain arrays: std::array drops the vector type's alignment attribute.
        __m512d xPowers[kPolynomialSide];  // NOLINT(*-avoid-c-arrays)
        __m512d yPowers[kPolynomialSide];  // NOLINT(*-avoid-c-arrays)
        xPowers[0] = _mm512_set1_pd(1);
        yPowers[0] = xPowers[0];
        xPowers[1] = _mm512_loadu_pd(xs.data() + m);
        yPowers[1] = _mm512_loadu_pd(ys.data() + m);
        for (std::size_t i = 2; i < kPolynomialSide; ++i) {
            // xPowers[1] holds the points themselves, so this is the plain form's step from one
            // power to the next.
            xPowers[i] = _mm512_mul_pd(xPowers[i - 1], xPowers[1]);
            yPowers[i] = _mm512_mul_pd(yPowers[i - 1], yPowers[1]);
        }
        __m512d sum = _mm512_setzero_pd();
        for (std::size_t i = 0; i < kPolynomialSide; ++i) {
            for (std::size_t j = 0; i + j < kPolynomialSide; ++j) {
                // One coefficient is spread over all lanes, since the points differ only in their
                // powers.
                const __m512d term = _mm512_set1_pd(terms[i * kPolynomialSide + j]);
                sum =
                    _mm512_add_pd(sum, _mm512_mul_pd(_mm512_mul_pd(term, xPowers[i]), yPowers[j]));
            }
        }
        _mm512_storeu_pd(values.data() + m, sum);
    }
}

// Four points a vector, six vectors.
[[gnu::target("avx2")]] void polynomialValuesAvx2(const Polynomial& terms, const Points& xs,
                                                  const Points& ys, Points& values) {
    constexpr std::size_t kWidth = 4;
    // As in the wider form, the points must divide evenly into vectors, here of four.
    for (std::size_t m = 0; m < kPolynomialPoints; m += kWidth) {
        // Plain arrays: std::array drops the vector type's alignment attribute.
        __m256d xPowers[kPolynomialSide];  // NOLINT(*-avoid-c-arrays)
        __m256d yPowers[kPolynomialSide];  // NOLINT(*-avoid-c-arrays)
        xPowers[0] = _mm256_set1_pd(1);
        yPowers[0] = xPowers[0];
        xPowers[1] = _mm256_loadu_pd(xs.data() + m);
        yPowers[1] = _mm256_loadu_pd(ys.data() + m);
        for (std::size_t i = 2; i < kPolynomialSide; ++i) {
            xPowers[i] = _mm256_mul_pd(xPowers[i - 1], xPowers[1]);
            yPowers[i] = _mm256_mul_pd(yPowers[i - 1], yPowers[1]);
        }
        __m256d sum = _mm256_setzero_pd();
        // The terms are visited in the plain form's order, i outside and j inside, because the
        // order of additions decides the rounding.
        for (std::size_t i = 0; i < kPolynomialSide; ++i) {
            for (std::size_t j = 0; i + j < kPolynomialSide; ++j) {
                const __m256d term = _mm256_set1_pd(terms[i * kPolynomialSide + j]);
                sum =
                    _mm256_add_pd(sum, _mm256_mul_pd(_mm256_mul_pd(term, xPowers[i]), yPowers[j]));
            }
        }
        _mm256_storeu_pd(values.data() + m, sum);
    }
}

#endif

using FieldSumKernel = detail::Kernel<FieldSum>;
using PolynomialValuesKernel = detail::Kernel<PolynomialValues>;

// Listed from the widest level down. The plain entry stands outside the condition, so the table
// has an entry on other processors too. The level matters because a vector form run on a CPU
// without its instructions would stop the program.
constexpr std::array kFieldSums {
#if defined(__x86_64__)
    FieldSumKernel{detail::CpuLevel::Avx512, "avx512", fieldSumAvx512},
        FieldSumKernel{detail::CpuLevel::Avx2, "avx2", fieldSumAvx2},
#endif
        FieldSumKernel{detail::CpuLevel::Plain, "plain", fieldSumPlain},
};

// The same levels in the same order as kFieldSums.
constexpr std::array kPolynomialValues {
#if defined(__x86_64__)
    PolynomialValuesKernel{detail::CpuLevel::Avx512, "avx512", polynomialValuesAvx512},
        PolynomialValuesKernel{detail::CpuLevel::Avx2, "avx2", polynomialValuesAvx2},
#endif
        PolynomialValuesKernel{detail::CpuLevel::Plain, "plain", polynomialValuesPlain},
};

}  // namespace

// The family is built on the first call, which the language makes thread-safe for a local static,
// and later calls return the same object.
const detail::RunnableKernels<FieldSum>& fieldSums() {
    static const auto family = detail::runnableFamily(kFieldSums);
    return family;
}

const detail::RunnableKernels<PolynomialValues>& polynomialValues() {
    static const auto family = detail::runnableFamily(kPolynomialValues);
    return family;
}

}  // namespace halvo::screens
