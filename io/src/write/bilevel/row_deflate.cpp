#include "row_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "halvo/patterns/parallel_bands.h"

namespace halvo::io {

namespace {

// Bands of about this many uncompressed bytes: enough for the window of 32 KiB to find its
// repeats, small enough to spread a sheet over every core.
constexpr std::size_t kBandBytes = std::size_t{256} << 10;

struct DeflatedBand {
    std::vector<std::uint8_t> bytes;
    uLong adler = 0;
    std::size_t inputSize = 0;
};

std::vector<std::uint8_t> bandInput(const BitPicture& picture, RowBytesForm form,
                                    std::int64_t begin, std::int64_t end) {
    const std::size_t rowBytes = picture.rowBytes();
    const std::size_t prefix = form.filterBytePrefix ? 1 : 0;
    std::vector<std::uint8_t> input(static_cast<std::size_t>(end - begin) * (rowBytes + prefix), 0);
    std::uint8_t* out = input.data();
    for (std::int64_t y = begin; y < end; ++y) {
        out += prefix;
        const auto row = picture.row(static_cast<std::int32_t>(y));
        if (form.invert) {
            std::transform(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(rowBytes), out,
                           [](std::uint8_t bits) { return static_cast<std::uint8_t>(~bits); });
        } else {
            std::copy_n(row.begin(), rowBytes, out);
        }
        out += rowBytes;
    }
    return input;
}

DeflatedBand deflateBand(std::vector<std::uint8_t> input, bool last) {
    z_stream stream{};
    // Raw deflate: the bands join into one stream under a single zlib header.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::bad_alloc();
    }
    DeflatedBand band;
    band.inputSize = input.size();
    band.adler = adler32(adler32(0L, Z_NULL, 0), input.data(), static_cast<uInt>(input.size()));
    band.bytes.resize(deflateBound(&stream, static_cast<uLong>(input.size())) + 64);
    stream.next_in = input.data();
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = band.bytes.data();
    stream.avail_out = static_cast<uInt>(band.bytes.size());
    const int status = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    const bool complete = last ? status == Z_STREAM_END : status == Z_OK && stream.avail_out > 0;
    band.bytes.resize(stream.total_out);
    band.bytes.shrink_to_fit();  // every band is held until all are joined
    deflateEnd(&stream);
    if (!complete) {
        throw std::runtime_error("deflate did not finish a band");
    }
    return band;
}

}  // namespace

std::vector<std::uint8_t> deflateBands(
    std::int64_t bandCount, const std::function<std::vector<std::uint8_t>(std::int64_t)>& input) {
    std::vector<DeflatedBand> bands(static_cast<std::size_t>(bandCount));
    forEachBand(bandCount, 1, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t band = begin; band < end; ++band) {
            bands[static_cast<std::size_t>(band)] = deflateBand(input(band), band + 1 == bandCount);
        }
    });
    std::vector<std::uint8_t> stream{0x78, 0x9C};
    uLong adler = adler32(0L, Z_NULL, 0);
    for (const DeflatedBand& band : bands) {
        stream.insert(stream.end(), band.bytes.begin(), band.bytes.end());
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.inputSize));
    }
    appendBigEndian(stream, static_cast<std::uint32_t>(adler));
    return stream;
}

std::vector<std::uint8_t> deflateRows(const BitPicture& picture, RowBytesForm form) {
    const std::size_t lineBytes = picture.rowBytes() + (form.filterBytePrefix ? 1 : 0);
    const auto rowsPerBand =
        static_cast<std::int64_t>(std::max<std::size_t>(1, kBandBytes / lineBytes));
    const std::int64_t height = picture.height();
    return deflateBands((height + rowsPerBand - 1) / rowsPerBand, [&](std::int64_t band) {
        const std::int64_t firstRow = band * rowsPerBand;
        return bandInput(picture, form, firstRow, std::min(height, firstRow + rowsPerBand));
    });
}

std::string badPictureOrDpi(const BitPicture& picture, double dpi) {
    if (picture.empty()) {
        return "the picture has no pixels";
    }
    if (!std::isfinite(dpi) || dpi <= 0) {
        return "the resolution must be above 0 dpi";
    }
    return {};
}

std::uint32_t pixelsPerMetre(double dpi) {
    return static_cast<std::uint32_t>(std::llround(dpi / 0.0254));
}

void appendBigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void appendLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int byteCount) {
    for (int i = 0; i < byteCount; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

}  // namespace halvo::io
