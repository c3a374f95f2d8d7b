/*
 * Deflates a one-bit picture's rows and wraps them as the single image of a one-page PDF, which a
 * short content stream stretches over the whole page.
 */
#include <exception>
#include <string>

#include "halvo/io/bilevel_files.h"
#include "halvo/io/page_size.h"
#include "pdf_file.h"
#include "row_deflate.h"

namespace halvo::io {

Outcome<EncodedBytes> encodeBilevelPdf(const BitPicture& picture, double dpi, bool transparent,
                                       std::int64_t rowPeriod) {
    if (const std::string why = badPictureOrDpi(picture, dpi); !why.empty()) {
        return Outcome<EncodedBytes>::failure("PDF: " + why);
    }
    EncodedBytes image;
    try {
        image = deflateRows(picture, {}, rowPeriod);
    } catch (const std::exception& error) {
        return Outcome<EncodedBytes>::failure(std::string("PDF: ") + error.what());
    }
    const std::string width = pdfPageLength(picture.width(), dpi);
    const std::string height = pdfPageLength(picture.height(), dpi);
    PdfFile pdf;
    // beginPage takes objects 1 to 3, so the image must be begun next, as 4, and the content after
    // it, as 5.
    beginPage(pdf, width, height, "/XObject << /Im0 4 0 R >>", 5);
    pdf.beginObject();
    pdf.stream(oneBitImage(picture.width(), picture.height(), transparent), image);
    pdf.beginObject();
    // An image fills the unit square, which the matrix scales to the page; 0 g sets the black that
    // a mask paints with.
    const std::string content =
        (transparent ? "0 g q " : "q ") + width + " 0 0 " + height + " 0 0 cm /Im0 Do Q\n";
    pdf.stream("", EncodedBytes(content.begin(), content.end()));
    return pdf.finish();
}

}  // namespace halvo::io
