#include "halvo/patterns/pattern_registry.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "halvo/patterns/reference.h"
#include "recording_canvas.h"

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

}  // namespace
}  // namespace halvo
