#pragma once

#include <cstdint>
#include <vector>

#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/outcome.h"

namespace halvo::io {

// A whole file's bytes, encoded in memory and ready to be written at once.
using FileBytes = std::vector<std::uint8_t>;

// Each encoder takes a picture of at least one pixel and a resolution above 0 dpi, and refuses
// anything else with a one-line reason. Bands of rows are compressed on every worker; the bytes
// are the same for any number of workers.

// A PNG of bit depth 1 (grey, white 1), its pHYs chunk carrying dpi as pixels per metre; with
// transparent, a tRNS chunk makes white fully transparent.
Outcome<FileBytes> encodeBilevelPng(const BitPicture& picture, double dpi,
                                    bool transparent = false);

// A BMP of one bit a pixel (palette white, black), rows bottom-up, dpi in its resolution
// fields as pixels per metre.
Outcome<FileBytes> encodeBilevelBmp(const BitPicture& picture, double dpi);

// A TIFF of one bit a pixel (0 white), compressed with CCITT Group 4 in strips of rows, with
// dpi as its X and Y resolution in inches.
Outcome<FileBytes> encodeG4Tiff(const BitPicture& picture, double dpi);

// A one-page PDF whose page is the picture's physical size at dpi (in points, to six decimals),
// holding the picture as a Flate-compressed DeviceGray image of one bit a sample.
Outcome<FileBytes> encodeBilevelPdf(const BitPicture& picture, double dpi);

}  // namespace halvo::io
