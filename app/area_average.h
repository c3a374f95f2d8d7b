#pragma once

#include <QImage>
#include <QSize>

namespace halvo::app {

// The image reduced to `size` (each side from 1 to the image's) by area averaging: every
// result pixel is the mean of the source area it covers, parts of pixels weighted by the part
// covered, each channel rounded to nearest. A regular tone thus reads as its grey. The result
// is Format_RGB32; a null image or an empty size gives a null image.
QImage areaAverage(const QImage& image, QSize size);

}  // namespace halvo::app
