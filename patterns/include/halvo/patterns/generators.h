#pragma once

#include <cstdint>
#include <vector>

#include "halvo/patterns/canvas.h"
#include "halvo/patterns/parameters.h"
#include "halvo/patterns/random.h"

namespace halvo {

// Where a generator shows its dot count; the window wires it to its dot-count label.
class DotCountDisplay {
  public:
    DotCountDisplay() = default;
    DotCountDisplay(const DotCountDisplay&) = delete;
    DotCountDisplay& operator=(const DotCountDisplay&) = delete;
    virtual ~DotCountDisplay() = default;

    // Shows n in decimal.
    virtual void ShowDotCount(std::int32_t n) = 0;
};

// Makes all of frame2 white and leaves its brush black; the pen is not touched.
void ClearFrame2(Canvas& frame2);

// The five generators, listed with their names and parameters in pattern_registry.h. Each clears
// frame2, reads the parameters it uses, reseeds `random` if it draws random values, shows frame2's
// width / spacing + 1 and redraws all of frame2. Parameters must lie inside their ranges (spacing
// >= 1).

// A square grid of Size1-radius dots, each jittered by Random in x then y.
void drawSimple(const PatternParameters& p, Canvas& frame2, RandomSource& random,
                DotCountDisplay& dots);
// Passes of nine staggered rows of Size1 and Size2 dots, one pass below the other: twelve on a
// frame no taller than Frame2 (the window's, which they may not fill at small spacings), and
// on a taller sheet as many as fill it. Draws no random values and leaves `random` alone (it
// takes one so that every generator has the same signature).
void drawHex(const PatternParameters& p, Canvas& frame2, RandomSource& random,
             DotCountDisplay& dots);
// A dot of one period of a pattern: its centre, its radius, and its share of the periods that
// hold it (1 but for Square's shifted dots, whose size Random picks).
struct CellDot {
    double x;
    double y;
    double radius;
    double share;
};

// What Hex draws repeats every 2 x spacing columns across and every hexPassHeight(spacing) rows
// down (one pass); hexPassDots gives the dots of one such period, the first pass's at columns
// j = 0 and 1 of each of its rows but the last (the next pass's first), in drawing order.
std::int32_t hexPassHeight(std::int32_t spacing);
std::vector<CellDot> hexPassDots(const PatternParameters& p);

// A main lattice of Size1 dots and a half-shifted lattice whose sizes Random chooses.
void drawSquare(const PatternParameters& p, Canvas& frame2, RandomSource& random,
                DotCountDisplay& dots);
// The dots of one spacing x spacing period of Square: the main lattice's Size1 dot, then the
// shifted lattice's at Size1 and at Size2, each with the share of Random's picks that draws it
// (Size1 always at Random 0 and 1).
std::vector<CellDot> squareCellDots(const PatternParameters& p);
// Vertical Size1-wide bars, then horizontal Size2-tall bars, each displaced by index x jitter.
void drawSlit(const PatternParameters& p, Canvas& frame2, RandomSource& random,
              DotCountDisplay& dots);
// Concentric rings, alternately black and white, outlined black, inset by index x spacing.
void drawCircle(const PatternParameters& p, Canvas& frame2, RandomSource& random,
                DotCountDisplay& dots);

}  // namespace halvo
