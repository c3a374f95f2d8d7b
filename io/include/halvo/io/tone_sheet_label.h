#pragma once

#include <QString>

#include <optional>

#include "halvo/patterns/bit_picture.h"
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

}  // namespace halvo::io
