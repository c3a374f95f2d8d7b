/*
 * Holds a PNM file's header against the raster behind it and returns the first problem found as
 * translated text, or nullopt. One token reader takes the header's numbers in order, and its
 * position then marks where the raster starts. A text raster goes on through the same reader, one
 * number a sample; a binary one is measured in bytes and then, unless it is a bitmap, has its
 * samples compared with the maximum.
 */
#include <QCoreApplication>

#include <algorithm>
#include <cstdint>

#include "read/checks/format_checks.h"

namespace halvo::io::checks {
namespace {

// The text tokens of a PNM header and ASCII raster: numbers between whitespace and comments.
class PnmTokens {
  public:
    explicit PnmTokens(const QByteArray& file, qsizetype at) : file_(file), at_(at) {}

    // The next whole number, or nullopt at the end or at anything else.
    std::optional<std::int64_t> next() {
        skipSpaceAndComments();
        std::int64_t value = 0;
        qsizetype digits = 0;
        // Stops at the first other byte without consuming it, so "12x" gives 12 and the next call
        // gives nullopt.
        while (at_ < file_.size() && file_.at(at_) >= '0' && file_.at(at_) <= '9') {
            value = std::min<std::int64_t>(value * 10 + (file_.at(at_) - '0'), kTooLarge);
            ++at_;
            ++digits;
        }
        return digits > 0 ? std::optional(value) : std::nullopt;
    }
    qsizetype position() const { return at_; }

  private:
    // Longer numbers stick at this value, so value * 10 + 9 cannot overflow, yet it stays far
    // above the 65535 allowed for a maximum.
    static constexpr std::int64_t kTooLarge = std::int64_t{1} << 40;

    void skipSpaceAndComments() {
        while (at_ < file_.size()) {
            const char c = file_.at(at_);
            if (c == '#') {
                while (at_ < file_.size() && file_.at(at_) != '\n' && file_.at(at_) != '\r') {
                    ++at_;
                }
            } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
                ++at_;
            } else {
                return;
            }
        }
    }

    const QByteArray& file_;
    qsizetype at_;
};

QString sampleTooLarge(std::int64_t value, std::int64_t maximum) {
    return QCoreApplication::translate("halvo::io::Load",
                                       "a sample value of %1 is above its maximum of %2")
        .arg(value)
        .arg(maximum);
}

}  // namespace

// Bitmaps (P1, P4) hold bits; grey maps and pixel maps hold samples up to their maximum.
std::optional<QString> pnmProblem(const QByteArray& file) {
    // A file under two bytes gets a kind that matches nothing, then fails on its missing width.
    const char kind = file.size() > 1 ? file.at(1) : '0';
    const bool bitmap = kind == '1' || kind == '4';
    const bool binary = kind == '4' || kind == '5' || kind == '6';
    PnmTokens tokens(file, 2);
    const auto width = tokens.next();
    const auto height = tokens.next();
    // A bitmap's header has no maximum; the number after its height already belongs to the raster
    // and must stay unread.
    const auto maximum = bitmap ? std::optional<std::int64_t>(1) : tokens.next();
    if (!width || !height || !maximum) {
        return QCoreApplication::translate("halvo::io::Load", "its header is incomplete");
    }
    // Must come before the sides are multiplied: two numbers stuck at 2^40 would overflow 64 bits.
    if (auto problem = sideProblem(*width, *height)) {
        return problem;
    }
    if (*maximum < 1 || *maximum > 65535) {
        return QCoreApplication::translate("halvo::io::Load",
                                           "its maximum sample value of %1 is not 1 to 65535")
            .arg(*maximum);
    }
    const std::int64_t perPixel = kind == '3' || kind == '6' ? 3 : 1;
    const std::int64_t samples = *width * *height * perPixel;
    if (!binary) {
        for (std::int64_t i = 0; i < samples; ++i) {
            const auto value = tokens.next();
            if (!value) {
                return QCoreApplication::translate(
                           "halvo::io::Load",
                           "the file is cut short: it holds %1 of its %2 samples")
                    .arg(i)
                    .arg(samples);
            }
            if (*value > *maximum) {
                return sampleTooLarge(*value, *maximum);
            }
        }
        return std::nullopt;
    }
    const qsizetype start = tokens.position() + 1;  // one whitespace byte ends the header
    const std::int64_t bytesPerSample = *maximum > 255 ? 2 : 1;
    // Bitmap rows fill whole bytes: 10 x 3 pixels need (10 + 7) / 8 * 3 = 6. A 10 x 3 pixel map
    // with maximum 1023 needs 90 * 2 = 180.
    const std::int64_t needed = bitmap ? (*width + 7) / 8 * *height : samples * bytesPerSample;
    if (start + needed > file.size()) {
        // If the file ends right after the header, start is one past its end, and the count held
        // would be -1 without the max.
        return QCoreApplication::translate(
                   "halvo::io::Load",
                   "the file is cut short: its pixels need %1 bytes but it holds %2")
            .arg(needed)
            .arg(std::max<std::int64_t>(file.size() - start, 0));
    }
    if (!bitmap) {
        for (std::int64_t i = 0; i < samples; ++i) {
            const std::int64_t value = bytesPerSample == 2
                                           ? bigEndian(file, start + 2 * i, 2)
                                           : static_cast<unsigned char>(file.at(start + i));
            if (value > *maximum) {
                return sampleTooLarge(value, *maximum);
            }
        }
    }
    return std::nullopt;
}

}  // namespace halvo::io::checks
