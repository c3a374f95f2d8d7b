#pragma once

#include <cstdint>
#include <string>

#include "halvo/io/page_size.h"

// The page of an SVG file that the print writers share.
namespace halvo::io {

// The XML declaration and the opening svg element of a width x height page in pixel units (one
// a pixel), its physical size at dpi (svgPageLength).
inline std::string svgPageHeader(std::int32_t width, std::int32_t height, double dpi) {
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" width=\"" +
           svgPageLength(width, dpi) + "\" height=\"" + svgPageLength(height, dpi) +
           "\" viewBox=\"0 0 " + w + " " + h + "\">\n";
}

}  // namespace halvo::io
