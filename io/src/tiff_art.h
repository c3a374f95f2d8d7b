#pragma once

#include <QByteArray>
#include <QString>

#include <variant>

#include "halvo/patterns/screened_sheet.h"

// Art read from TIFF files through libtiff, whose errors say when a file is damaged.
namespace halvo::io {

// Whether the file starts as a TIFF or BigTIFF file does (either byte order).
bool isTiff(const QByteArray& file);

// The first image of a TIFF file as darkness (1 - Rec. 709 luma of the stored values): grey
// and RGB at 8 or 16 bits in strips read as stored, anything else libtiff reads (palette,
// 1-bit, G4, tiles, YCbCr) through its 8-bit RGBA reader. Refuses, with libtiff's own reason,
// a file libtiff cannot open or that is damaged or cut short, and one beyond the side limit.
std::variant<ArtDarkness, QString> tiffArtDarkness(const QByteArray& file);

}  // namespace halvo::io
