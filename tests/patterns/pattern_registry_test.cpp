#include "halvo/patterns/pattern_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "halvo/patterns/frame.h"
#include "halvo/patterns/reference.h"
#include "halvo/patterns/transfers.h"
#include "recording_canvas.h"
#include "strongest_frequency.h"

namespace halvo {
namespace {

// The calls the pattern makes with parameters p, and how often it read the clock.
struct Drawn {
    std::vector<ShapeCall> calls;
    int clockReads = 0;
};

Drawn drawn(const PatternEntry& pattern, const PatternParameters& p) {
    Drawn d;
    ShapeRecorder canvas;
    RandomSource random([&d] {
        ++d.clockReads;
        return std::int64_t{77};
    });
    testing::DotCountRecorder dots;
    pattern.draw(p, canvas, random, dots);
    d.calls = std::move(canvas.calls);
    return d;
}

// Each entry says truly which parameters its drawing reads: changing one it lists changes
// the calls, changing one it does not list changes nothing; and it reseeds exactly when it
// says so, once.
TEST(PatternRegistry, EachEntryReadsTheParametersItListsAndReseedsAsItSays) {
    const PatternParameters base{3, 7, 9, 5};
    struct Change {
        PatternParameter parameter;
        PatternParameters p;
    };
    const std::array changes{Change{PatternParameter::Size1, {4, 7, 9, 5}},
                             Change{PatternParameter::Size2, {3, 8, 9, 5}},
                             Change{PatternParameter::Spacing, {3, 7, 11, 5}},
                             Change{PatternParameter::Random, {3, 7, 9, 6}}};
    for (const PatternEntry& pattern : patternRegistry()) {
        SCOPED_TRACE(std::string(pattern.action));
        const Drawn before = drawn(pattern, base);
        EXPECT_EQ(before.clockReads, pattern.reseeds ? 1 : 0);
        for (const Change& c : changes) {
            SCOPED_TRACE(static_cast<int>(c.parameter));
            EXPECT_EQ(drawn(pattern, c.p).calls != before.calls,
                      pattern.readsParameter(c.parameter));
        }
    }
}

// The action names are the ones halvo-render takes, one per button caption, in the order of
// the window's buttons, and a name is found only exactly as written.
TEST(PatternRegistry, NamesEveryPatternOnceAndFindsItByItsExactActionName) {
    std::vector<std::string> actions;
    std::vector<std::string> captions;
    for (const PatternEntry& pattern : patternRegistry()) {
        actions.emplace_back(pattern.action);
        captions.emplace_back(pattern.caption);
        EXPECT_EQ(findPattern(pattern.action), &pattern);
    }
    EXPECT_EQ(actions, (std::vector<std::string>{"simple", "hex", "square", "slit", "circle"}));
    EXPECT_EQ(captions, (std::vector<std::string>{"Simple", "Hex", "Square", "Slit", "Circle"}));
    EXPECT_EQ(findPattern("Simple"), nullptr);
    EXPECT_EQ(findPattern(""), nullptr);
    EXPECT_THROW(patternNamed("f1-to-f2"), std::out_of_range);
}

// The sheet a pattern draws with p on a frame of the size, seeded alike every time.
BitPicture drawnSheet(const PatternEntry& pattern, const PatternParameters& p, TileSize size) {
    Frame frame(size.width, size.height);
    RandomSource random(testing::stoppedAt(42));
    testing::DotCountRecorder dots;
    pattern.draw(p, frame, random, dots);
    const BitPicture* bits = frame.bitsIfBilevel();
    return bits != nullptr ? *bits : BitPicture();
}

// Whether the sheet is the same shifted by dx across or dy down, wherever both pixels lie on it.
bool shiftsOntoItself(const BitPicture& sheet, std::int32_t dx, std::int32_t dy) {
    for (std::int32_t y = dy; y < sheet.height(); ++y) {
        for (std::int32_t x = dx; x < sheet.width(); ++x) {
            if (sheet.black(x, y) != sheet.black(x - dx, y - dy)) {
                return false;
            }
        }
    }
    return true;
}

// The primes that divide n (n >= 1).
std::vector<std::int32_t> primeFactors(std::int32_t n) {
    std::vector<std::int32_t> primes;
    for (std::int32_t q = 2; q <= n; ++q) {
        if (n % q == 0) {
            primes.push_back(q);
            while (n % q == 0) {
                n /= q;
            }
        }
    }
    return primes;
}

// Every action of the registry among the cases' actions, so a new pattern needs cases here.
template <class Cases>
void coversEveryPattern(const Cases& cases) {
    for (const PatternEntry& pattern : patternRegistry()) {
        EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases),
                                [&](const auto& c) { return c.action == pattern.action; }))
            << pattern.action << " has no case";
    }
}

