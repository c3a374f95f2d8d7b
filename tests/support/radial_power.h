#pragma once

#include <fftw3.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

// Ulichney's measures of a dither pattern's spectrum: the radially averaged power spectrum
// (RAPSD) and the anisotropy, from the periodogram of a square patch, normalised so that
// white noise of the same share of black has a power of 1 (0 dB) at every frequency.
namespace halvo::testing {

struct NoiseSpectrum {
    // The mean normalised power of the frequencies below half the principal one (sqrt(g)
    // cycles a pixel for a black share g up to 1/2, sqrt(1 - g) above), in dB.
    double lowEnergyDb = 0;
    // The mean over the rings up to 1/2 cycle a pixel of each ring's variance of power over
    // its squared mean, in dB: about 0 dB for white noise, higher where the pattern has a
    // direction.
    double anisotropyDb = 0;
};

// The spectrum of ink(x, y) (1 black, 0 white) over the side x side patch at (0, 0), which
// repeats every period pixels (side a multiple of period; side itself for a patch that does
// not repeat). Only the frequencies of the period carry power; rings are one of them wide.
// The patch must hold both colours. A patch without power in any ring (a checkerboard, whose
// one frequency lies past 1/2 cycle a pixel) gives -inf and NaN, which fail any bound.
template <class Ink>
NoiseSpectrum noiseSpectrum(const Ink& ink, std::int32_t side, std::int32_t period) {
    const auto n = static_cast<std::size_t>(side);
    const std::size_t half = n / 2 + 1;
    std::vector<double> pixels(n * n);
    double mean = 0;
    for (std::size_t y = 0; y < n; ++y) {
        for (std::size_t x = 0; x < n; ++x) {
            pixels[y * n + x] = ink(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            mean += pixels[y * n + x];
        }
    }
    mean /= static_cast<double>(n * n);
    for (double& pixel : pixels) {
        pixel -= mean;
    }
    std::vector<std::complex<double>> spectrum(n * half);
    fftw_plan plan = fftw_plan_dft_r2c_2d(
        side, side, pixels.data(), reinterpret_cast<fftw_complex*>(spectrum.data()), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);

    // White noise's expected power at a frequency of the periodogram is side^2 g (1 - g); a
    // patch of repeats puts (side / period)^2 times its tile's power on its own frequencies.
    const auto step = static_cast<std::size_t>(side / period);
    const double white =
        static_cast<double>(n * n) * mean * (1 - mean) * static_cast<double>(step * step);
    const double minority = mean <= 0.5 ? mean : 1 - mean;
    const double lowEdge = std::sqrt(minority) / 2;  // cycles a pixel
    const auto rings = static_cast<std::size_t>(period / 2) + 1;
    std::vector<double> sum(rings, 0);
    std::vector<double> squares(rings, 0);
    std::vector<double> count(rings, 0);
    double lowSum = 0;
    double lowCount = 0;
    // Frequencies (u, v) of the period, u from -side/2 to side/2 through the half spectrum's
    // mirror, each taken once.
    for (std::size_t y = 0; y < n; y += step) {
        const double v = (2 * y > n ? static_cast<double>(y) - side : static_cast<double>(y));
        for (std::size_t x = 0; x < n; x += step) {
            const double u = (2 * x > n ? static_cast<double>(x) - side : static_cast<double>(x));
            if (x == 0 && y == 0) {
                continue;
            }
            // The half spectrum holds (x, y) for x <= side / 2 and (side - x, side - y)
            // mirrored otherwise.
            const std::complex<double> value =
                x < half ? spectrum[y * half + x]
                         : std::conj(spectrum[((n - y) % n) * half + (n - x)]);
            const double power = std::norm(value) / white;
            const double radius = std::hypot(u, v) / side;  // cycles a pixel
            if (radius < lowEdge) {
                lowSum += power;
                lowCount += 1;
            }
            const auto ring = static_cast<std::size_t>(std::lround(radius * period));
            if (ring < rings) {
                sum[ring] += power;
                squares[ring] += power * power;
                count[ring] += 1;
            }
        }
    }
    double anisotropy = 0;
    double ringsCounted = 0;
    for (std::size_t ring = 1; ring < rings; ++ring) {
        if (count[ring] < 2 || sum[ring] <= 0) {
            continue;
        }
        const double ringMean = sum[ring] / count[ring];
        const double variance =
            (squares[ring] - count[ring] * ringMean * ringMean) / (count[ring] - 1);
        anisotropy += variance / (ringMean * ringMean);
        ringsCounted += 1;
    }
    return {10 * std::log10(lowSum / lowCount), 10 * std::log10(anisotropy / ringsCounted)};
}

}  // namespace halvo::testing
