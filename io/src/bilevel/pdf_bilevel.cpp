/*
 * Wraps a one-bit picture as a one-page PDF: the rows are deflated first, then stored as an image
 * object that a short content stream draws over the whole page.
 */
#include <exception>
#include <string>

#include "halvo/io/bilevel_files.h"
#include "pdf_file.h"
#include "row_deflate.h"

namespace halvo::io {

Outcome<FileBytes> encodeBilevelPdf(const BitPicture& picture, double dpi) {
    if (const std::string why = badPictureOrDpi(picture, dpi); !why.empty()) {
        return Outcome<FileBytes>::failure("PDF: " + why);
    }
    FileBytes image;
    try {
        image = deflateRows(picture, {});
    } catch (const std::exception& error) {
        return Outcome<FileBytes>::failure(std::string("PDF: ") + error.what());
    }
    const std::string width = points(picture.width() * kPointsPerInch / dpi);
    const std::string height = points(picture.height() * kPointsPerInch / dpi);
    PdfFile pdf;
    // The resources name object 4 as the image and the 5 stands for the content stream, so those
    // two objects must be begun next, in that order.
    beginPage(pdf, width, height, "/XObject << /Im0 4 0 R >>", 5);
    // Black is 1 in the picture and 0 in DeviceGray: the decode array turns it round.
    pdf.beginObject();
    pdf.stream("/Type /XObject /Subtype /Image /Width " + std::to_string(picture.width()) +
                   " /Height " + std::to_string(picture.height()) +
                   " /ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0]"
                   " /Filter /FlateDecode",
               image);
    pdf.beginObject();
    // PDF draws an image into the unit square, so the matrix scales it to the page's width and
    // height in points.
    const std::string content = "q " + width + " 0 0 " + height + " 0 0 cm /Im0 Do Q\n";
    pdf.stream("", FileBytes(content.begin(), content.end()));
    return pdf.finish();
}

}  // namespace halvo::io
