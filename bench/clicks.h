#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "halvo/patterns/canvas.h"
#include "halvo/patterns/parameters.h"
#include "halvo/patterns/pattern_registry.h"
#include "halvo/patterns/random.h"

namespace halvo::bench {

// A pattern generator of the registry, as a click of its button runs it.
using Generator = const PatternEntry*;

// The generator of the registry whose action name is `action` ("simple", ...).
inline Generator generatorNamed(std::string_view action) {
    return &patternNamed(action);
}

// The button's caption: "Simple", "Hex", "Square", "Slit" or "Circle".
inline std::string_view generatorName(Generator g) {
    return g->caption;
}

// One click of a pattern button with the scroll bars at `parameters`.
struct Click {
    Generator generator;
    PatternParameters parameters;

    friend bool operator==(const Click& a, const Click& b) {
        const PatternParameters& p = a.parameters;
        const PatternParameters& q = b.parameters;
        return a.generator == b.generator && p.size1 == q.size1 && p.size2 == q.size2 &&
               p.spacing == q.spacing && p.random == q.random;
    }
};

// The click with every parameter the generator does not read set to its start value, so that
// two clicks that draw the same compare equal.
Click canonical(Click c);

// The parameters the generator reads, e.g. "size20-20_spacing1_random40" for Square, or
// "default" when all of them stand at their start values.
std::string clickLabel(const Click& c);

// A random source stopped at one second, so that every run draws the same values.
RandomSource fixedRandom();

// Runs the click on `frame2`: clears it, reseeds `random` where the generator does, draws.
void runClick(const Click& c, Canvas& frame2, RandomSource& random);

// The click with every parameter at its start value.
Click defaultClick(Generator g);

// Spacing 1 with both sizes at 0, 1 and 20 and Random at 0 and 40, canonical and without
// repeats: the densest corners of the parameter space.
std::vector<Click> denseCorners(Generator g);

// The values the sweep tries: Size1 and Size2 in {0, 1, 10, 20}, spacing in
// {1, 2, 3, 5, 10, 40, 50}, Random in {0, 1, 10, 40}; canonical and without repeats.
std::vector<Click> sweepGrid(Generator g);

}  // namespace halvo::bench
