#pragma once

#include <QImage>

#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/picture.h"

namespace halvo::app {

// Whether every pixel of the picture is black or white (true for an empty picture).
bool isBilevel(const Picture& picture);

// The picture as an image to print losslessly: one bit a pixel (Format_Mono, colour 0 black,
// 1 white) when it holds only black and white, which print engines keep as a bitmap; else its
// 32-bit pixels as they are. An empty picture gives a null image.
QImage printableImage(const Picture& picture);

// The first width / scale x height / scale pixels of bits (white past its edges), each
// repeated scale x scale times, as printableImage gives a black-and-white picture: what
// scaleCopy makes of that corner enlarged to width x height. scale at least 1.
QImage printableEnlarged(const BitPicture& bits, int width, int height, int scale);

}  // namespace halvo::app
