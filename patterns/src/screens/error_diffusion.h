#pragma once

#include <cstdint>

#include "dot_values.h"
#include "halvo/patterns/bit_picture.h"

// Art turned into black pixels by error diffusion.
namespace halvo::screens {

// The art stretched to a width x height sheet (both at least 1), after the dot gain, diffused
// to one bit: rows from the top, left to right and right to left in turn; each pixel black
// where its darkness with the error carried to it reaches a threshold of one half modulated by
// a noise of the pixel's place (most in the mid-tones, none at white and black), its error
// spread to the next pixel along the row and to the two below by Ostromoukhov's coefficients
// for its grey. A flat grey keeps its share of black pixels to within the error the sheet's
// edges drop. One pass on one worker, so the same bits for any worker count.
BitPicture diffusedArt(const ArtStretch& art, std::int32_t width, std::int32_t height,
                       double gainPoints);

}  // namespace halvo::screens
