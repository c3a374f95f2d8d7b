#pragma once

#include <QImage>

#include "halvo/patterns/picture.h"

namespace halvo::app {

// Whether every pixel of the picture is black or white (true for an empty picture).
bool isBilevel(const Picture& picture);

// The picture as an image to print losslessly: one bit a pixel (Format_Mono, colour 0 black,
// 1 white) when it holds only black and white, which print engines keep as a bitmap; else its
// 32-bit pixels as they are. An empty picture gives a null image.
QImage printableImage(const Picture& picture);

}  // namespace halvo::app
