#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include "halvo/patterns/bit_picture.h"

namespace halvo::app {

// The image reduced to `size` (each side from 1 to the image's) by area averaging: every
// result pixel is the mean of the source area it covers, parts of pixels weighted by the part
// covered, each channel rounded to nearest. A regular tone thus reads as its grey. The result
// is Format_RGB32; a null image or an empty size gives a null image.
QImage areaAverage(const QImage& image, QSize size);

// The part of a one-bit picture seen through `device`, a rectangle of device pixels at `zoom`
// device pixels a picture pixel (above 0, at most 1): each device pixel is the mean of the
// picture area it covers, parts of pixels weighted by the part covered, black 0 and white
// 255, rounded to nearest; beyond the picture is white. Format_RGB32, device.size() big.
QImage areaAverage(const BitPicture& picture, QRect device, double zoom);

}  // namespace halvo::app
