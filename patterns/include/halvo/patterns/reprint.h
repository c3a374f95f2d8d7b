#pragma once

#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/outcome.h"

namespace halvo {

// The sheet as a printer's raster would hold it after scaling it by `scale` output pixels a
// sheet pixel (a page printed at 80 % on a 600 dpi device from a 600 dpi sheet: 0.8): each
// output pixel is black when the sheet's black covers at least half of the square it takes
// on the sheet. The output is round(width x scale) x round(height x scale) pixels (at least
// 1 x 1), the squares spread evenly over the whole sheet. Dots that shrink below the output
// grid lose their edges, which is the tone a reduced print loses and an averaged view hides.
// Refused for an empty sheet, a scale that is not positive and finite, or an output past
// the sheet limits; the same pixels for any number of threads.
Outcome<BitPicture> reprinted(const BitPicture& sheet, double scale);

}  // namespace halvo
