#include "low_pass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "area_average.h"
#include "halvo/patterns/parallel_bands.h"

namespace halvo::app {
namespace {

// How many times finer than the result the area average goes before the Gaussian: a tone's
// dots up to twice the result's resolution are then seen by the filter before they can beat.
constexpr double kOversampling = 2;
// The Gaussian's reach, in sigmas.
constexpr double kReach = 3;

// The Gaussian weights of one result pixel over a run of fine pixels starting at `first`.
struct Taps {
    int first = 0;
    std::vector<float> weights;
};

// For each of `count` result pixels, the one at i centred on fine coordinate
// origin + (i + 1/2) ratio (fine pixel j covering [j, j + 1]): the weights of the fine pixels
// within reach, those outside [0, fineCount) left out and the rest renormalised when `clip`,
// else kept (the caller reads them as white).
std::vector<Taps> tapsAlong(int count, double origin, double ratio, int fineCount, bool clip) {
    const double sigma = kLowPassSigma * ratio;
    const double reach = kReach * sigma;
    std::vector<Taps> taps(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double centre = origin + (i + 0.5) * ratio;
        int first = static_cast<int>(std::floor(centre - reach));
        int last = static_cast<int>(std::ceil(centre + reach));
        if (clip) {
            first = std::max(first, 0);
            last = std::min(last, fineCount - 1);
        }
        Taps& t = taps[static_cast<std::size_t>(i)];
        t.first = first;
        double sum = 0;
        for (int j = first; j <= last; ++j) {
            const double d = j + 0.5 - centre;
            const double w = std::exp(-d * d / (2 * sigma * sigma));
            t.weights.push_back(static_cast<float>(w));
            sum += w;
        }
        for (float& w : t.weights) {
            w = static_cast<float>(w / sum);
        }
    }
    return taps;
}

// The fine image filtered down: result pixel (x, y) is the sum over down[y] and across[x] of
// the fine pixels' channels, a fine pixel outside `fine` white.
QImage filtered(const QImage& fine, const std::vector<Taps>& across,
                const std::vector<Taps>& down) {
    const auto width = static_cast<int>(across.size());
    const auto height = static_cast<int>(down.size());
    QImage result(width, height, QImage::Format_RGB32);
    if (width == 0 || height == 0) {
        return result;
    }
    // The fine rows the result reads, each narrowed across first.
    const int firstRow = down.front().first;
    const int lastRow = down.back().first + static_cast<int>(down.back().weights.size()) - 1;
    const int rowCount = lastRow - firstRow + 1;
    const auto rows = static_cast<std::size_t>(rowCount);
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    std::vector<float> narrowed(rows * stride);
    forEachBand(static_cast<std::int64_t>(rows), 8, [&](std::int64_t begin, std::int64_t end) {
        for (auto r = static_cast<std::size_t>(begin); r < static_cast<std::size_t>(end); ++r) {
            const int y = firstRow + static_cast<int>(r);
            const bool inside = y >= 0 && y < fine.height();
            const auto* line =
                inside ? reinterpret_cast<const QRgb*>(fine.constScanLine(y)) : nullptr;
            float* out = narrowed.data() + r * stride;
            for (std::size_t x = 0; x < across.size(); ++x) {
                const Taps& t = across[x];
                float red = 0;
                float green = 0;
                float blue = 0;
                for (std::size_t n = 0; n < t.weights.size(); ++n) {
                    const int j = t.first + static_cast<int>(n);
                    const QRgb pixel = line != nullptr && j >= 0 && j < fine.width()
                                           ? line[j]
                                           : qRgb(255, 255, 255);
                    red += t.weights[n] * static_cast<float>(qRed(pixel));
                    green += t.weights[n] * static_cast<float>(qGreen(pixel));
                    blue += t.weights[n] * static_cast<float>(qBlue(pixel));
                }
                out[3 * x] = red;
                out[3 * x + 1] = green;
                out[3 * x + 2] = blue;
            }
        }
    });
    const auto channel = [](float value) {
        return std::clamp(static_cast<int>(std::lround(value)), 0, 255);
    };
    forEachBand(height, 8, [&](std::int64_t begin, std::int64_t end) {
        std::vector<float> sum(stride);
        for (auto y = static_cast<int>(begin); y < end; ++y) {
            const Taps& t = down[static_cast<std::size_t>(y)];
            std::fill(sum.begin(), sum.end(), 0.0F);
            for (std::size_t n = 0; n < t.weights.size(); ++n) {
                const float* row =
                    narrowed.data() +
                    static_cast<std::size_t>(t.first + static_cast<int>(n) - firstRow) * stride;
                for (std::size_t c = 0; c < stride; ++c) {
                    sum[c] += t.weights[n] * row[c];
                }
            }
            auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const auto at = static_cast<std::size_t>(x) * 3;
                line[x] = qRgb(channel(sum[at]), channel(sum[at + 1]), channel(sum[at + 2]));
            }
        }
    });
    return result;
}

}  // namespace

QImage lowPassReduce(const QImage& image, QSize size) {
    if (image.isNull() || size.isEmpty()) {
        return {};
    }
    const QSize fineSize(
        std::min(image.width(), static_cast<int>(std::ceil(size.width() * kOversampling))),
        std::min(image.height(), static_cast<int>(std::ceil(size.height() * kOversampling))));
    const QImage fine = areaAverage(image, fineSize);
    const double ratioAcross = static_cast<double>(fineSize.width()) / size.width();
    const double ratioDown = static_cast<double>(fineSize.height()) / size.height();
    return filtered(fine, tapsAlong(size.width(), 0, ratioAcross, fineSize.width(), true),
                    tapsAlong(size.height(), 0, ratioDown, fineSize.height(), true));
}

QImage lowPassReduce(const BitPicture& picture, QRect device, double zoom) {
    if (device.isEmpty()) {
        return {device.size(), QImage::Format_RGB32};
    }
    const double fineZoom = std::min(1.0, kOversampling * zoom);
    const double ratio = fineZoom / zoom;
    const std::vector<Taps> across =
        tapsAlong(device.width(), device.left() * ratio, ratio, 0, false);
    const std::vector<Taps> down =
        tapsAlong(device.height(), device.top() * ratio, ratio, 0, false);
    // The fine pixels the taps reach, within the picture (beyond it the filter reads white).
    const int fineWidth = static_cast<int>(std::ceil(picture.width() * fineZoom - 1e-9));
    const int fineHeight = static_cast<int>(std::ceil(picture.height() * fineZoom - 1e-9));
    const int left = std::max(0, across.front().first);
    const int top = std::max(0, down.front().first);
    const int right = std::min(
        fineWidth - 1, across.back().first + static_cast<int>(across.back().weights.size()) - 1);
    const int bottom = std::min(
        fineHeight - 1, down.back().first + static_cast<int>(down.back().weights.size()) - 1);
    QImage fine;
    if (left <= right && top <= bottom) {
        fine = areaAverage(picture, QRect(QPoint(left, top), QPoint(right, bottom)), fineZoom);
    }
    // Taps counted from the fine part's own corner.
    std::vector<Taps> acrossFine = across;
    for (Taps& t : acrossFine) {
        t.first -= left;
    }
    std::vector<Taps> downFine = down;
    for (Taps& t : downFine) {
        t.first -= top;
    }
    return filtered(fine, acrossFine, downFine);
}

}  // namespace halvo::app
