#include <array>
#include <charconv>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "halvo/io/bilevel_files.h"
#include "row_deflate.h"

namespace halvo::io {

namespace {

constexpr double kPointsPerInch = 72;

// A length in points with six decimals, in the C locale whatever the process's locale.
std::string points(double value) {
    std::array<char, 64> text{};
    const auto [end, status] =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 6);
    return status == std::errc() ? std::string(text.data(), end) : std::string("0");
}

class PdfFile {
  public:
    PdfFile() { append("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"); }

    // Starts the next object, numbered from 1 in the order they are begun.
    void beginObject() {
        offsets_.push_back(bytes_.size());
        append(std::to_string(offsets_.size()) + " 0 obj\n");
    }

    void append(std::string_view text) { appendBytes(text.data(), text.size()); }
    void append(const FileBytes& data) { appendBytes(data.data(), data.size()); }

    void stream(const std::string& dictionary, const FileBytes& data) {
        append("<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n");
        append(data);
        append("\nendstream\nendobj\n");
    }

    FileBytes finish() {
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

    FileBytes bytes_;
    std::vector<std::size_t> offsets_;
};

}  // namespace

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
    pdf.beginObject();
    pdf.append("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    pdf.beginObject();
    pdf.append("<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n");
    pdf.beginObject();
    pdf.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + width + " " + height +
               "] /Resources << /XObject << /Im0 4 0 R >> >> /Contents 5 0 R >>\nendobj\n");
    // Black is 1 in the picture and 0 in DeviceGray: the decode array turns it round.
    pdf.beginObject();
    pdf.stream("/Type /XObject /Subtype /Image /Width " + std::to_string(picture.width()) +
                   " /Height " + std::to_string(picture.height()) +
                   " /ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0]"
                   " /Filter /FlateDecode",
               image);
    pdf.beginObject();
    const std::string content = "q " + width + " 0 0 " + height + " 0 0 cm /Im0 Do Q\n";
    pdf.stream("", FileBytes(content.begin(), content.end()));
    return pdf.finish();
}

}  // namespace halvo::io
