#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "halvo/patterns/canvas.h"
#include "halvo/patterns/generators.h"
#include "halvo/patterns/outcome.h"
#include "halvo/patterns/parameters.h"
#include "halvo/patterns/random.h"
#include "halvo/patterns/screen.h"

namespace halvo {

// The pattern parameters a generator can read.
enum class PatternParameter { Size1, Size2, Spacing, Random };

// What a pattern draws as a screen: the distance between its lines in pixels, and the angle of
// its rows in degrees on the page (counter-clockwise, y of the page upward), absent for rings.
struct PatternRuling {
    double linePixels;
    std::optional<double> angleDegrees;
};

// A function every pattern entry must give. It has no default and takes no null, so an entry
// that leaves one out does not compile; a pattern without such a fact gives a function that
// says so (a repeat refused with its reason).
template <class Signature>
class RequiredFunction;

template <class Result, class... Arguments>
class RequiredFunction<Result(Arguments...)> {
  public:
    // NOLINTNEXTLINE(google-explicit-constructor): table rows name the function alone.
    constexpr RequiredFunction(Result (*function)(Arguments...)) : function_(function) {}
    RequiredFunction(std::nullptr_t) = delete;

    Result operator()(Arguments... arguments) const { return function_(arguments...); }

  private:
    Result (*function_)(Arguments...);
};

// A generator as every caller runs it: the scroll bars' values, Frame2, the one random source
// (which a generator that draws no random values leaves alone) and the dot-count label.
using PatternDrawing = RequiredFunction<void(const PatternParameters& p, Canvas& frame2,
                                             RandomSource& random, DotCountDisplay& dots)>;

// The repeat a pattern's construction gives with p, away from the sheet's edges (which may
// break it: a caller checks the drawn sheet), or why it draws none (random sizes or places,
// rings). A pattern that does repeat gives its smallest repeat for every p it repeats at.
using PatternRepeat = RequiredFunction<Outcome<TileSize>(const PatternParameters& p)>;

// The ruling a pattern draws with p (spacing at least 1): its picture's strongest frequency.
using PatternRulingOf = RequiredFunction<PatternRuling(const PatternParameters& p)>;

// One pattern: the name halvo-render's action and the benchmarks know it by, the caption of its
// window button, the parameters it reads in the order it reads them, whether it reseeds the
// random source, its drawing, the repeat that `--tile` writes and the ruling that `--report`
// gives.
struct PatternEntry {
    std::string_view action;
    std::string_view caption;
    std::span<const PatternParameter> reads;
    bool reseeds;
    PatternDrawing draw;
    PatternRepeat repeat;
    PatternRulingOf ruling;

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
