#include "row_deflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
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

// A compressor of libdeflate at zlib's default level, freed with its owner.
struct FreeCompressor {
    void operator()(libdeflate_compressor* compressor) const {
        libdeflate_free_compressor(compressor);
    }
};
using Compressor = std::unique_ptr<libdeflate_compressor, FreeCompressor>;

// Where a raw deflate stream's last block begins and where its end-of-block code ends, as bit
// offsets from its start (bits of a byte counted from the least significant). Read by zlib's
// inflate stopping at each block boundary; throws when the stream does not decode to size
// bytes.
struct LastBlock {
    std::size_t headerBit = 0;
    std::size_t endBit = 0;
};

LastBlock lastBlockOf(const std::vector<std::uint8_t>& stream, std::size_t size) {
    z_stream inflater{};
    if (inflateInit2(&inflater, -15) != Z_OK) {
        throw std::bad_alloc();
    }
    std::vector<std::uint8_t> scratch(std::max<std::size_t>(1, size));
    inflater.next_in = const_cast<Bytef*>(stream.data());  // NOLINT: zlib's input is not const
    inflater.avail_in = static_cast<uInt>(stream.size());
    inflater.next_out = scratch.data();
    inflater.avail_out = static_cast<uInt>(scratch.size());
    LastBlock last;
    int status = Z_OK;
    while (status == Z_OK) {
        status = inflate(&inflater, Z_BLOCK);
        // The low six bits count the bits inflate holds unused, which may span whole bytes.
        const auto bit = 8 * static_cast<std::size_t>(inflater.total_in) -
                         static_cast<std::size_t>(inflater.data_type & 63);
        // Between two blocks inflate stops with 128 in data_type, and with 64 too after the last.
        if (status == Z_OK && (inflater.data_type & 128) != 0) {
            ((inflater.data_type & 64) != 0 ? last.endBit : last.headerBit) = bit;
        }
    }
    const bool whole =
        status == Z_STREAM_END && inflater.total_out == size && last.endBit > last.headerBit;
    inflateEnd(&inflater);
    if (!whole) {
        throw std::runtime_error("deflate made a band that does not inflate");
    }
    return last;
}

// stream, a whole raw deflate stream, continued: its last block no longer last, followed by an
// empty stored block (as zlib's sync flush ends a band) that leaves it on a byte boundary.
void continueAfter(std::vector<std::uint8_t>& stream, std::size_t size) {
    const LastBlock last = lastBlockOf(stream, size);
    stream[last.headerBit / 8] &= static_cast<std::uint8_t>(~(1U << (last.headerBit % 8)));
    stream.resize((last.endBit + 7) / 8);
    if (last.endBit % 8 != 0) {
        stream.back() &= static_cast<std::uint8_t>((1U << (last.endBit % 8)) - 1);
    }
    // The stored block's three header bits (not last, stored) are 0 bits after the end-of-block
    // code, in the last byte when they fit, then the bits to the byte's end, then LEN and NLEN.
    if (last.endBit % 8 == 0 || last.endBit % 8 > 5) {
        stream.push_back(0);
    }
    stream.insert(stream.end(), {0x00, 0x00, 0xFF, 0xFF});
}

DeflatedBand deflateBand(std::vector<std::uint8_t> input, bool last, int level) {
    // Raw deflate: the bands join into one stream under a single zlib header.
    const Compressor compressor(libdeflate_alloc_compressor(level));
    if (!compressor) {
        throw std::bad_alloc();
    }
    DeflatedBand band;
    band.inputSize = input.size();
    band.adler = libdeflate_adler32(1, input.data(), input.size());
    band.bytes.resize(libdeflate_deflate_compress_bound(compressor.get(), input.size()));
    const std::size_t written = libdeflate_deflate_compress(
        compressor.get(), input.data(), input.size(), band.bytes.data(), band.bytes.size());
    if (written == 0) {
        throw std::runtime_error("deflate did not finish a band");
    }
    band.bytes.resize(written);
    if (!last) {
        continueAfter(band.bytes, input.size());
    }
    band.bytes.shrink_to_fit();  // every band is held until all are joined
    return band;
}

