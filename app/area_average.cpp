#include "area_average.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace halvo::app {
namespace {

// One source pixel's share of one result pixel.
struct Share {
    int source;
    double weight;
};

// For each of `to` result pixels along a line of `from` source pixels, the source pixels it
// covers and their weights, which add up to 1.
std::vector<std::vector<Share>> sharesAlong(int from, int to) {
    std::vector<std::vector<Share>> shares(static_cast<std::size_t>(to));
    const double span = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        const double begin = i * span;
        const double end = (i + 1) * span;
        auto& line = shares[static_cast<std::size_t>(i)];
        for (int s = static_cast<int>(std::floor(begin)); s < from && s < end; ++s) {
            const double covered = std::min<double>(s + 1, end) - std::max<double>(s, begin);
            if (covered > 0) {
                line.push_back({s, covered / span});
            }
        }
    }
    return shares;
}

using Channels = std::array<double, 3>;

void addWeighted(Channels& sum, QRgb pixel, double weight) {
    sum[0] += weight * qRed(pixel);
    sum[1] += weight * qGreen(pixel);
    sum[2] += weight * qBlue(pixel);
}

// Row y of the source reduced across, one sum of channels for each result column.
void narrowRow(const QImage& source, int y, const std::vector<std::vector<Share>>& across,
               std::vector<Channels>& narrowed) {
    const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    for (std::size_t x = 0; x < narrowed.size(); ++x) {
        Channels sum{};
        for (const Share& share : across[x]) {
            addWeighted(sum, line[share.source], share.weight);
        }
        narrowed[x] = sum;
    }
}

int rounded(double channel) {
    return std::clamp(static_cast<int>(std::lround(channel)), 0, 255);
}

}  // namespace

QImage areaAverage(const QImage& image, QSize size) {
    if (image.isNull() || size.isEmpty()) {
        return {};
    }
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    const int width = std::min(size.width(), source.width());
    const int height = std::min(size.height(), source.height());
    const auto across = sharesAlong(source.width(), width);
    const auto down = sharesAlong(source.height(), height);

    // Each result row: the rows it covers, each first reduced across, added with their weights
    // (the weight of an area is the product of the two). A source row serves at most two.
    std::vector<Channels> narrowed(static_cast<std::size_t>(width));
    std::vector<Channels> sums(static_cast<std::size_t>(width));
    QImage result(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), Channels{});
        for (const Share& row : down[static_cast<std::size_t>(y)]) {
            narrowRow(source, row.source, across, narrowed);
            for (std::size_t x = 0; x < sums.size(); ++x) {
                for (std::size_t c = 0; c < 3; ++c) {
                    sums[x][c] += row.weight * narrowed[x][c];
                }
            }
        }
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (std::size_t x = 0; x < sums.size(); ++x) {
            line[x] = qRgb(rounded(sums[x][0]), rounded(sums[x][1]), rounded(sums[x][2]));
        }
    }
    return result;
}

}  // namespace halvo::app
