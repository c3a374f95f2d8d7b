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

// Each byte value of a packed row spread into eight one-byte counters, pixel k of the byte in
// byte k of the word (in memory order), so that adding the words of many rows counts each
// pixel's black rows, eight at a time.
constexpr std::array<std::uint64_t, 256> kSpread = [] {
    std::array<std::uint64_t, 256> spread{};
    for (std::size_t byte = 0; byte < spread.size(); ++byte) {
        std::uint64_t word = 0;
        for (int pixel = 0; pixel < 8; ++pixel) {
            if (((byte >> (7 - pixel)) & 1U) != 0) {
                word |= std::uint64_t{1} << (8 * pixel);
            }
        }
        spread[byte] = word;
    }
    return spread;
}();

// The black rows of each pixel column over some picture rows: eight one-byte counters a
// word, moved into wider counts before any can pass 255.
class ColumnCounts {
  public:
    explicit ColumnCounts(std::size_t rowBytes) : lanes_(rowBytes), counts_(rowBytes * 8) {}

    void clear() {
        std::fill(lanes_.begin(), lanes_.end(), 0);
        std::fill(counts_.begin(), counts_.end(), 0);
        rows_ = 0;
    }
    void add(const std::uint8_t* row) {
        if (rows_ == kMostRows) {
            spill();
        }
        for (std::size_t i = 0; i < lanes_.size(); ++i) {
            lanes_[i] += kSpread[row[i]];
        }
        ++rows_;
    }
    // Makes the counts whole; then of(x) is the count of pixel column x.
    void settle() { spill(); }
    std::uint32_t of(int x) const { return counts_[static_cast<std::size_t>(x)]; }

  private:
    static constexpr int kMostRows = 255;

    void spill() {
        if (rows_ == 0) {
            return;
        }
        for (std::size_t i = 0; i < lanes_.size(); ++i) {
            std::uint64_t word = lanes_[i];
            for (std::size_t pixel = 0; pixel < 8; ++pixel, word >>= 8) {
                counts_[i * 8 + pixel] += static_cast<std::uint32_t>(word & 0xFFU);
            }
            lanes_[i] = 0;
        }
        rows_ = 0;
    }

    std::vector<std::uint64_t> lanes_;
    std::vector<std::uint32_t> counts_;
    int rows_ = 0;
};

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
    // Each device row counts the black rows of every pixel column under it, the two partly
    // covered picture rows apart so that they take their weights; each device column then
    // adds up its pixel columns, its two partly covered ones weighted too.
    forEachBand(device.height(), 8, [&](std::int64_t begin, std::int64_t end) {
        ColumnCounts whole(picture.rowBytes());
        ColumnCounts first(picture.rowBytes());
        ColumnCounts last(picture.rowBytes());
        for (auto y = static_cast<int>(begin); y < end; ++y) {
            whole.clear();
            first.clear();
            last.clear();
            const Cover down = coverOf(device.top() + y, zoom, picture.height());
            for (int r = down.first; r <= down.last; ++r) {
                ColumnCounts& counts = r == down.first ? first : r == down.last ? last : whole;
                counts.add(picture.row(r).data());
            }
            whole.settle();
            first.settle();
            last.settle();
            const auto blackRows = [&](int x) {
                return whole.of(x) + down.firstWeight * first.of(x) + down.lastWeight * last.of(x);
            };
            auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
            for (std::size_t x = 0; x < across.size(); ++x) {
                const Cover& cover = across[x];
                double black = 0;
                if (cover.last >= cover.first && down.last >= down.first) {
                    black = cover.firstWeight * blackRows(cover.first);
                    if (cover.last > cover.first) {
                        std::uint32_t inner = 0;
                        double innerParts = 0;
                        for (int column = cover.first + 1; column < cover.last; ++column) {
                            inner += whole.of(column);
                            innerParts += down.firstWeight * first.of(column) +
                                          down.lastWeight * last.of(column);
                        }
                        black += inner + innerParts + cover.lastWeight * blackRows(cover.last);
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
