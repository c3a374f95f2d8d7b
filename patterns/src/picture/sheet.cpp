/*
 * Turns a sheet size as typed into whole pixels and millimetres at a given resolution. The text is
 * put in lower case and looked up among the papers; if no name matches, it is split at its x into
 * two numbers and a unit. Both routes lead to one function that rounds to pixels and applies the
 * limits. Refusals quote the text as it was typed.
 */
#include "halvo/patterns/sheet.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "halvo/patterns/bit_picture.h"
#include "screens/ascii_case.h"

namespace halvo {

namespace {

using screens::lowerCase;

constexpr double kMmPerInch = kPaperMmPerInch;

// The papers' names: "a3, a4, ..., tabloid".
std::string paperNames() {
    std::string names;
    for (const Paper& paper : kPapers) {
        names += (names.empty() ? "" : ", ") + std::string(paper.name);
    }
    return names;
}

Outcome<SheetSize> refused(std::string_view text, std::string_view why) {
    return Outcome<SheetSize>::failure("sheet size '" + std::string(text) +
                                       "': " + std::string(why));
}

// A length as written, in plain or exponent spelling ("8.5", "297", "2.1e2"); with
// wholeOnly, a whole number ("6000", "6e3"); nullopt for anything else.
std::optional<double> lengthNumber(std::string_view text, bool wholeOnly) {
    double value = 0;
    const auto* end = text.data() + text.size();
    const auto [last, status] =
        std::from_chars(text.data(), end, value, std::chars_format::general);
    // from_chars stops at the first character that does not fit, so "8.5.1" is caught by last
    // falling short of end. It also reads "inf" and "nan", which isfinite turns away.
    if (text.empty() || status != std::errc() || last != end || !std::isfinite(value) ||
        (wholeOnly && value != std::floor(value))) {
        return std::nullopt;
    }
    return value;
}

// "W x H px is " for a size whose sides are whole pixel counts a sheet's side could have, else
// nothing: a size too large for that is named by its text alone.
std::string pixelsShown(double width, double height) {
    // Converting a double beyond this to int32 is undefined, so such sizes return before the
    // casts.
    constexpr auto kLongest = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    if (width > kLongest || height > kLongest) {
        return "";
    }
    return std::to_string(static_cast<std::int32_t>(width)) + " x " +
           std::to_string(static_cast<std::int32_t>(height)) + " px is ";
}

Outcome<SheetSize> sizeInPixels(std::string_view text, double widthMm, double heightMm,
                                double dpi) {
    const double width = std::round(widthMm / kMmPerInch * dpi);
    const double height = std::round(heightMm / kMmPerInch * dpi);
    if (width < 1 || height < 1) {
        return refused(text, "rounds to no pixel at " + std::to_string(dpi) + " dpi");
    }
    // The product is taken in double, where huge sides do not overflow as integers would.
    if (width * height > static_cast<double>(kMaxSheetPixels)) {
        return refused(text, pixelsShown(width, height) + "over the limit of " +
                                 std::to_string(kMaxSheetPixels) + " pixels");
    }
    // The millimetres kept are those asked for, not recomputed from the rounded pixels.
    return SheetSize{static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), widthMm,
                     heightMm};
}

Outcome<SheetSize> measuredSize(std::string_view text, std::string_view lower, double dpi) {
    // In "210x297mm" the cross is at 3 and the unit starts at 7. The max keeps the cross out of
    // the unit when no digit follows it, as in "10xin". Without a unit, unitStart equals the
    // text's size and the size is refused.
    const auto cross = lower.find('x');
    // The unit: the letters that end the text, after the cross.
    const auto unitStart =
        std::max(lower.find_last_not_of("abcdefghijklmnopqrstuvwxyz") + 1, cross + 1);
    if (cross == std::string_view::npos || unitStart >= lower.size()) {
        return refused(text, "unknown size: give a paper name (" + paperNames() + ", " +
                                 std::string(kLandscapeSuffix) +
                                 " appended for landscape) or WxH in mm, in or px");
    }
    const auto unit = lower.substr(unitStart);
    // Stays 0 for px, whose branch below returns before it is used.
    double unitMm = 0;
    if (unit == "mm") {
        unitMm = 1;
    } else if (unit == "in") {
        unitMm = kMmPerInch;
    } else if (unit != "px") {
        return refused(text, "unknown unit '" + std::string(unit) + "' (mm, in or px)");
    }
    const bool pixels = unit == "px";
    const auto width = lengthNumber(lower.substr(0, cross), pixels);
    const auto height = lengthNumber(lower.substr(cross + 1, unitStart - cross - 1), pixels);
    if (!width || !height) {
        return refused(text, pixels ? "width and height must be whole numbers of pixels"
                                    : "width and height must be numbers");
    }
    if (*width <= 0 || *height <= 0) {
        return refused(text, "width and height must be above 0");
    }
    if (pixels) {
        // Pixels go through millimetres so that they meet the same limits and fill the same
        // fields; the rounding there removes the drift of the way back. 6000 px at 600 dpi is 10
        // inches, then 6000 px again.
        return sizeInPixels(text, *width / dpi * kMmPerInch, *height / dpi * kMmPerInch, dpi);
    }
    return sizeInPixels(text, *width * unitMm, *height * unitMm, dpi);
}

}  // namespace

Outcome<SheetSize> parseSheetSize(std::string_view text, double dpi) {
    // Resolution divides pixel sizes and multiplies the others, so zero, negative and non-finite
    // values stop here.
    if (!std::isfinite(dpi) || dpi <= 0) {
        return refused(text, "the resolution must be above 0 dpi");
    }
    // Owns the characters that name and the views in measuredSize point into, so it must outlive
    // them.
    const std::string lower = lowerCase(text);
    std::string_view name = lower;
    const bool landscape = name.ends_with(kLandscapeSuffix);
    if (landscape) {
        name.remove_suffix(kLandscapeSuffix.size());
    }
    for (const Paper& paper : kPapers) {
        // The typed name is in lower case by now, so a paper matches only if its own name is too.
        if (name == paper.name) {
            return landscape ? sizeInPixels(text, paper.heightMm, paper.widthMm, dpi)
                             : sizeInPixels(text, paper.widthMm, paper.heightMm, dpi);
        }
    }
    // Gets the text with any landscape suffix still on: only paper names are turned.
    return measuredSize(text, lower, dpi);
}

}  // namespace halvo
