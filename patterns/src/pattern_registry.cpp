/*
 * Holds the fixed table that ties each pattern's action name to the parameters it reads and the
 * function that draws it. Lookups return pointers or references into this constant table, so
 * callers own nothing and results stay valid.
 */
#include "halvo/patterns/pattern_registry.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace halvo {
namespace {

using enum PatternParameter;

constexpr std::array kSimpleReads{Size1, Spacing, Random};
constexpr std::array kHexReads{Size1, Size2, Spacing};
constexpr std::array kAllReads{Size1, Size2, Spacing, Random};
// Circle takes no sizes: its rings follow from the canvas, the spacing and the random value.
constexpr std::array kCircleReads{Spacing, Random};

constexpr std::array kPatterns{
    PatternEntry{"simple", "Simple", kSimpleReads, true, drawSimple},
    PatternEntry{"hex", "Hex", kHexReads, false, drawHex},
    PatternEntry{"square", "Square", kAllReads, true, drawSquare},
    PatternEntry{"slit", "Slit", kAllReads, true, drawSlit},
    PatternEntry{"circle", "Circle", kCircleReads, true, drawCircle},
};

}  // namespace

bool PatternEntry::readsParameter(PatternParameter parameter) const {
    return std::find(reads.begin(), reads.end(), parameter) != reads.end();
}

std::span<const PatternEntry> patternRegistry() {
    return kPatterns;
}

const PatternEntry* findPattern(std::string_view action) {
    const auto* found =
        std::find_if(kPatterns.begin(), kPatterns.end(),
                     [action](const PatternEntry& e) { return e.action == action; });
    // The match is exact and on the action, so "hex" is found but "Hex" gives null.
    return found == kPatterns.end() ? nullptr : found;
}

const PatternEntry& patternNamed(std::string_view action) {
    if (const PatternEntry* entry = findPattern(action)) {
        // For callers that need a pattern to exist: an unknown name throws instead of giving null.
        return *entry;
    }
    throw std::out_of_range("no pattern named '" + std::string(action) + "'");
}

}  // namespace halvo
