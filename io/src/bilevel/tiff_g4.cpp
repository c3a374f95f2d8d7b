/*
 * Encodes a one-bit picture as a G4 TIFF held wholly in memory. The picture is cut into strips of
 * rows, each compressed on its own through a scratch TIFF, so that bands of strips can run side by
 * side. The compressed bytes are then written raw and in order into the final file, followed by
 * its directory. Both kinds of file go through the same client procedures and the same field
 * settings, which is what lets a strip move from one to the other unchanged.
 */
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "../tiff_messages.h"
#include "halvo/io/bilevel_files.h"
#include "halvo/patterns/parallel_bands.h"
#include "row_deflate.h"

namespace halvo::io {

namespace {

constexpr std::int32_t kRowsPerStrip = 256;

// A TIFF file held in memory, read and written through libtiff's client procedures.
struct MemoryFile {
    FileBytes bytes;
    // May lie past the end of bytes after a seek; the file grows only when something is written
    // there.
    std::uint64_t position = 0;
};

MemoryFile& fileOf(thandle_t handle) {
    return *static_cast<MemoryFile*>(handle);
}

// Gives fewer bytes than asked near the end of the file: with 100 bytes held and the position at
// 90, a request for 20 copies 10 and returns 10.
tmsize_t readMemory(thandle_t handle, void* buffer, tmsize_t size) {
    MemoryFile& file = fileOf(handle);
    const std::uint64_t available =
        file.position < file.bytes.size() ? file.bytes.size() - file.position : 0;
    const auto count = std::min<std::uint64_t>(available, static_cast<std::uint64_t>(size));
    std::memcpy(buffer, file.bytes.data() + file.position, count);
    file.position += count;
    return static_cast<tmsize_t>(count);
}

// Writes over what is there and grows the file only as far as needed. A gap left by a seek is
// filled with zeros: with 8 bytes held and the position at 20, writing 4 makes 24 bytes, of which
// 8 to 19 are zero.
tmsize_t writeMemory(thandle_t handle, void* buffer, tmsize_t size) {
    MemoryFile& file = fileOf(handle);
    const auto count = static_cast<std::uint64_t>(size);
    if (file.bytes.size() < file.position + count) {
        file.bytes.resize(file.position + count, 0);
    }
    std::memcpy(file.bytes.data() + file.position, buffer, count);
    file.position += count;
    return size;
}

// SEEK_SET needs no branch, as the offset is then already the new position.
toff_t seekMemory(thandle_t handle, toff_t offset, int whence) {
    MemoryFile& file = fileOf(handle);
    if (whence == SEEK_CUR) {
        offset += file.position;
    } else if (whence == SEEK_END) {
        offset += file.bytes.size();
    }
    file.position = offset;
    return offset;
}

// Nothing to release: the MemoryFile belongs to the function that opened it. 0 reports success.
int closeMemory(thandle_t /*handle*/) {
    return 0;
}

toff_t sizeOfMemory(thandle_t handle) {
    return fileOf(handle).bytes.size();
}

// Returning 0 tells libtiff that the file cannot be mapped, so it reads through readMemory
// instead.
int mapNothing(thandle_t /*handle*/, void** /*base*/, toff_t* /*size*/) {
    return 0;
}

void unmapNothing(thandle_t /*handle*/, void* /*base*/, toff_t /*size*/) {}

// The file opened by libtiff, whose messages go to said.
TiffHandle openMemory(MemoryFile& file, const char* mode, TiffMessages& said) {
    const TiffOptions options = optionsKeeping(said);
    return TiffHandle(TIFFClientOpenExt("memory", mode, &file, readMemory, writeMemory, seekMemory,
                                        closeMemory, sizeOfMemory, mapNothing, unmapNothing,
                                        options.get()));
}

// A failure of the step named, with libtiff's reason when it gave one.
std::string failed(const std::string& step, const TiffMessages& said) {
    return "TIFF: libtiff could not " + step + (said.error.empty() ? "" : " (" + said.error + ")");
}

// The fields of a one-bit G4 image of width x height in strips of rowsPerStrip rows.
bool setG4Fields(TIFF* tiff, std::int32_t width, std::int32_t height, std::int32_t rowsPerStrip,
                 double dpi) {
    // The chain stops at the first field libtiff refuses. MINISWHITE makes a 1 bit black, as in
    // the picture, and MSB2LSB puts the leftmost pixel in a byte's highest bit. The scratch and
    // final files must agree on these fields, since raw strips are copied without being decoded.
    return TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(width)) == 1 &&
           TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(height)) == 1 &&
           TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1) == 1 &&
           TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1) == 1 &&
           TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4) == 1 &&
           TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE) == 1 &&
           TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB) == 1 &&
           TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1 &&
           TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(rowsPerStrip)) ==
               1 &&
           TIFFSetField(tiff, TIFFTAG_XRESOLUTION, dpi) == 1 &&
           TIFFSetField(tiff, TIFFTAG_YRESOLUTION, dpi) == 1 &&
           TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) == 1;
}

