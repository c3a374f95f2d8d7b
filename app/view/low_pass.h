#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include "halvo/patterns/bit_picture.h"

namespace halvo::app {

// The spread of the low-pass filter of reduced views, as a Gaussian's sigma in result pixels:
// a tone's dots above the result's own resolution fade to their grey instead of beating with
// its pixel grid, while moire of lower frequency (the one a print really shows) stays.
inline constexpr double kLowPassSigma = 0.6;

// The image reduced to `size` (each side from 1 to the image's) through the low-pass filter:
// area-averaged to twice the size (or the image's own, if smaller), then each result pixel the
// Gaussian-weighted mean of that, weights renormalised at the image's edges, each channel
// rounded to nearest. A flat tone keeps its mean grey. Format_RGB32; a null image or an empty
// size gives a null image.
QImage lowPassReduce(const QImage& image, QSize size);

// The part of a one-bit picture seen through `device`, a rectangle of device pixels at `zoom`
// device pixels a picture pixel (above 0, at most 1), through the same filter; black 0 and
// white 255, beyond the picture white. Format_RGB32, device.size() big; the same pixels for
// any part as for the whole.
QImage lowPassReduce(const BitPicture& picture, QRect device, double zoom);

}  // namespace halvo::app
