#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/outcome.h"

namespace halvo::io {

// A whole file's bytes as an encoder makes them in memory; sheet_files.h turns them into the
// EncodedFile that is written.
using EncodedBytes = std::vector<std::uint8_t>;

// Each encoder takes a picture of at least one pixel and a resolution above 0 dpi, and refuses
// anything else with a one-line reason. Bands of rows are compressed on every worker; the bytes
// are the same for any number of workers. An encoder given a rowPeriod above 0 checks whether
// every row equals the row rowPeriod above it (as a flat tone's rows repeat) and, when they do,
// compresses one band of whole periods once and repeats its bytes: the same pixels, far less work.

// A PNG of bit depth 1 (grey, white 1), its pHYs chunk carrying dpi as pixels per metre; with
// transparent, a tRNS chunk makes white fully transparent.
Outcome<EncodedBytes> encodeBilevelPng(const BitPicture& picture, double dpi,
                                       bool transparent = false, std::int64_t rowPeriod = 0);

// A BMP of one bit a pixel (palette white, black), rows bottom-up, dpi in its resolution
// fields as pixels per metre.
Outcome<EncodedBytes> encodeBilevelBmp(const BitPicture& picture, double dpi);

// A TIFF of one bit a pixel (0 white), compressed with CCITT Group 4 in strips of rows, with
// dpi as its X and Y resolution in inches; with repeating rows, strips that repeat after a few
// strips (a divisor of the period, or whole periods), each distinct strip compressed once.
Outcome<EncodedBytes> encodeG4Tiff(const BitPicture& picture, double dpi,
                                   std::int64_t rowPeriod = 0);

// A one-page PDF whose page is the picture's physical size at dpi (pdfPageLength), holding the
// picture as a Flate-compressed DeviceGray image of one bit a sample; with transparent, as a
// one-bit image mask that paints black where the picture is black and leaves the rest unpainted.
Outcome<EncodedBytes> encodeBilevelPdf(const BitPicture& picture, double dpi,
                                       bool transparent = false, std::int64_t rowPeriod = 0);

// An SVG page of the picture's size in pixel units (one a pixel), its physical size at dpi
// (svgPageLength), holding the picture as an embedded one-bit PNG (white transparent with
// transparent), with comment (whole lines of XML comment, or empty) after its XML declaration.
Outcome<EncodedBytes> encodeBilevelSvg(const BitPicture& picture, double dpi, bool transparent,
                                       std::string_view comment = {});

}  // namespace halvo::io