// The repeat an entry declares is the drawn sheet's smallest: the sheet shifts onto itself by
// the repeat's width across and by its height down, and by no side divided by one of its prime
// factors. Non-square repeats and sheets taller than Frame2 included (Hex fills those). A
// refused repeat is truly none: the sheet does not shift onto itself by the lattice's step.
TEST(PatternRegistry, EachDeclaredRepeatIsTheSmallestPeriodOfTheDrawnSheet) {
    const struct {
        std::string_view action;
        PatternParameters p;
        TileSize sheet;
        std::optional<TileSize> repeat;  // none when refused
    } cases[] = {
        {"simple", {3, 10, 10, 0}, {200, 120}, TileSize{10, 10}},
        {"simple", {4, 10, 12, 1}, {240, 96}, TileSize{12, 12}},
        {"simple", {4, 10, 12, 8}, {240, 96}, std::nullopt},
        {"hex", {5, 10, 40, 0}, {400, 1600}, TileSize{80, 277}},
        {"hex", {5, 5, 40, 0}, {400, 900}, TileSize{40, 277}},
        {"hex", {5, 8, 30, 9}, {150, kFrame2Side + 1000}, TileSize{60, 207}},
        {"hex", {5, 10, 40, 0}, {160, 12 * 277 + 40}, TileSize{80, 277}},
        {"square", {5, 10, 40, 1}, {400, 400}, TileSize{40, 40}},
        {"square", {5, 10, 40, 3}, {400, 400}, std::nullopt},
        {"slit", {3, 4, 25, 0}, {250, 150}, TileSize{25, 25}},
        {"slit", {2, 3, 12, 1}, {96, 240}, TileSize{12, 12}},
        {"slit", {2, 3, 12, 5}, {96, 240}, std::nullopt},
        {"circle", {5, 10, 10, 0}, {200, 200}, std::nullopt},
    };
    coversEveryPattern(cases);
    for (const auto& c : cases) {
        const PatternEntry& pattern = patternNamed(c.action);
        SCOPED_TRACE(::testing::Message()
                     << c.action << " " << c.p.size1 << " " << c.p.size2 << " " << c.p.spacing
                     << " " << c.p.random << " on " << c.sheet.width << " x " << c.sheet.height);
        const BitPicture sheet = drawnSheet(pattern, c.p, c.sheet);
        ASSERT_EQ(sheet.width(), c.sheet.width);
        const Outcome<TileSize> repeat = pattern.repeat(c.p);
        ASSERT_EQ(repeat.ok(), c.repeat.has_value()) << repeat.error();
        if (!repeat) {
            EXPECT_FALSE(repeat.error().empty());
            EXPECT_FALSE(shiftsOntoItself(sheet, c.p.spacing, 0) &&
                         shiftsOntoItself(sheet, 0, c.p.spacing));
            continue;
        }
        const TileSize size = repeat.value();
        EXPECT_EQ(size, *c.repeat);
        ASSERT_LE(2 * size.height, sheet.height());
        EXPECT_TRUE(shiftsOntoItself(sheet, size.width, 0));
        EXPECT_TRUE(shiftsOntoItself(sheet, 0, size.height));
        for (const std::int32_t q : primeFactors(size.width)) {
            EXPECT_FALSE(shiftsOntoItself(sheet, size.width / q, 0)) << "across / " << q;
        }
        for (const std::int32_t q : primeFactors(size.height)) {
            EXPECT_FALSE(shiftsOntoItself(sheet, 0, size.height / q)) << "down / " << q;
        }
    }
}

// The smallest turn between two angles in degrees, where a turn of `period` is no turn.
double angleApart(double a, double b, double period) {
    const double apart = std::fmod(std::abs(a - b), period);
    return std::min(apart, period - apart);
}

// The ruling an entry declares is the strongest frequency of its drawn sheet, measured over
// whole periods at the top-left corner (Circle's along the row through its centre), and its
// angle that of the rows across that frequency.
TEST(PatternRegistry, EachDeclaredRulingIsTheStrongestFrequencyOfTheDrawnSheet) {
    constexpr double kDpi = 600;
    const struct {
        std::string_view action;
        PatternParameters p;
        TileSize window;
        std::int32_t row;
        double angleRepeat;  // dots on a square lattice repeat every quarter turn; 0: rings
    } cases[] = {
        {"simple", {3, 10, 10, 0}, {40, 40}, 0, 90},
        {"square", {3, 3, 10, 0}, {40, 40}, 0, 90},
        {"square", {6, 10, 16, 1}, {32, 32}, 0, 90},
        {"slit", {2, 3, 12, 0}, {48, 48}, 0, 90},
        {"circle", {5, 10, 10, 0}, {80, 1}, kFrame2Side / 2, 0},
        {"hex", {5, 5, 40, 0}, {40, 277}, 0, 180},
        {"hex", {5, 10, 40, 0}, {80, 277}, 0, 180},
        {"hex", {4, 4, 20, 0}, {20, 138}, 0, 180},
        {"hex", {5, 5, 30, 0}, {30, 207}, 0, 180},
        {"hex", {1, 10, 40, 0}, {80, 277}, 0, 180},
        {"hex", {10, 1, 40, 0}, {80, 277}, 0, 180},
    };
    coversEveryPattern(cases);
    for (const auto& c : cases) {
        const PatternEntry& pattern = patternNamed(c.action);
        SCOPED_TRACE(::testing::Message()
                     << c.action << " " << c.p.size1 << " " << c.p.size2 << " " << c.p.spacing);
        const BitPicture sheet = drawnSheet(pattern, c.p, {kFrame2Side, kFrame2Side});
        const auto found = testing::strongestFrequency(
            [&](std::int32_t x, std::int32_t y) { return sheet.black(x, c.row + y) ? 1.0 : 0.0; },
            c.window.width, c.window.height, kDpi);
        const PatternRuling ruling = pattern.ruling(c.p);
        EXPECT_NEAR(found.lpi, kDpi / ruling.linePixels, 1e-6);
        EXPECT_EQ(ruling.angleDegrees.has_value(), c.angleRepeat > 0);
        if (ruling.angleDegrees) {
            EXPECT_LT(angleApart(found.angle + 90, *ruling.angleDegrees, c.angleRepeat), 1e-6)
                << "found " << found.angle << ", declared " << *ruling.angleDegrees;
        }
    }
}

}  // namespace
}  // namespace halvo
