/*
 * Wraps a one-bit picture's complete PNG file, as base64 text, in one SVG image element that fills
 * the page. The PNG encoder runs first, so its refusals come back here with "SVG: " put before
 * them.
 */
#include <QByteArray>

#include <string>
#include <string_view>

#include "halvo/io/bilevel_files.h"
#include "svg_page.h"

namespace halvo::io {

Outcome<EncodedBytes> encodeBilevelSvg(const BitPicture& picture, double dpi, bool transparent,
                                       std::string_view comment) {
    const Outcome<EncodedBytes> png = encodeBilevelPng(picture, dpi, transparent);
    if (!png) {
        return Outcome<EncodedBytes>::failure("SVG: " + png.error());
    }
    const QByteArray base64 =
        QByteArray::fromRawData(reinterpret_cast<const char*>(png.value().data()),
                                static_cast<qsizetype>(png.value().size()))
            .toBase64();
    std::string out = svgPageHeader(picture.width(), picture.height(), dpi);
    // The header's first line break ends the XML declaration, which must open the file, so the
    // comment lands between it and the svg element.
    out.insert(out.find('\n') + 1, comment);
    out += "<image x=\"0\" y=\"0\" width=\"" + std::to_string(picture.width()) + "\" height=\"" +
           std::to_string(picture.height()) +
           "\" preserveAspectRatio=\"none\" image-rendering=\"optimizeSpeed\" "
           "xlink:href=\"data:image/png;base64,";
    out.append(base64.constData(), static_cast<std::size_t>(base64.size()));
    out += "\"/>\n</svg>\n";
    return EncodedBytes(out.begin(), out.end());
}

}  // namespace halvo::io
