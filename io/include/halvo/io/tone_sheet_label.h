#pragma once

#include <QString>

#include <optional>

#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/sand_screen.h"
#include "halvo/patterns/screen.h"

namespace halvo::io {

// value to one decimal, rounded half up: "12.3" (any finite value).
QString oneDecimal(double value);

// The report of a tone sheet, as halvo-render's --report and the window's tone panel give it:
// "tone: M % measured, P % asked, L' lpi at A' degrees (L lpi, A degrees asked), N levels,
// D dpi, W x H px (w x h mm), evenness E points", figures to one decimal, the ruling and angle
// being the snapped screen's and the asked ones, M the black share of sheet (0 for an empty
// one). The asked value is the screen's, or askedPercent when given (a gradation's or a
// halftone's mean); E is toneEvenness of the screen at the asked value. A wave adds ", wave
// X mm long (Y mm asked), Z mm high", X the snapped length to three decimals. The wording
// goes through Qt's translation (context "halvo::io::ToneReport"): English unless a translator
// is installed, as the window installs its Japanese one.
QString toneSheetLabel(const ToneScreen& screen, const BitPicture& sheet,
                       std::optional<double> askedPercent = std::nullopt);

// The note for a screen whose cells are under kFewLevelsCellPixels wide ("L lpi at D dpi gives
// cells C pixels wide, under 6, so each cell has few levels of grey"), translated as
// toneSheetLabel is; nullopt for any other screen.
std::optional<QString> fewLevelsNote(const ToneScreen& screen);

// The report of a sand sheet at dpi, worded as toneSheetLabel words a dot sheet's: "tone: M %
// measured, P % asked, sand of seed S, grain K px, a side x side array tiling every T px, D dpi,
// W x H px (w x h mm)", and for a flat tone (no askedPercent) ", exactly B of C cells black in
// each tile (X %)", X to four decimals. A sand screen has no ruling, angle or levels of a dot.
QString sandSheetLabel(const SandScreen& screen, const BitPicture& sheet, double dpi,
                       std::optional<double> askedPercent = std::nullopt);

}  // namespace halvo::io
