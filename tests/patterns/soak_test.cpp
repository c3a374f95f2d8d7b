// A long session through the engine: thousands of clicks on every button, and pictures opened
// into Frame1 now and then, with random values inside the scroll bars' ranges, on one pair of
// frames kept from click to click as the window keeps them. After a warm-up that reaches the
// largest buffers any click needs, the heap in use must stay flat. Under AddressSanitizer,
// where a click costs some twenty times more and LeakSanitizer reports lost blocks by itself,
// and in unoptimised builds, the session is shorter.

#include <gtest/gtest.h>
#include <malloc.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "halvo/patterns/frame.h"
#include "halvo/patterns/parameters.h"
#include "halvo/patterns/pattern_registry.h"
#include "halvo/patterns/random.h"
#include "halvo/patterns/transfers.h"

#if defined(__SANITIZE_ADDRESS__)
#define HALVO_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HALVO_SOAK_ASAN 1
#endif
#endif

#ifdef HALVO_SOAK_ASAN
// The sanitizer allocator's count of bytes handed out and not yet freed (quarantine excluded).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace halvo {
namespace {

// Bytes of heap in use: the sanitizer's count where it replaces malloc, else glibc's arenas
// plus its separately mapped large blocks (pictures are among those).
std::size_t heapInUse() {
#ifdef HALVO_SOAK_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

// A "Vm..." field of /proc/self/status in kB; 0 where the file or field is missing.
std::size_t statusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string name;
    std::size_t kb = 0;
    while (status >> name) {
        if (name == field + ":" && status >> kb) {
            return kb;
        }
        status.ignore(1024, '\n');
    }
    return 0;
}

// A click's action: a pattern of the registry, or one of the other three.
enum class Action { Pattern, Frame1ToFrame2, Frame2ToFrame1, Open };
constexpr std::size_t kOtherActions = 3;

struct Click {
    Action action;
    const PatternEntry* generator;  // for Action::Pattern
    PatternParameters pattern;
    std::int32_t tileRatio;
    std::int32_t cornerRatio;
    std::int32_t openedWidth;  // of the picture Open puts into Frame1
    std::int32_t openedHeight;
};

// Clicks whose spacing is drawn from 1 to 50 alike, except that Simple and Square below
// kDenseSpacing (up to 5 million dots a click, seconds under the sanitizers) keep that
// spacing only once in kDenseKeptEvery draws and otherwise draw again from kDenseSpacing up.
class ClickSource {
  public:
    explicit ClickSource(std::uint32_t seed) : rng_(seed) {}

    Click next() {
        const auto patterns = patternRegistry();
        const auto pick = static_cast<std::size_t>(
            draw(0, static_cast<std::int64_t>(patterns.size() + kOtherActions) - 1));
        const bool isPattern = pick < patterns.size();
        Click c{isPattern ? Action::Pattern : static_cast<Action>(pick - patterns.size() + 1),
                isPattern ? &patterns[pick] : nullptr,
                {draw(kSize1Range), draw(kSize2Range), draw(kSpacingRange), draw(kRandomRange)},
                draw(kTileRatioRange),
                draw(kCornerRatioRange),
                draw(1, kLargestOpened),
                draw(1, kLargestOpened)};
        const bool dots =
            isPattern && (c.generator->action == "simple" || c.generator->action == "square");
        if (dots && c.pattern.spacing < kDenseSpacing && draw(1, kDenseKeptEvery) != 1) {
            c.pattern.spacing = draw(kDenseSpacing, kSpacingRange.maximum);
        }
        return c;
    }

