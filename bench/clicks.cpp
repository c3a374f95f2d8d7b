#include "clicks.h"

#include <algorithm>
#include <initializer_list>
#include <sstream>

#include "halvo/patterns/generators.h"

namespace halvo::bench {
namespace {

// Which of the size and Random parameters a generator reads; all of them read the spacing.
struct Reads {
    bool size1;
    bool size2;
    bool random;
};

Reads readsOf(Generator g) {
    switch (g) {
        case Generator::Simple:
            return {true, false, true};
        case Generator::Hex:
            return {true, true, false};
        case Generator::Square:
        case Generator::Slit:
            return {true, true, true};
        case Generator::Circle:
            break;
    }
    return {false, false, true};
}

class IgnoredDotCount final : public DotCountDisplay {
  public:
    void ShowDotCount(std::int32_t) override {}
};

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

std::string_view generatorName(Generator g) {
    switch (g) {
        case Generator::Simple:
            return "Simple";
        case Generator::Hex:
            return "Hex";
        case Generator::Square:
            return "Square";
        case Generator::Slit:
            return "Slit";
        case Generator::Circle:
            break;
    }
    return "Circle";
}

Click canonical(Click c) {
    const Reads reads = readsOf(c.generator);
    const PatternParameters start;
    if (!reads.size1) {
        c.parameters.size1 = start.size1;
    }
    if (!reads.size2) {
        c.parameters.size2 = start.size2;
    }
    if (!reads.random) {
        c.parameters.random = start.random;
    }
    return c;
}

std::string clickLabel(const Click& c) {
    const Click k = canonical(c);
    if (k == defaultClick(c.generator)) {
        return "default";
    }
    const Reads reads = readsOf(c.generator);
    const PatternParameters& p = k.parameters;
    std::ostringstream label;
    if (reads.size1) {
        label << "size" << p.size1;
        if (reads.size2) {
            label << "-" << p.size2;
        }
        label << "_";
    }
    label << "spacing" << p.spacing;
    if (reads.random) {
        label << "_random" << p.random;
    }
    return label.str();
}

RandomSource fixedRandom() {
    return RandomSource([] { return std::int64_t{42}; });
}

void runClick(const Click& c, Canvas& frame2, RandomSource& random) {
    IgnoredDotCount dots;
    switch (c.generator) {
        case Generator::Simple:
            drawSimple(c.parameters, frame2, random, dots);
            return;
        case Generator::Hex:
            drawHex(c.parameters, frame2, dots);
            return;
        case Generator::Square:
            drawSquare(c.parameters, frame2, random, dots);
            return;
        case Generator::Slit:
            drawSlit(c.parameters, frame2, random, dots);
            return;
        case Generator::Circle:
            drawCircle(c.parameters, frame2, random, dots);
            return;
    }
}

Click defaultClick(Generator g) {
    return canonical({g, PatternParameters{}});
}

std::vector<Click> denseCorners(Generator g) {
    return grid(g, {0, 1, 20}, {1}, {0, 40}, true);
}

std::vector<Click> sweepGrid(Generator g) {
    return grid(g, {0, 1, 10, 20}, {1, 2, 3, 5, 10, 40, 50}, {0, 1, 10, 40}, false);
}

}  // namespace halvo::bench
