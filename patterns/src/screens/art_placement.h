#pragma once

#include <cstdint>
#include <memory>

#include "halvo/patterns/screened_sheet.h"

// Where art lies on a sheet, and its darkness after the levels.
namespace halvo::screens {

// The art's rectangle on a sheet, in sheet pixels: its top-left corner (either may lie off the
// sheet) and its sides (above 0).
struct ArtFrame {
    double left = 0;
    double top = 0;
    double width = 1;
    double height = 1;
};

// Where place lays art of artWidth x artHeight pixels (each at least 1) on a sheet of
// sheetWidth x sheetHeight pixels at dpi: fit, fill or stretch about the sheet's centre, then
// scaled about that centre and moved by the offsets (mm at dpi).
ArtFrame artFrameOn(const ArtPlacement& place, std::int32_t artWidth, std::int32_t artHeight,
                    std::int32_t sheetWidth, std::int32_t sheetHeight, double dpi);

// The darkness (0 white to 65535 black) of one of the art's darkness levels after the levels.
std::uint16_t levelledDarkness(std::uint16_t darkness, const ArtLevels& levels);

// The art after the levels: art itself when the levels change nothing, else a copy.
std::shared_ptr<const ArtDarkness> levelledArt(std::shared_ptr<const ArtDarkness> art,
                                               const ArtLevels& levels);

}  // namespace halvo::screens
