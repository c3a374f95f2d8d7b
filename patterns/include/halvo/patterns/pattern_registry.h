#pragma once

#include <span>
#include <string_view>

#include "halvo/patterns/canvas.h"
#include "halvo/patterns/generators.h"
#include "halvo/patterns/parameters.h"
#include "halvo/patterns/random.h"

namespace halvo {

// The pattern parameters a generator can read.
enum class PatternParameter { Size1, Size2, Spacing, Random };

// A generator as every caller runs it: the scroll bars' values, Frame2, the one random source
// (which a generator that draws no random values leaves alone) and the dot-count label.
using PatternDrawing = void (*)(const PatternParameters& p, Canvas& frame2, RandomSource& random,
                                DotCountDisplay& dots);

// One pattern: the name halvo-render's action and the benchmarks know it by, the caption of its
// window button, the parameters it reads in the order it reads them, whether it reseeds the
// random source, and its drawing.
struct PatternEntry {
    std::string_view action;
    std::string_view caption;
    std::span<const PatternParameter> reads;
    bool reseeds;
    PatternDrawing draw;

    // Whether the generator reads `parameter` at all.
    bool readsParameter(PatternParameter parameter) const;
};

// Every pattern, in the order of the window's buttons from the left: Simple, Hex, Square,
// Slit, Circle.
std::span<const PatternEntry> patternRegistry();

// The pattern whose action name is `action` (exact, lower case), or nullptr.
const PatternEntry* findPattern(std::string_view action);

// The pattern named `action`; throws std::out_of_range for a name the registry lacks.
const PatternEntry& patternNamed(std::string_view action);

}  // namespace halvo
