#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>

#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/parameters.h"
#include "halvo/patterns/picture.h"
#include "halvo/patterns/screen.h"
#include "render_options.h"

namespace halvo::render {

// What a pattern draws as a screen: the distance between its lines in pixels, and the angle of
// its lattice in degrees on the page, absent for rings. Simple and Slit repeat every spacing at
// 0 degrees; Square's two lattices make one at 45 degrees, spacing / sqrt(2) apart; Circle's
// rings repeat every two spacings; Hex gives the strongest frequency of its Size1 and Size2
// dots as drawn (at spacing 40 with dots of one size a triangular lattice: rows 34.6 pixels
// apart at 0 degrees; with Size2's dots much the larger their rows, 69.3 pixels apart).
struct PatternRuling {
    double linePixels;
    std::optional<double> angleDegrees;
};

// The ruling of the pattern whose action name is `pattern` ("simple" to "circle"), drawn with p
// (spacing at least 1); any other name is taken as a lattice at every spacing.
PatternRuling rulingOf(std::string_view pattern, const PatternParameters& p);

// The tone label of a picture: its share of black (0x000000) pixels in percent, and, when both
// dpi and the last pattern's ruling are given, its ruling in lines per inch and per centimetre,
// its angle, and the dpi. Every figure is rounded half up to one decimal:
// "tone: 15.2 % at 84.9 lpi (33.4 lines/cm), 45.0 degrees, 600 dpi"; rings say "in rings" for
// the angle; without them "tone: 15.2 %". An empty picture has no black.
QString toneLabel(const Picture& picture, std::optional<std::int32_t> dpi,
                  std::optional<PatternRuling> ruling);

}  // namespace halvo::render
