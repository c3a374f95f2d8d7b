/*
 * Prints a bilevel sheet at another scale by area: an output pixel turns black when black covers
 * at least half of the square of sheet it stands for. The spans of columns and rows are worked out
 * once, then read by bands of output rows running in parallel. A pixel's cover is summed one sheet
 * row at a time, as the row's share times the black length along it.
 */
#include "halvo/patterns/reprint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "halvo/patterns/parallel_bands.h"

namespace halvo {
namespace {

// The sheet pixels [first, last] an output pixel's square covers along one side, with the
// shares of the two end pixels it covers (1 for the pixels between them) and its length.
struct Span {
    std::int32_t first = 0;
    std::int32_t last = 0;
    double firstShare = 1;
    double lastShare = 1;
    double length = 1;

    // In a span within one pixel first equals last, and spansOver gives both ends the same share,
    // so the order of the tests does not matter.
    double shareOf(std::int32_t i) const {
        if (i == first) {
            return firstShare;
        }
        return i == last ? lastShare : 1.0;
    }
};

// The spans of `output` equal squares laid over `source` pixels.
std::vector<Span> spansOver(std::int32_t source, std::int32_t output) {
    std::vector<Span> spans(static_cast<std::size_t>(output));
    // With 3 pixels under 2 squares the step is 1.5: square 0 covers pixels 0 and 1 with shares 1
    // and 0.5, square 1 covers pixels 1 and 2 with shares 0.5 and 1.
    const double step = static_cast<double>(source) / output;
    for (std::int32_t o = 0; o < output; ++o) {
        const double from = o * step;
        // The last square ends at source itself, since a product rounded a hair above it would
        // make last point past the sheet.
        const double to = o + 1 == output ? source : (o + 1) * step;
        Span& span = spans[static_cast<std::size_t>(o)];
        span.first = static_cast<std::int32_t>(std::floor(from));
        // A span that ends on a pixel's edge leaves out the next pixel: ceil(3.0) - 1 = 2.
        span.last = std::max(span.first, static_cast<std::int32_t>(std::ceil(to)) - 1);
        span.length = to - from;
        if (span.first == span.last) {
            span.firstShare = span.lastShare = to - from;
        } else {
            span.firstShare = span.first + 1 - from;
            span.lastShare = to - span.last;
        }
    }
    return spans;
}

// Spreads a row to one byte a pixel, 1 for black; into must already hold the sheet's width.
void unpackRow(const BitPicture& sheet, std::int32_t y, std::vector<std::uint8_t>& into) {
    const auto row = sheet.row(y);
    for (std::int32_t x = 0; x < sheet.width(); ++x) {
        const unsigned byte = row[static_cast<std::size_t>(x) / 8];
        into[static_cast<std::size_t>(x)] =
            static_cast<std::uint8_t>((byte >> (7U - static_cast<unsigned>(x) % 8U)) & 1U);
    }
}

}  // namespace

Outcome<BitPicture> reprinted(const BitPicture& sheet, double scale) {
    if (sheet.empty()) {
        return Outcome<BitPicture>::failure("there is no sheet to print");
    }
    if (!std::isfinite(scale) || scale <= 0) {
        return Outcome<BitPicture>::failure("a print scale must be a positive number, not " +
                                            std::to_string(scale));
    }
    const double width = std::max(1.0, std::round(sheet.width() * scale));
    const double height = std::max(1.0, std::round(sheet.height() * scale));
    // Compared as doubles, before the casts below, which are undefined for values too large for
    // the integer.
    if (width * height > static_cast<double>(kMaxSheetPixels)) {
        return Outcome<BitPicture>::failure("the print of " + std::to_string(sheet.width()) +
                                            " x " + std::to_string(sheet.height()) +
                                            " px at that scale is over the limit of " +
                                            std::to_string(kMaxSheetPixels) + " pixels");
    }
    Outcome<BitPicture> made =
        BitPicture::blank(static_cast<std::int64_t>(width), static_cast<std::int64_t>(height));
    if (!made) {
        return made;
    }
    BitPicture out = std::move(made).value();
    const std::vector<Span> columns = spansOver(sheet.width(), out.width());
    const std::vector<Span> rows = spansOver(sheet.height(), out.height());
    constexpr std::int64_t kRowsABand = 16;
    forEachBand(out.height(), kRowsABand, [&](std::int64_t begin, std::int64_t end) {
        // Each band has its own buffers, so bands running at once do not overwrite each other's
        // sums.
        std::vector<std::uint8_t> bits(static_cast<std::size_t>(sheet.width()));
        std::vector<double> cover(static_cast<std::size_t>(out.width()));
        for (auto y = static_cast<std::int32_t>(begin); y < end; ++y) {
            const Span& down = rows[static_cast<std::size_t>(y)];
            std::fill(cover.begin(), cover.end(), 0.0);
            for (std::int32_t ys = down.first; ys <= down.last; ++ys) {
                unpackRow(sheet, ys, bits);
                const double rowShare = down.shareOf(ys);
                for (std::size_t x = 0; x < columns.size(); ++x) {
                    const Span& across = columns[x];
                    double black = 0;
                    for (std::int32_t xs = across.first; xs <= across.last; ++xs) {
                        if (bits[static_cast<std::size_t>(xs)] != 0) {
                            black += across.shareOf(xs);
                        }
                    }
                    cover[x] += rowShare * black;
                }
            }
            for (std::size_t x = 0; x < columns.size(); ++x) {
                const double area = columns[x].length * down.length;
                // At scale 0.5 a square has area 4, so 2 black pixels of 4 make it black. The
                // small slack keeps such a tie black when fractional shares add up to slightly
                // less than half.
                if (2 * cover[x] >= area * (1 - 1e-12)) {
                    // The output starts all white, so only black is written. Bands hold different
                    // rows, and rows share no byte, so these writes do not collide.
                    out.setBlack(static_cast<std::int32_t>(x), y, true);
                }
            }
        }
    });
    return out;
}

}  // namespace halvo
