#pragma once

#include <QImage>
#include <QString>

#include <variant>

#include "halvo/io/image_io.h"
#include "halvo/patterns/screened_sheet.h"

namespace halvo::io {

// The darkness of an image at 16 bits: 1 - luma, the luma taken with the Rec. 709 weights
// (0.2126, 0.7152, 0.0722) on the stored, gamma-encoded values; grey images give 1 - grey.
// Art lies on white paper: a pixel of alpha a has a times the darkness of its colour, so that
// transparent areas are white. A null image gives 0 x 0 art.
ArtDarkness artDarknessOf(const QImage& image);

// The art in the file at path, loaded as loadPicture loads (the same formats and limits,
// damaged files refused with the same reasons), and TIFF files besides, read through libtiff
// under the same side limit; as darkness, or why not. PNG files are decoded once. A file too
// small for the pixels it claims is refused before they are read, and art that does not fit
// in memory is refused as such (LoadError::Kind::NoMemory), naming the file.
std::variant<ArtDarkness, LoadError> loadArtDarkness(const QString& path);

}  // namespace halvo::io
