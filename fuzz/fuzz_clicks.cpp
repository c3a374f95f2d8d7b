// Bytes read as clicks on the window's seven buttons, run through the engine on both frames.
// An input is a second for the random source (4 bytes, little-endian) and then up to kMaxClicks
// clicks of 7 bytes each: the button (low bits mod 7: the registry's patterns in order, Simple,
// Hex, Square, Slit, Circle, then F1->F2, F2->F1; the top bit leaves the frames unread until
// the next click), then Size1,
// Size2, spacing, Random, F1->F2[Rasio] and F2->F1[Rasio], each mapped into its range. Bytes
// past the end read as 0. After every click whose frames are read, both frames must hold
// exactly what the same shapes painted one at a time give, and every pattern's dot count must
// be width / spacing + 1.
//
// Bound: one input stays well under a second under the sanitizers, where the check costs about
// 400 ns a dot plus its pixels, and a whole picture a ring. So a smaller spacing is raised: for
// Simple, Hex and Square to the larger of Size1 and Size2, for Simple and Square (up to 5
// million dots a click at spacing 1) to at least kDotGridSpacing, and for Circle to
// kCircleSpacing. Slit and the transfers run at any setting.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#include "halvo/patterns/frame.h"
#include "halvo/patterns/parameters.h"
#include "halvo/patterns/pattern_registry.h"
#include "halvo/patterns/picture.h"
#include "halvo/patterns/random.h"
#include "halvo/patterns/reference.h"
#include "halvo/patterns/transfers.h"

namespace {

using halvo::Canvas;
using halvo::Frame;
using halvo::ParameterRange;
using halvo::PatternParameters;
using halvo::Picture;

constexpr std::size_t kMaxClicks = 4;
constexpr std::size_t kSeedBytes = 4;

constexpr std::int32_t kDotGridSpacing = 4;
constexpr std::int32_t kCircleSpacing = 20;
constexpr std::uint8_t kUnreadFlag = 0x80;

// The input front to back; bytes past its end read as 0.
class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool atEnd() const { return at_ >= bytes_.size(); }
    std::uint8_t next() { return atEnd() ? std::uint8_t{0} : bytes_[at_++]; }
    // The next byte mapped onto range.minimum to range.maximum, inclusive.
    std::int32_t within(const ParameterRange& range) {
        return range.minimum + next() % (range.maximum - range.minimum + 1);
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// The buttons are the registry's patterns in order, then the two transfers.
enum class Transfer { Frame1ToFrame2, Frame2ToFrame1 };
constexpr std::size_t kTransfers = 2;

struct Click {
    const halvo::PatternEntry* generator;  // nullptr for a transfer
    Transfer transfer;
    bool read;
    PatternParameters pattern;
    std::int32_t tileRatio;
    std::int32_t cornerRatio;
};

// The smallest spacing a click runs with (see the bound above).
std::int32_t leastSpacing(const Click& c) {
    const std::string_view action = c.generator != nullptr ? c.generator->action : "";
    if (action == "simple" || action == "square") {
        return std::max({kDotGridSpacing, c.pattern.size1, c.pattern.size2});
    }
    if (action == "hex") {
        return std::max(c.pattern.size1, c.pattern.size2);
    }
    if (action == "circle") {
        return kCircleSpacing;
    }
    return halvo::kSpacingRange.minimum;
}

// The next click, its spacing raised to leastSpacing.
Click readClick(ByteReader& in) {
    const std::uint8_t button = in.next();
    const auto patterns = halvo::patternRegistry();
    const std::size_t index = (button & ~kUnreadFlag) % (patterns.size() + kTransfers);
    const bool isPattern = index < patterns.size();
    Click c{isPattern ? &patterns[index] : nullptr,
            isPattern ? Transfer::Frame1ToFrame2 : static_cast<Transfer>(index - patterns.size()),
            (button & kUnreadFlag) == 0,
            {},
            0,
            0};
    c.pattern.size1 = in.within(halvo::kSize1Range);
    c.pattern.size2 = in.within(halvo::kSize2Range);
    c.pattern.spacing = in.within(halvo::kSpacingRange);
    c.pattern.random = in.within(halvo::kRandomRange);
    c.tileRatio = in.within(halvo::kTileRatioRange);
    c.cornerRatio = in.within(halvo::kCornerRatioRange);
    c.pattern.spacing = std::max(c.pattern.spacing, leastSpacing(c));
    return c;
}

class LastDotCount final : public halvo::DotCountDisplay {
  public:
    void ShowDotCount(std::int32_t n) override { shown = n; }
    std::int32_t shown = -1;
};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_clicks: %s\n", what);
    std::abort();
}

// The window's state (both frames, the random source, the dot-count label) beside the same
// frames drawn one shape at a time.
class Bench {
  public:
    explicit Bench(std::int64_t second)
        : random_([second] { return second; }), referenceRandom_([second] { return second; }) {}

    void run(const Click& c) {
        if (c.generator == nullptr) {
            transfer(c);
            return;
        }
        generate(c, frame2_, random_, dots_);
        generate(c, reference2_, referenceRandom_, referenceDots_);
        if (dots_.shown != halvo::kFrame2Side / c.pattern.spacing + 1) {
            fail("the dot count is not width / spacing + 1");
        }
    }

    void check() {
        if (!(frame1_.picture() == reference1_)) {
            fail("Frame1 differs from its shapes painted one at a time");
        }
        if (!(frame2_.picture() == reference2_.picture())) {
            fail("Frame2 differs from its shapes painted one at a time");
        }
    }

  private:
    static void generate(const Click& c, Canvas& frame2, halvo::RandomSource& random,
                         LastDotCount& dots) {
        c.generator->draw(c.pattern, frame2, random, dots);
    }

    // The transfer on the frames, and on fresh frames holding the reference pictures.
    void transfer(const Click& c) {
        Frame from1(halvo::kFrame1Side, halvo::kFrame1Side);
        Frame from2(halvo::kFrame2Side, halvo::kFrame2Side);
        from1.replacePicture(reference1_);
        from2.replacePicture(reference2_.picture());
        if (c.transfer == Transfer::Frame1ToFrame2) {
            halvo::tileAcross(frame1_, frame2_, c.tileRatio);
            halvo::tileAcross(from1, from2, c.tileRatio);
            reference2_.picture() = from2.picture();
        } else {
            halvo::copyCorner(frame2_, frame1_, c.cornerRatio);
            halvo::copyCorner(from2, from1, c.cornerRatio);
            reference1_ = from1.picture();
        }
    }

    Frame frame1_{halvo::kFrame1Side, halvo::kFrame1Side};
    Frame frame2_{halvo::kFrame2Side, halvo::kFrame2Side};
    halvo::RandomSource random_;
    LastDotCount dots_;
    Picture reference1_{halvo::kFrame1Side, halvo::kFrame1Side, halvo::kWhite};
    halvo::PlainCanvas reference2_{halvo::kFrame2Side, halvo::kFrame2Side};
    halvo::RandomSource referenceRandom_;
    LastDotCount referenceDots_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteReader in(std::span(data, size));
    std::uint32_t second = 0;
    for (std::size_t i = 0; i < kSeedBytes; ++i) {
        second |= std::uint32_t{in.next()} << (8 * i);
    }
    Bench bench(second);
    for (std::size_t i = 0; i < kMaxClicks && !in.atEnd(); ++i) {
        const Click click = readClick(in);
        bench.run(click);
        if (click.read) {
            bench.check();
        }
    }
    bench.check();
    return 0;
}
