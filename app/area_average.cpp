#include "area_average.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "halvo/patterns/parallel_bands.h"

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

// The picture pixels one device pixel covers along a line: the first and the last, partly
// covered by the weights given, and all between them whole. Empty (last < first) when it lies
// beyond the picture.
struct Cover {
    int first = 0;
    int last = -1;
    double firstWeight = 0;
    double lastWeight = 0;
};

Cover coverOf(int device, double zoom, int pictureSide) {
    const double begin = device / zoom;
    const double end = std::min<double>((device + 1) / zoom, pictureSide);
    Cover cover;
    if (begin >= end) {
        return cover;
    }
    cover.first = static_cast<int>(std::floor(begin));
    cover.last = std::max(cover.first, static_cast<int>(std::ceil(end)) - 1);
    if (cover.first == cover.last) {
        cover.firstWeight = end - begin;
        cover.lastWeight = 0;
        return cover;
    }
    cover.firstWeight = cover.first + 1 - begin;
    cover.lastWeight = end - cover.last;
    return cover;
}

// Black pixels in each byte value.
constexpr std::array<std::uint8_t, 256> kBlackInByte = [] {
    std::array<std::uint8_t, 256> counts{};
    for (std::size_t byte = 0; byte < counts.size(); ++byte) {
        counts[byte] = static_cast<std::uint8_t>(std::popcount(byte));
    }
    return counts;
}();

// A walk along one packed row from left to right, counting its black pixels: before(x) gives
// those in columns [0, x) for x that never decrease, each byte looked at once.
class RowWalk {
  public:
    explicit RowWalk(const std::uint8_t* row) : row_(row) {}

    std::uint32_t before(int x) {
        const auto byte = static_cast<std::size_t>(x >> 3);
        for (; next_ < byte; ++next_) {
            counted_ += kBlackInByte[row_[next_]];
        }
        const int bits = x & 7;
        return bits == 0 ? counted_ : counted_ + kBlackInByte[row_[byte] >> (8 - bits)];
    }

  private:
    const std::uint8_t* row_;
    std::size_t next_ = 0;
    std::uint32_t counted_ = 0;
};

// The columns at which the black pixels before them are counted, ascending, and for each
// device column the four of them that give its share: the first pixel it covers is black
// between points a and b, the whole pixels between b and c, the last pixel between c and d.
struct CountPoints {
    struct Column {
        std::size_t a = 0;
        std::size_t b = 0;
        std::size_t c = 0;
        std::size_t d = 0;
    };
    std::vector<int> columns;
    std::vector<Column> of;
};

CountPoints countPointsOf(const std::vector<Cover>& across) {
    CountPoints points;
    for (const Cover& cover : across) {
        if (cover.last >= cover.first) {
            points.columns.insert(points.columns.end(),
                                  {cover.first, cover.first + 1, cover.last, cover.last + 1});
        }
    }
    std::sort(points.columns.begin(), points.columns.end());
    points.columns.erase(std::unique(points.columns.begin(), points.columns.end()),
                         points.columns.end());
    const auto at = [&points](int column) {
        return static_cast<std::size_t>(
            std::lower_bound(points.columns.begin(), points.columns.end(), column) -
            points.columns.begin());
    };
    for (const Cover& cover : across) {
        CountPoints::Column column;
        if (cover.last >= cover.first) {
            column = {at(cover.first), at(cover.first + 1), at(cover.last), at(cover.last + 1)};
        }
        points.of.push_back(column);
    }
    return points;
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

QImage areaAverage(const BitPicture& picture, QRect device, double zoom) {
    QImage result(device.size(), QImage::Format_RGB32);
    if (device.isEmpty()) {
        return result;
    }
    std::vector<Cover> across(static_cast<std::size_t>(device.width()));
    for (int x = 0; x < device.width(); ++x) {
        across[static_cast<std::size_t>(x)] = coverOf(device.left() + x, zoom, picture.width());
    }
    const CountPoints points = countPointsOf(across);
    const double area = 1 / (zoom * zoom);
    // Each device row sums, over the picture rows it covers, the black pixels before each
    // count point (whole rows as integers, the two partly covered ones weighted); a column's
    // share follows from four of the sums.
    forEachBand(device.height(), 8, [&](std::int64_t begin, std::int64_t end) {
        std::vector<std::int64_t> whole(points.columns.size());
        std::vector<double> parts(points.columns.size());
        for (auto y = static_cast<int>(begin); y < end; ++y) {
            std::fill(whole.begin(), whole.end(), 0);
            std::fill(parts.begin(), parts.end(), 0.0);
            const Cover down = coverOf(device.top() + y, zoom, picture.height());
            for (int r = down.first; r <= down.last; ++r) {
                const double weight = r == down.first  ? down.firstWeight
                                      : r == down.last ? down.lastWeight
                                                       : 1.0;
                RowWalk walk(picture.row(r).data());
                if (weight == 1.0) {
                    for (std::size_t i = 0; i < whole.size(); ++i) {
                        whole[i] += walk.before(points.columns[i]);
                    }
                } else {
                    for (std::size_t i = 0; i < parts.size(); ++i) {
                        parts[i] += weight * walk.before(points.columns[i]);
                    }
                }
            }
            const auto sum = [&](std::size_t i) {
                return static_cast<double>(whole[i]) + parts[i];
            };
            auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
            for (std::size_t x = 0; x < across.size(); ++x) {
                const Cover& cover = across[x];
                double black = 0;
                if (cover.last >= cover.first) {
                    const CountPoints::Column& at = points.of[x];
                    black = cover.firstWeight * (sum(at.b) - sum(at.a));
                    if (cover.last > cover.first) {
                        black += sum(at.c) - sum(at.b) + cover.lastWeight * (sum(at.d) - sum(at.c));
                    }
                }
                const int grey = rounded(255.0 * (1.0 - black / area));
                line[x] = qRgb(grey, grey, grey);
            }
        }
    });
    return result;
}

}  // namespace halvo::app
