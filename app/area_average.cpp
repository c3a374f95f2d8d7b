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

bool bitAt(const std::uint8_t* row, int x) {
    return ((row[x >> 3] >> (7 - (x & 7))) & 1U) != 0;
}

// Black pixels in each byte value.
constexpr std::array<std::uint8_t, 256> kBlackInByte = [] {
    std::array<std::uint8_t, 256> counts{};
    for (std::size_t byte = 0; byte < counts.size(); ++byte) {
        counts[byte] = static_cast<std::uint8_t>(std::popcount(byte));
    }
    return counts;
}();

// One packed row with the black pixels before each of its bytes counted, so that the black
// pixels of any run of columns take a few steps.
class CountedRow {
  public:
    void take(const std::uint8_t* row, std::size_t bytes) {
        row_ = row;
        before_.resize(bytes + 1);
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            before_[i] = sum;
            sum += kBlackInByte[row[i]];
        }
        before_[bytes] = sum;
    }

    bool black(int x) const { return bitAt(row_, x); }

    // Black pixels in columns [from, to).
    int blackBetween(int from, int to) const {
        int count = 0;
        for (; from < to && (from & 7) != 0; ++from) {
            count += black(from) ? 1 : 0;
        }
        const int wholeEnd = to & ~7;
        if (from < wholeEnd) {
            count += static_cast<int>(before_[static_cast<std::size_t>(wholeEnd >> 3)] -
                                      before_[static_cast<std::size_t>(from >> 3)]);
            from = wholeEnd;
        }
        for (; from < to; ++from) {
            count += black(from) ? 1 : 0;
        }
        return count;
    }

  private:
    const std::uint8_t* row_ = nullptr;
    std::vector<std::uint32_t> before_;
};

// The covered share of black of one picture row under one device column.
double blackUnder(const CountedRow& row, const Cover& cover) {
    if (cover.last < cover.first) {
        return 0;
    }
    double black = row.black(cover.first) ? cover.firstWeight : 0.0;
    if (cover.last > cover.first) {
        black += row.blackBetween(cover.first + 1, cover.last);
        black += row.black(cover.last) ? cover.lastWeight : 0.0;
    }
    return black;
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
    const double area = 1 / (zoom * zoom);
    forEachBand(device.height(), 8, [&](std::int64_t begin, std::int64_t end) {
        std::vector<double> black(across.size());
        CountedRow counted;
        for (auto y = static_cast<int>(begin); y < end; ++y) {
            std::fill(black.begin(), black.end(), 0.0);
            const Cover down = coverOf(device.top() + y, zoom, picture.height());
            for (int r = down.first; r <= down.last; ++r) {
                const double weight = r == down.first  ? down.firstWeight
                                      : r == down.last ? down.lastWeight
                                                       : 1.0;
                counted.take(picture.row(r).data(), picture.rowBytes());
                for (std::size_t x = 0; x < across.size(); ++x) {
                    black[x] += weight * blackUnder(counted, across[x]);
                }
            }
            auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
            for (std::size_t x = 0; x < black.size(); ++x) {
                const int grey = rounded(255.0 * (1.0 - black[x] / area));
                line[x] = qRgb(grey, grey, grey);
            }
        }
    });
    return result;
}

}  // namespace halvo::app
