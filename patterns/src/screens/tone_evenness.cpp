#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "halvo/patterns/parallel_bands.h"
#include "halvo/patterns/screen.h"

namespace halvo {

namespace {

// The eye merges what lies within about this distance at reading distance.
constexpr double kSigmaMm = 0.3;
constexpr double kMmPerInch = 25.4;
// The Gaussian is cut off this many sigmas from its centre.
constexpr double kReachSigmas = 4;
constexpr std::int64_t kRowsPerBand = 16;

// The Gaussian's weights at -reach, ..., reach pixels, summing to 1.
std::vector<float> gaussianWeights(double sigma) {
    const auto reach = static_cast<std::int64_t>(std::ceil(kReachSigmas * sigma));
    std::vector<double> exact(static_cast<std::size_t>(2 * reach + 1));
    for (std::int64_t t = -reach; t <= reach; ++t) {
        const auto offset = static_cast<double>(t);
        exact[static_cast<std::size_t>(t + reach)] =
            std::exp(-offset * offset / (2 * sigma * sigma));
    }
    const double sum = std::accumulate(exact.begin(), exact.end(), 0.0);
    std::vector<float> weights(exact.size());
    std::transform(exact.begin(), exact.end(), weights.begin(),
                   [sum](double w) { return static_cast<float>(w / sum); });
    return weights;
}

// A rectangle of pixels holding one pixel of every class of the lattice.
struct Domain {
    std::int64_t left;
    std::int64_t top;
    std::int64_t width;
    std::int64_t height;
};

// The smaller, margin included, of the lattice's own domain (latticeRepeat() x gcd(a, b) at the
// origin) and the box around the super-cell spanned by (a, b) and (-b, a), which holds that
// square's half-open integer points, one of each class.
Domain measuredDomain(const ToneScreen& screen, std::int64_t margin) {
    const std::int64_t a = screen.superCellSide().x;
    const std::int64_t b = screen.superCellSide().y;
    const Domain lattice{0, 0, screen.latticeRepeat(), std::gcd(a, b)};
    const std::int64_t side = std::abs(a) + std::abs(b) + 1;
    const Domain box{std::min({std::int64_t{0}, a, -b, a - b}),
                     std::min({std::int64_t{0}, b, a, a + b}), side, side};
    const auto area = [margin](const Domain& d) {
        return (d.width + 2 * margin) * (d.height + 2 * margin);
    };
    return area(box) < area(lattice) ? box : lattice;
}

// Row y of the tone, pixels left, left + 1, ..., into ink (1 black, 0 white).
void inkRow(const ToneScreen& screen, std::int64_t left, std::int64_t y, std::int64_t black,
            std::vector<float>& ink) {
    const ToneScreen::RankRun run = screen.rankRun(left, y);
    const std::int64_t period = screen.latticeRepeat();
    std::int64_t column = run.column;
    for (float& pixel : ink) {
        pixel = run.ranks[column] < black ? 1.0F : 0.0F;
        column = column + 1 == period ? 0 : column + 1;
    }
}

// out[x] = sum over t of weights[t] x in[x + t x stride], for x in [0, out.size()); each sum
// taken in the order of t, so every output is the same however the work is cut.
void blurInto(const float* in, std::int64_t stride, const std::vector<float>& weights,
              std::vector<float>& out) {
    std::fill(out.begin(), out.end(), 0.0F);
    const auto count = static_cast<std::int64_t>(out.size());
    for (std::size_t t = 0; t < weights.size(); ++t) {
        const float w = weights[t];
        const float* from = in + static_cast<std::int64_t>(t) * stride;
        for (std::int64_t x = 0; x < count; ++x) {
            out[static_cast<std::size_t>(x)] += w * from[x];
        }
    }
}

struct Extremes {
    float low = 1;
    float high = 0;
};

}  // namespace

double toneEvenness(const ToneScreen& screen, std::optional<double> valuePercent) {
    const std::int64_t n = screen.pixelCount();
    const std::int64_t black =
        valuePercent
            ? std::llround(std::clamp(*valuePercent, 0.0, 100.0) / 100 * static_cast<double>(n))
            : screen.blackPixelCount();
    if (black <= 0 || black >= n) {
        return 0;
    }
    const std::vector<float> weights =
        gaussianWeights(kSigmaMm / kMmPerInch * screen.request().dpi);
    const auto margin = static_cast<std::int64_t>(weights.size() / 2);
    const Domain domain = measuredDomain(screen, margin);
    const std::int64_t regionRows = domain.height + 2 * margin;
    // Each row of the region blurred along x, at the domain's columns.
    std::vector<float> across(static_cast<std::size_t>(regionRows * domain.width));
    forEachBand(regionRows, kRowsPerBand, [&](std::int64_t begin, std::int64_t end) {
        std::vector<float> ink(static_cast<std::size_t>(domain.width + 2 * margin));
        std::vector<float> row(static_cast<std::size_t>(domain.width));
        for (std::int64_t y = begin; y < end; ++y) {
            inkRow(screen, domain.left - margin, domain.top - margin + y, black, ink);
            blurInto(ink.data(), 1, weights, row);
            std::copy(row.begin(), row.end(), across.begin() + y * domain.width);
        }
    });
    // Then down, each band of the domain's rows keeping its own extremes.
    const std::int64_t bands = (domain.height + kRowsPerBand - 1) / kRowsPerBand;
    std::vector<Extremes> extremes(static_cast<std::size_t>(bands));
    forEachBand(domain.height, kRowsPerBand, [&](std::int64_t begin, std::int64_t end) {
        Extremes& found = extremes[static_cast<std::size_t>(begin / kRowsPerBand)];
        std::vector<float> row(static_cast<std::size_t>(domain.width));
        for (std::int64_t y = begin; y < end; ++y) {
            blurInto(across.data() + y * domain.width, domain.width, weights, row);
            const auto [low, high] = std::minmax_element(row.begin(), row.end());
            found.low = std::min(found.low, *low);
            found.high = std::max(found.high, *high);
        }
    });
    Extremes all;
    for (const Extremes& band : extremes) {
        all.low = std::min(all.low, band.low);
        all.high = std::max(all.high, band.high);
    }
    return 100.0 * std::max(0.0F, all.high - all.low);
}

}  // namespace halvo