// A zlib stream built from deflated bands, each ended by a sync flush but the last.
class ZlibStream {
  public:
    void append(const DeflatedBand& band) {
        bytes_.insert(bytes_.end(), band.bytes.begin(), band.bytes.end());
        adler_ = adler32_combine(adler_, band.adler, static_cast<z_off_t>(band.inputSize));
    }

    // The stream's bytes, its Adler-32 sum appended.
    std::vector<std::uint8_t> finish() {
        appendBigEndian(bytes_, static_cast<std::uint32_t>(adler_));
        return std::move(bytes_);
    }

  private:
    std::vector<std::uint8_t> bytes_{0x78, 0x9C};  // deflate, 32 KiB window, default level
    uLong adler_ = adler32(0L, Z_NULL, 0);
};

// The stream of a picture whose rows repeat every periodRows rows, at least twice: the first
// periodRows rows deflated once, ended by a sync flush, and their bytes written for each whole
// copy; the rows after the last copy deflated as the stream's end, on a second worker. Each band
// is deflated with a fresh window, so no copy refers back into the one before.
std::vector<std::uint8_t> deflateRepeating(const BitPicture& picture, RowBytesForm form,
                                           std::int64_t periodRows) {
    const std::int64_t height = picture.height();
    const std::int64_t copies = height / periodRows;
    std::array<DeflatedBand, 2> bands;
    forEachBand(2, 1, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t band = begin; band < end; ++band) {
            const bool rest = band == 1;
            const std::int64_t first = rest ? copies * periodRows : 0;
            bands[static_cast<std::size_t>(band)] =
                deflateBand(bandInput(picture, form, first, rest ? height : periodRows), rest,
                            kRowsDeflateLevel);
        }
    });
    ZlibStream stream;
    for (std::int64_t copy = 0; copy < copies; ++copy) {
        stream.append(bands[0]);
    }
    stream.append(bands[1]);
    return stream.finish();
}

}  // namespace

bool rowsRepeat(const BitPicture& picture, std::int64_t period) {
    if (period < 1) {
        return false;
    }
    const std::size_t rowBytes = picture.rowBytes();
    std::atomic<bool> differ{false};
    forEachBand(picture.height() - period, 256, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t y = begin + period; y < end + period && !differ.load(); ++y) {
            if (std::memcmp(picture.row(static_cast<std::int32_t>(y)).data(),
                            picture.row(static_cast<std::int32_t>(y - period)).data(),
                            rowBytes) != 0) {
                differ.store(true);
            }
        }
    });
    return !differ.load();
}

std::int64_t wholePeriodRows(std::int64_t period, std::int64_t minRows) {
    return std::max<std::int64_t>(1, (minRows + period - 1) / period) * period;
}

std::vector<std::uint8_t> deflateBands(
    std::int64_t bandCount, const std::function<std::vector<std::uint8_t>(std::int64_t)>& input,
    int level) {
    std::vector<DeflatedBand> bands(static_cast<std::size_t>(bandCount));
    forEachBand(bandCount, 1, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t band = begin; band < end; ++band) {
            bands[static_cast<std::size_t>(band)] =
                deflateBand(input(band), band + 1 == bandCount, level);
        }
    });
    ZlibStream stream;
    for (const DeflatedBand& band : bands) {
        stream.append(band);
    }
    return stream.finish();
}

std::vector<std::uint8_t> deflateRows(const BitPicture& picture, RowBytesForm form,
                                      std::int64_t rowPeriod) {
    const std::size_t lineBytes = picture.rowBytes() + (form.filterBytePrefix ? 1 : 0);
    const auto rowsPerBand =
        static_cast<std::int64_t>(std::max<std::size_t>(1, kBandBytes / lineBytes));
    const std::int64_t height = picture.height();
    if (rowPeriod > 0) {
        const std::int64_t periodRows = wholePeriodRows(rowPeriod, rowsPerBand);
        if (height / periodRows >= 2 && rowsRepeat(picture, rowPeriod)) {
            return deflateRepeating(picture, form, periodRows);
        }
    }
    return deflateBands((height + rowsPerBand - 1) / rowsPerBand,
                        [&](std::int64_t band) {
                            const std::int64_t firstRow = band * rowsPerBand;
                            return bandInput(picture, form, firstRow,
                                             std::min(height, firstRow + rowsPerBand));
                        },
                        kRowsDeflateLevel);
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
