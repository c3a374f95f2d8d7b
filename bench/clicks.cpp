/*
 * Builds, reduces, names and runs the clicks that the benchmarks time. Both click lists go through
 * grid(), which reduces each combination with canonical() before looking for repeats, so plain
 * equality is enough to find them. clickLabel() relies on the same reduction to recognise the
 * default click, while runClick() draws the parameters exactly as given.
 */
#include "clicks.h"

#include <algorithm>
#include <initializer_list>
#include <sstream>

namespace halvo::bench {
namespace {

// Fills the display argument of draw() and drops the count, so a click runs without a window.
class IgnoredDotCount final : public DotCountDisplay {
  public:
    void ShowDotCount(std::int32_t) override {}
};

// The first of several equal clicks keeps its place. If the generator ignores Size2, the size
// pairs 1, 10 and 1, 20 become one click.
void addOnce(std::vector<Click>& clicks, Click c) {
    c = canonical(c);
    if (std::find(clicks.begin(), clicks.end(), c) == clicks.end()) {
        clicks.push_back(c);
    }
}

// Every canonical click of g over the given values of each parameter, in order.
std::vector<Click> grid(Generator g, std::initializer_list<std::int32_t> sizes,
                        std::initializer_list<std::int32_t> spacings,
                        std::initializer_list<std::int32_t> randoms, bool equalSizes) {
    std::vector<Click> clicks;
    for (const std::int32_t size1 : sizes) {
        for (const std::int32_t size2 : sizes) {
            if (equalSizes && size1 != size2) {
                continue;
            }
            for (const std::int32_t spacing : spacings) {
                for (const std::int32_t random : randoms) {
                    addOnce(clicks, {g, {size1, size2, spacing, random}});
                }
            }
        }
    }
    return clicks;
}

}  // namespace

Click canonical(Click c) {
    const PatternEntry& g = *c.generator;
    // A default-built set holds the start values. Spacing has no test below, so clicks that differ
    // in spacing stay distinct for every generator.
    const PatternParameters start;
    if (!g.readsParameter(PatternParameter::Size1)) {
        c.parameters.size1 = start.size1;
    }
    if (!g.readsParameter(PatternParameter::Size2)) {
        c.parameters.size2 = start.size2;
    }
    if (!g.readsParameter(PatternParameter::Random)) {
        c.parameters.random = start.random;
    }
    return c;
}

std::string clickLabel(const Click& c) {
    const Click k = canonical(c);
    if (k == defaultClick(c.generator)) {
        return "default";
    }
    const PatternEntry& g = *c.generator;
    const PatternParameters& p = k.parameters;
    std::ostringstream label;
    if (g.readsParameter(PatternParameter::Size1)) {
        label << "size" << p.size1;
        if (g.readsParameter(PatternParameter::Size2)) {
            label << "-" << p.size2;
        }
        label << "_";
    }
    label << "spacing" << p.spacing;
    if (g.readsParameter(PatternParameter::Random)) {
        label << "_random" << p.random;
    }
    return label.str();
}

RandomSource fixedRandom() {
    return RandomSource([] { return std::int64_t{42}; });
}

void runClick(const Click& c, Canvas& frame2, RandomSource& random) {
    IgnoredDotCount dots;
    c.generator->draw(c.parameters, frame2, random, dots);
}

Click defaultClick(Generator g) {
    return canonical({g, PatternParameters{}});
}

std::vector<Click> denseCorners(Generator g) {
    // Equal sizes leave 3 of the 9 size pairs, so at most 3 x 1 x 2 = 6 clicks come back.
    return grid(g, {0, 1, 20}, {1}, {0, 40}, true);
}

std::vector<Click> sweepGrid(Generator g) {
    // At most 4 x 4 x 7 x 4 = 448 clicks, before repeats are dropped.
    return grid(g, {0, 1, 10, 20}, {1, 2, 3, 5, 10, 40, 50}, {0, 1, 10, 40}, false);
}

}  // namespace halvo::bench