// Rows begin to end compressed as one G4 strip. Each strip starts from a white reference
// row, so a strip compressed alone is the strip of the whole file. What libtiff says goes to
// said.
std::optional<FileBytes> compressStrip(const BitPicture& picture, std::int32_t begin,
                                       std::int32_t end, double dpi, TiffMessages& said) {
    const std::size_t rowBytes = picture.rowBytes();
    // The rows are gathered into one buffer because libtiff takes a strip as contiguous bytes
    // through a pointer that is not const.
    FileBytes rows(rowBytes * static_cast<std::size_t>(end - begin));
    for (std::int32_t y = begin; y < end; ++y) {
        std::copy_n(picture.row(y).data(), rowBytes,
                    rows.data() + rowBytes * static_cast<std::size_t>(y - begin));
    }
    // Declared before the handle so that it outlives it: libtiff keeps its address and may still
    // write to it on closing.
    MemoryFile scratch;
    const TiffHandle tiff = openMemory(scratch, "w", said);
    // The image height and the strip height are both end - begin, so the scratch file has exactly
    // one strip, number 0.
    if (!tiff || !setG4Fields(tiff.get(), picture.width(), end - begin, end - begin, dpi) ||
        TIFFWriteEncodedStrip(tiff.get(), 0, rows.data(), static_cast<tmsize_t>(rows.size())) < 0) {
        return std::nullopt;
    }
    std::uint64_t* offsets = nullptr;
    std::uint64_t* counts = nullptr;
    // The two arrays belong to libtiff and last only while the handle is open, so the strip's
    // bytes are copied out before returning.
    if (TIFFGetField(tiff.get(), TIFFTAG_STRIPOFFSETS, &offsets) != 1 ||
        TIFFGetField(tiff.get(), TIFFTAG_STRIPBYTECOUNTS, &counts) != 1 ||
        offsets[0] + counts[0] > scratch.bytes.size()) {
        return std::nullopt;
    }
    const auto* start = scratch.bytes.data() + offsets[0];
    return FileBytes(start, start + counts[0]);
}

}  // namespace

Outcome<FileBytes> encodeG4Tiff(const BitPicture& picture, double dpi) {
    if (const std::string why = badPictureOrDpi(picture, dpi); !why.empty()) {
        return Outcome<FileBytes>::failure("TIFF: " + why);
    }
    const std::int32_t height = picture.height();
    // Rounded up so that leftover rows get a strip: 600 rows make (600 + 255) / 256 = 3 strips,
    // the last of 88 rows.
    const std::int64_t stripCount = (height + kRowsPerStrip - 1) / kRowsPerStrip;
    std::vector<std::optional<FileBytes>> strips(static_cast<std::size_t>(stripCount));
    // One message store a strip, so bands running together never share one and a failure is
    // reported with its own strip's reason.
    std::vector<TiffMessages> stripSaid(strips.size());
    forEachBand(stripCount, 1, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t strip = begin; strip < end; ++strip) {
            const auto first = static_cast<std::int32_t>(strip * kRowsPerStrip);
            const auto at = static_cast<std::size_t>(strip);
            strips[at] = compressStrip(picture, first, std::min(height, first + kRowsPerStrip), dpi,
                                       stripSaid[at]);
        }
    });
    MemoryFile file;
    TiffMessages said;
    {
        const TiffHandle tiff = openMemory(file, "w", said);
        if (!tiff || !setG4Fields(tiff.get(), picture.width(), height, kRowsPerStrip, dpi)) {
            return Outcome<FileBytes>::failure(failed("start the file", said));
        }
        for (std::size_t strip = 0; strip < strips.size(); ++strip) {
            auto& bytes = strips[strip];
            if (!bytes) {
                return Outcome<FileBytes>::failure(
                    failed("compress strip " + std::to_string(strip), stripSaid[strip]));
            }
            if (TIFFWriteRawStrip(tiff.get(), static_cast<std::uint32_t>(strip), bytes->data(),
                                  static_cast<tmsize_t>(bytes->size())) < 0) {
                return Outcome<FileBytes>::failure(
                    failed("write strip " + std::to_string(strip), said));
            }
        }
        // Comes after every strip, because the directory records where each one lies and how long
        // it is.
        if (TIFFWriteDirectory(tiff.get()) != 1) {
            return Outcome<FileBytes>::failure(failed("write the directory", said));
        }
    }
    return std::move(file.bytes);
}

}  // namespace halvo::io
