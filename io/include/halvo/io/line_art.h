#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

#include "halvo/io/image_io.h"
#include "halvo/patterns/bit_picture.h"

namespace halvo::io {

// A page of line art: its line pixels black, and the resolution its file records.
struct LineArt {
    BitPicture bits;
    std::optional<std::int32_t> dpi;  // absent when the file records none (TIFF: never read)
};

// The image by the half-grey rule: a pixel darker than half grey (its darkness, as
// artDarknessOf gives it, 32768 or more of 65535) is black, any other white; transparent
// pixels lie on white paper. A null image gives an empty picture; std::bad_alloc when the
// picture does not fit.
BitPicture halfGreyBits(const QImage& image);

// The picture in the file at path (PNG, BMP, JPEG, GIF, PBM, PGM, PPM, TIFF; 1-bit, grey,
// palette or colour) by the half-grey rule. Up to kMaxPictureSide a side it is loaded and
// checked as loadArtDarkness loads art; beyond, up to kMaxSheetPixels pixels and 65535 a side
// (a B4 page at 1200 dpi and larger), as Qt's reader decodes it (TIFF files stay within
// kMaxPictureSide). Or why not.
std::variant<LineArt, LoadError> loadLineArt(const QString& path);

}  // namespace halvo::io
