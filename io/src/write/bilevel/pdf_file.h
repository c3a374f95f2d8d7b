#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "halvo/io/bilevel_files.h"
#include "halvo/io/page_size.h"

// The frame of a one-page PDF file that the print writers share: numbered objects, streams and
// the cross-reference table at the end.
namespace halvo::io {

inline constexpr double kPointsPerInch = 72;

// A PDF file built in memory, object by object.
class PdfFile {
  public:
    PdfFile() { append("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"); }

    // Starts the next object, numbered from 1 in the order they are begun.
    void beginObject() {
        offsets_.push_back(bytes_.size());
        append(std::to_string(offsets_.size()) + " 0 obj\n");
    }

    void append(std::string_view text) { appendBytes(text.data(), text.size()); }
    void append(const EncodedBytes& data) { appendBytes(data.data(), data.size()); }

    void stream(const std::string& dictionary, const EncodedBytes& data) {
        append("<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n");
        append(data);
        append("\nendstream\nendobj\n");
    }

    EncodedBytes finish() {
        const std::size_t xref = bytes_.size();
        append("xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n");
        for (const std::size_t offset : offsets_) {
            std::string entry = std::to_string(offset);
            append(std::string(10 - entry.size(), '0') + entry + " 00000 n \n");
        }
        append("trailer\n<< /Size " + std::to_string(offsets_.size() + 1) +
               " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
        return std::move(bytes_);
    }

  private:
    void appendBytes(const void* data, std::size_t size) {
        const std::size_t at = bytes_.size();
        bytes_.resize(at + size);
        std::memcpy(bytes_.data() + at, data, size);
    }

    EncodedBytes bytes_;
    std::vector<std::size_t> offsets_;
};

// The catalog, page tree and page (objects 1 to 3) of a width x height point page with the
// given resources, its contents the object numbered `contents`, which the caller appends.
inline void beginPage(PdfFile& pdf, const std::string& width, const std::string& height,
                      const std::string& resources, int contents) {
    pdf.beginObject();
    pdf.append("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    pdf.beginObject();
    pdf.append("<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n");
    pdf.beginObject();
    pdf.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + width + " " + height +
               "] /Resources << " + resources + " >> /Contents " + std::to_string(contents) +
               " 0 R >>\nendobj\n");
}

// Saves the graphics state and sets up the page's drawing in pixel units, y downward, on a page
// `height` pixels high: a pixel is 72 / dpi points, written to twelve decimals so that the
// drawing stays on its pixels across the widest sheet.
inline std::string pixelSpace(std::int32_t height, double dpi) {
    std::array<char, 64> text{};
    const auto written = std::to_chars(text.data(), text.data() + text.size(), kPointsPerInch / dpi,
                                       std::chars_format::fixed, 12);
    const std::string scale(text.data(), written.ptr);
    return "q " + scale + " 0 0 -" + scale + " 0 " + pdfPageLength(height, dpi) + " cm\n";
}

// The dictionary of a Flate-compressed one-bit image of width x height whose rows are a
// picture's (black 1): DeviceGray, or with mask an image mask that paints the fill colour where
// the picture is black. Black is 0 both in DeviceGray and where a mask paints: the decode array
// turns it round.
inline std::string oneBitImage(std::int32_t width, std::int32_t height, bool mask) {
    return "/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
           std::to_string(height) + (mask ? " /ImageMask true" : " /ColorSpace /DeviceGray") +
           " /BitsPerComponent 1 /Decode [1 0] /Filter /FlateDecode";
}

}  // namespace halvo::io
