#pragma once

#include <optional>

#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/picture.h"

namespace halvo {

// The picture at one bit a pixel when every pixel is black (kBlack) or white (kWhite); nullopt
// when any other colour is in it, when it is empty, or when memory runs out.
std::optional<BitPicture> bilevelOf(const Picture& picture);

// The picture at 32 bits a pixel, kBlack and kWhite; a 0 x 0 picture for an empty one.
Picture pictureOf(const BitPicture& bits);

}  // namespace halvo
