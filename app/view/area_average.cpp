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
    explicit ColumnCounts(std::size_t rowBytes) : lanes_(rowBytes) {}

    void clear() {
        std::fill(lanes_.begin(), lanes_.end(), 0);
        if (!counts_.empty()) {
            std::fill(counts_.begin(), counts_.end(), 0);
        }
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
    // The black rows of pixel columns [from, to).
    std::uint32_t between(int from, int to) const {
        const auto* lanes = reinterpret_cast<const std::uint8_t*>(lanes_.data());
        std::uint32_t sum = 0;
        for (int x = from; x < to; ++x) {
            sum += lanes[x];
        }
        if (!counts_.empty()) {
            for (int x = from; x < to; ++x) {
                sum += counts_[static_cast<std::size_t>(x)];
            }
        }
        return sum;
    }

  private:
    static constexpr int kMostRows = 255;

    void spill() {
        counts_.resize(lanes_.size() * 8);
        const auto* lanes = reinterpret_cast<const std::uint8_t*>(lanes_.data());
        for (std::size_t x = 0; x < counts_.size(); ++x) {
            counts_[x] += lanes[x];
        }
        std::fill(lanes_.begin(), lanes_.end(), 0);
        rows_ = 0;
    }

    std::vector<std::uint64_t> lanes_;
    std::vector<std::uint32_t> counts_;
    int rows_ = 0;
};

// Black pixels in each byte value.
constexpr std::array<std::uint8_t, 256> kBlackInByte = [] {
    std::array<std::uint8_t, 256> counts{};
    for (std::size_t byte = 0; byte < counts.size(); ++byte) {
        counts[byte] = static_cast<std::uint8_t>(std::popcount(byte));
    }
    return counts;
}();

// Black pixels of a packed row in columns [from, to), a byte at a time.
int blackBetween(const std::uint8_t* row, int from, int to) {
    if (from >= to) {
        return 0;
    }
    const int firstByte = from >> 3;
    const int lastByte = (to - 1) >> 3;
    // The bits of a byte from pixel `begin` to before pixel `end` (0 to 8), leftmost first.
    const auto bits = [](int begin, int end) {
        return static_cast<unsigned>((0xFFU >> begin) & (0xFFU << (8 - end)) & 0xFFU);
    };
    if (firstByte == lastByte) {
        return kBlackInByte[row[firstByte] & bits(from & 7, ((to - 1) & 7) + 1)];
    }
    int count = kBlackInByte[row[firstByte] & bits(from & 7, 8)];
    for (int byte = firstByte + 1; byte < lastByte; ++byte) {
        count += kBlackInByte[row[byte]];
    }
    return count + kBlackInByte[row[lastByte] & bits(0, ((to - 1) & 7) + 1)];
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
    // Each device row counts the black rows of every pixel column under it, the two partly
    // covered picture rows apart so that they take their weights; each device column then
    // adds up its pixel columns, its two partly covered ones weighted too.
    forEachBand(device.height(), 8, [&](std::int64_t begin, std::int64_t end) {
        ColumnCounts whole(picture.rowBytes());
        for (auto y = static_cast<int>(begin); y < end; ++y) {
            whole.clear();
            const Cover down = coverOf(device.top() + y, zoom, picture.height());
            if (down.last < down.first) {
                std::fill_n(reinterpret_cast<QRgb*>(result.scanLine(y)), device.width(),
                            qRgb(255, 255, 255));
                continue;
            }
            for (int r = down.first + 1; r < down.last; ++r) {
                whole.add(picture.row(r).data());
            }
            const std::uint8_t* firstRow = picture.row(down.first).data();
            const std::uint8_t* lastRow = picture.row(down.last).data();
            // The black rows of pixel columns [from, to), the partly covered rows weighted.
            const auto blackRows = [&](int from, int to) {
                return whole.between(from, to) +
                       down.firstWeight * blackBetween(firstRow, from, to) +
                       down.lastWeight * blackBetween(lastRow, from, to);
            };
            auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
            for (std::size_t x = 0; x < across.size(); ++x) {
                const Cover& cover = across[x];
                double black = 0;
                if (cover.last >= cover.first) {
                    black = cover.firstWeight * blackRows(cover.first, cover.first + 1);
                    if (cover.last > cover.first) {
                        black += blackRows(cover.first + 1, cover.last) +
                                 cover.lastWeight * blackRows(cover.last, cover.last + 1);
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