    std::int64_t second() { return draw(0, 1'000'000'000); }

    static constexpr std::int32_t kLargestOpened = 400;

  private:
    static constexpr std::int32_t kDenseSpacing = 4;
    static constexpr std::int32_t kDenseKeptEvery = 25;

    std::int32_t draw(std::int64_t low, std::int64_t high) {
        return static_cast<std::int32_t>(
            std::uniform_int_distribution<std::int64_t>(low, high)(rng_));
    }
    std::int32_t draw(const ParameterRange& r) { return draw(r.minimum, r.maximum); }

    std::mt19937 rng_;
};

class LastDotCount final : public DotCountDisplay {
  public:
    void ShowDotCount(std::int32_t n) override { shown = n; }
    std::int32_t shown = 0;
};

// The window's lasting state: both frames, the one random source and the dot-count label.
class Session {
  public:
    void run(const Click& c, std::int64_t second) {
        second_ = second;
        const auto patterns = patternRegistry();
        ++clicks_[c.action == Action::Pattern
                      ? static_cast<std::size_t>(c.generator - patterns.data())
                      : patterns.size() + static_cast<std::size_t>(c.action) - 1];
        switch (c.action) {
            case Action::Pattern:
                return c.generator->draw(c.pattern, frame2_, random_, dots_);
            case Action::Frame1ToFrame2:
                return tileAcross(frame1_, frame2_, c.tileRatio);
            case Action::Frame2ToFrame1:
                return copyCorner(frame2_, frame1_, c.cornerRatio);
            case Action::Open:
                return frame1_.replacePicture(Picture(c.openedWidth, c.openedHeight, kBlack));
        }
    }

    // Reads both pictures as the window's repaint does, writing out whatever is gathered.
    void show() {
        EXPECT_EQ(frame2_.picture().width(), kFrame2Side);
        EXPECT_GT(frame1_.picture().width(), 0);
    }

    // How many times each action ran: the registry's patterns in order, then F1->F2, F2->F1
    // and Open.
    const std::vector<int>& clicks() const { return clicks_; }

  private:
    Frame frame1_{kFrame1Side, kFrame1Side};
    Frame frame2_{kFrame2Side, kFrame2Side};
    std::int64_t second_ = 0;
    RandomSource random_{[this] { return second_; }};
    LastDotCount dots_;
    std::vector<int> clicks_ = std::vector<int>(patternRegistry().size() + kOtherActions);
};

// The clicks that need the largest buffers: the biggest dots in both of a click's two dot
// sizes, the most rings, the smallest tiles, the largest corner and the largest picture opened.
void warmUp(Session& session) {
    constexpr std::int32_t kOpened = ClickSource::kLargestOpened;
    const Click largest[] = {
        {Action::Pattern, &patternNamed("square"), {20, 19, 40, 40}, 1, 1, 1, 1},
        {Action::Pattern, &patternNamed("square"), {19, 20, 40, 40}, 1, 1, 1, 1},
        {Action::Pattern, &patternNamed("hex"), {20, 19, 30, 0}, 1, 1, 1, 1},
        {Action::Pattern, &patternNamed("hex"), {19, 20, 30, 0}, 1, 1, 1, 1},
        {Action::Pattern, &patternNamed("simple"), {20, 0, 5, 40}, 1, 1, 1, 1},
        {Action::Pattern, &patternNamed("circle"), {0, 0, 10, 40}, 1, 1, 1, 1},
        {Action::Pattern, &patternNamed("slit"), {20, 20, 1, 40}, 1, 1, 1, 1},
        {Action::Open, nullptr, {}, 1, 1, kOpened, kOpened},
        {Action::Frame1ToFrame2, nullptr, {}, 5, 1, 1, 1},
        {Action::Frame2ToFrame1, nullptr, {}, 1, 20, 1, 1},
    };
    for (const Click& c : largest) {
        session.run(c, 1);
        session.show();
    }
}

#if defined(__OPTIMIZE__) && !defined(HALVO_SOAK_ASAN)
constexpr int kWarmUpClicks = 200;
constexpr int kClicks = 2000;
#else
constexpr int kWarmUpClicks = 50;
constexpr int kClicks = 300;
#endif

TEST(Soak, HeapStaysFlatOverThousandsOfClicks) {
    // Frame1's opened pictures alone move the heap by up to 640 kB between two clicks.
    constexpr std::size_t kAllowedGrowth = std::size_t{4} << 20;

    Session session;
    ClickSource source(20240611U);
    warmUp(session);
    for (int i = 0; i < kWarmUpClicks; ++i) {
        session.run(source.next(), source.second());
        session.show();
    }
    const std::size_t heapBefore = heapInUse();
    const std::size_t rssBefore = statusKb("VmRSS");
    for (int i = 0; i < kClicks; ++i) {
        session.run(source.next(), source.second());
        session.show();
    }
    const std::size_t heapAfter = heapInUse();

    std::printf(
        "soak: %d clicks after a warm-up of %d; heap in use %zu -> %zu bytes; "
        "VmRSS %zu -> %zu kB; VmHWM %zu kB\n",
        kClicks, kWarmUpClicks, heapBefore, heapAfter, rssBefore, statusKb("VmRSS"),
        statusKb("VmHWM"));
    const auto& counts = session.clicks();
    std::printf("soak: clicks per action (");
    for (const PatternEntry& pattern : patternRegistry()) {
        std::printf("%.*s ", static_cast<int>(pattern.caption.size()), pattern.caption.data());
    }
    std::printf("F1->F2 F2->F1 Open):");
    for (const int n : counts) {
        std::printf(" %d", n);
    }
    std::printf("\n");
    EXPECT_LT(heapAfter, heapBefore + kAllowedGrowth);
}

}  // namespace
}  // namespace halvo
