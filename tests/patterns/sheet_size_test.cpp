/*
 * Checks parseSheetSize, which turns a paper name or a measured size, together with a resolution,
 * into pixels and millimetres or into an error text. Accepted sizes are checked in pixels and in
 * millimetres, refused ones by the reason they report.
 */
#include <gtest/gtest.h>

#include "halvo/patterns/sheet.h"

namespace halvo {
namespace {

struct SheetCase {
    const char* text;
    double dpi;
    std::int32_t width;
    std::int32_t height;
};

TEST(SheetSize, PaperNamesAndMeasuredSizesBecomePixelsRoundedToTheNearest) {
    // For b4 at 600 dpi, 257 / 25.4 * 600 is 6070.87 and becomes 6071, while 364 mm gives 8598.43
    // and becomes 8598. Sizes in px ignore the resolution.
    const SheetCase cases[] = {
        {"b4", 600, 6071, 8598},
        {"B4", 1200, 12142, 17197},
        {"a4", 300, 2480, 3508},
        {"a4-landscape", 300, 3508, 2480},
        {"a3", 2400, 28063, 39685},
        {"a5", 72, 420, 595},
        {"b5", 600, 4299, 6071},
        {"letter", 600, 5100, 6600},
        {"legal-landscape", 100, 1400, 850},
        {"tabloid", 96, 1056, 1632},
        {"257x364mm", 600, 6071, 8598},
        {"8.5x11in", 300, 2550, 3300},
        {"0.5x0.25in", 96, 48, 24},
        {"6000x8000px", 1200, 6000, 8000},
        {"1x1px", 600, 1, 1},
        {"2.57e2x3.64E2mm", 600, 6071, 8598},
        {"6e3x8000.0px", 1200, 6000, 8000},
    };
    for (const auto& c : cases) {
        const auto size = parseSheetSize(c.text, c.dpi);
        ASSERT_TRUE(size.ok()) << c.text << ": " << size.error();
        EXPECT_EQ(size.value().width, c.width) << c.text << " at " << c.dpi;
        EXPECT_EQ(size.value().height, c.height) << c.text << " at " << c.dpi;
    }
}

TEST(SheetSize, PhysicalSizeIsKeptInMillimetres) {
    EXPECT_DOUBLE_EQ(parseSheetSize("letter-landscape", 600).value().widthMm, 279.4);
    // The millimetres must come from the paper's own size: going back from the rounded 8598 pixels
    // would give about 363.98. Only a size in px is converted, as 600 / 300 * 25.4 = 50.8 below.
    EXPECT_DOUBLE_EQ(parseSheetSize("b4", 600).value().heightMm, 364);
    EXPECT_DOUBLE_EQ(parseSheetSize("600x300px", 300).value().widthMm, 50.8);
}

TEST(SheetSize, BadSizesAreRefusedWithTheirReason) {
    // The limit is on the product of the sides: a3 passes at 2400 dpi with about 1114 million
    // pixels and fails at 2500 with about 1208 million. 1e30 is a valid number and reaches that
    // check, but 1e400 is beyond a double and fails as a number.
    const struct {
        const char* text;
        double dpi;
        const char* reason;
    } cases[] = {
        {"a6", 600, "unknown size"},
        {"b4-portrait", 600, "unknown size"},
        {"", 600, "unknown size"},
        {"210x297cm", 600, "unknown unit 'cm'"},
        {"210x297", 600, "unknown size"},
        {"0x297mm", 600, "above 0"},
        {"-210x297mm", 600, "above 0"},
        {"210xmm", 600, "must be numbers"},
        {"2.5x3px", 600, "whole numbers"},
        {"0.01x0.01mm", 96, "rounds to no pixel"},
        {"a3", 2500, "over the limit"},
        {"40000x30001px", 600, "over the limit"},
        {"a4", 0, "above 0 dpi"},
        {"1e30x1mm", 600, "sheet size '1e30x1mm': over the limit of 1200000000 pixels"},
        {"1e400x1mm", 600, "must be numbers"},
        {"2.5e-1x3px", 600, "whole numbers"},
        {"1000000000000000000000000000000x1mm", 600,
         "'1000000000000000000000000000000x1mm': over the limit of 1200000000 pixels"},
        {"3000000000x1px", 600, "'3000000000x1px': over the limit"},
        {"2147483647x1px", 600, "': 2147483647 x 1 px is over the limit"},
    };
    for (const auto& c : cases) {
        const auto size = parseSheetSize(c.text, c.dpi);
        ASSERT_FALSE(size.ok()) << c.text;
        // Most rows give just a fragment of the message, hence the search; the next check holds
        // every message to a single line.
        EXPECT_NE(size.error().find(c.reason), std::string::npos) << c.text << ": " << size.error();
        EXPECT_EQ(size.error().find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace halvo
