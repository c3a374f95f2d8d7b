#pragma once

#include <QByteArray>
#include <QString>

#include <variant>

#include "halvo/patterns/screened_sheet.h"

// Art read from TIFF files through libtiff, whose errors say when a file is damaged.
namespace halvo::io {

// Whether the file starts as a TIFF or BigTIFF file does (either byte order).
bool isTiff(const QByteArray& file);

// The first image of a TIFF file as darkness (1 - Rec. 709 luma of the stored values), laid on
// white paper by its alpha (the first extra sample, premultiplied or not): grey and RGB at 8
// or 16 bits in strips read as stored, anything else libtiff reads (palette, 1-bit, G4,
// tiles, planes, YCbCr) through its 8-bit RGBA reader, a band of strips or tiles at a time.
// Refuses, with libtiff's own reason, a file libtiff cannot open, whose directory it had to
// repair (any warning but one about a tag it does not know) or that is damaged or cut short;
// and, before any pixel is read, one beyond the side limit, of more than 16 samples a pixel,
// a palette picture without a colour map of 2^bits colours, and a file too small for the
// pixels it claims where its codec bounds how much a byte can stand for (none, PackBits, LZW,
// Deflate).
std::variant<ArtDarkness, QString> tiffArtDarkness(const QByteArray& file);

}  // namespace halvo::io
