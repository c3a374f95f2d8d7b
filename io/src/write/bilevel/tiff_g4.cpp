#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>

#include "halvo/io/bilevel_files.h"
#include "halvo/patterns/parallel_bands.h"
#include "row_deflate.h"
#include "system/tiff_messages.h"

namespace halvo::io {

namespace {

// libtiff's Group 4 coder looks for the next change along the row above from each change it
// codes, and past a white row above that search runs to the row's end: a row costs its width
// times its changes. Rows up to kMaxStripWidth go in strips of at least kStripRows rows (more
// for narrow sheets, so that each strip holds about kStripPixels); wider sheets go in tiles
// kTileWidth wide, which bound that search.
constexpr std::int64_t kMaxStripWidth = 65536;
constexpr std::int64_t kStripRows = 256;
constexpr std::int64_t kStripPixels = std::int64_t{1} << 20;
constexpr std::int32_t kTileWidth = 2048;
constexpr std::int32_t kTileRows = 256;

// How the picture is cut into separately compressed blocks: strips of `rows` rows across the
// whole width, or tiles of width x rows.
struct Layout {
    bool tiled = false;
    std::int32_t width = 0;
    std::int32_t rows = 0;
    std::int64_t across = 1;  // blocks in a row of blocks
    std::int64_t down = 1;    // rows of blocks

    std::int64_t count() const { return across * down; }
};

// The rows of a strip of a picture whose rows repeat every period rows, given the usual rows:
// the smallest divisor of the period holding at least a quarter of the usual rows, so that the
// few distinct strips compress on several workers; whole periods when the period holds fewer.
std::int64_t repeatingStripRows(std::int64_t period, std::int64_t usualRows) {
    const std::int64_t least = std::max<std::int64_t>(1, usualRows / 4);
    if (period < least) {
        return wholePeriodRows(period, least);
    }
    std::int64_t rows = least;
    while (period % rows != 0) {
        ++rows;
    }
    return rows;
}

// The layout of picture; with stripPeriod above 0, strips of repeatingStripRows.
Layout layoutFor(const BitPicture& picture, std::int64_t stripPeriod) {
    Layout layout;
    const std::int64_t width = picture.width();
    const std::int64_t height = picture.height();
    if (width <= kMaxStripWidth) {
        const std::int64_t rows = std::max(kStripRows, kStripPixels / width);
        layout.width = picture.width();
        layout.rows = static_cast<std::int32_t>(
            std::min(height, stripPeriod > 0 ? repeatingStripRows(stripPeriod, rows) : rows));
    } else {
        layout.tiled = true;
        layout.width = kTileWidth;
        layout.rows = kTileRows;
    }
    layout.across = (width + layout.width - 1) / layout.width;
    layout.down = (height + layout.rows - 1) / layout.rows;
    return layout;
}

// A TIFF file held in memory, read and written through libtiff's client procedures.
struct MemoryFile {
    EncodedBytes bytes;
    std::uint64_t position = 0;
};

MemoryFile& fileOf(thandle_t handle) {
    return *static_cast<MemoryFile*>(handle);
}

tmsize_t readMemory(thandle_t handle, void* buffer, tmsize_t size) {
    MemoryFile& file = fileOf(handle);
    const std::uint64_t available =
        file.position < file.bytes.size() ? file.bytes.size() - file.position : 0;
    const auto count = std::min<std::uint64_t>(available, static_cast<std::uint64_t>(size));
    std::memcpy(buffer, file.bytes.data() + file.position, count);
    file.position += count;
    return static_cast<tmsize_t>(count);
}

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

int closeMemory(thandle_t /*handle*/) {
    return 0;
}

toff_t sizeOfMemory(thandle_t handle) {
    return fileOf(handle).bytes.size();
}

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

// The fields of a one-bit G4 image of width x height cut as layout says.
bool setG4Fields(TIFF* tiff, std::int32_t width, std::int32_t height, const Layout& layout,
                 double dpi) {
    const bool cut = layout.tiled ? TIFFSetField(tiff, TIFFTAG_TILEWIDTH,
                                                 static_cast<std::uint32_t>(layout.width)) == 1 &&
                                        TIFFSetField(tiff, TIFFTAG_TILELENGTH,
                                                     static_cast<std::uint32_t>(layout.rows)) == 1
                                  : TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP,
                                                 static_cast<std::uint32_t>(layout.rows)) == 1;
    return cut && TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(width)) == 1 &&
           TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(height)) == 1 &&
           TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1) == 1 &&
           TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1) == 1 &&
           TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4) == 1 &&
           TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE) == 1 &&
           TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB) == 1 &&
           TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1 &&
           TIFFSetField(tiff, TIFFTAG_XRESOLUTION, dpi) == 1 &&
           TIFFSetField(tiff, TIFFTAG_YRESOLUTION, dpi) == 1 &&
           TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) == 1;
}

// Block `index` of the layout (left to right, then top to bottom) as G4 bytes. Each block
// starts from a white reference row, so a block compressed alone is the block of the whole
// file; a tile's pixels past the picture are white. What libtiff says goes to said.
std::optional<EncodedBytes> compressBlock(const BitPicture& picture, const Layout& layout,
                                          std::int64_t index, TiffMessages& said) {
    const auto top = static_cast<std::int32_t>(index / layout.across * layout.rows);
    const auto firstByte = static_cast<std::size_t>(index % layout.across * layout.width / 8);
    const std::int32_t rows =
        layout.tiled ? layout.rows : std::min(layout.rows, picture.height() - top);
    const std::size_t blockBytes = (static_cast<std::size_t>(layout.width) + 7) / 8;
    const std::size_t copied = std::min(blockBytes, picture.rowBytes() - firstByte);
    EncodedBytes bits(blockBytes * static_cast<std::size_t>(rows), 0);
    for (std::int32_t y = 0; y < rows && top + y < picture.height(); ++y) {
        std::copy_n(picture.row(top + y).data() + firstByte, copied,
                    bits.data() + blockBytes * static_cast<std::size_t>(y));
    }
    Layout one = layout;
    one.rows = rows;
    MemoryFile scratch;
    const TiffHandle tiff = openMemory(scratch, "w", said);
    if (!tiff || !setG4Fields(tiff.get(), layout.width, rows, one, 72)) {
        return std::nullopt;
    }
    const auto size = static_cast<tmsize_t>(bits.size());
    if ((layout.tiled ? TIFFWriteEncodedTile(tiff.get(), 0, bits.data(), size)
                      : TIFFWriteEncodedStrip(tiff.get(), 0, bits.data(), size)) < 0) {
        return std::nullopt;
    }
    std::uint64_t* offsets = nullptr;
    std::uint64_t* counts = nullptr;
    const std::uint32_t offsetsTag = layout.tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS;
    const std::uint32_t countsTag = layout.tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS;
    if (TIFFGetField(tiff.get(), offsetsTag, &offsets) != 1 ||
        TIFFGetField(tiff.get(), countsTag, &counts) != 1 ||
        offsets[0] + counts[0] > scratch.bytes.size()) {
        return std::nullopt;
    }
    const auto* start = scratch.bytes.data() + offsets[0];
    return EncodedBytes(start, start + counts[0]);
}

// Whether the picture goes in strips of whole periods of rowPeriod rows, each full strip the
// same as the first: strips across the whole width, at least two full ones, the rows repeating.
// The strips after which the strips repeat, for strips of stripRows rows whose rows repeat every
// rowPeriod rows: the fewest whose rows span whole periods.
std::int64_t stripCycle(std::int64_t stripRows, std::int64_t rowPeriod) {
    return rowPeriod / std::gcd(stripRows, rowPeriod);
}

bool repeatsStrips(const BitPicture& picture, std::int64_t rowPeriod) {
    if (rowPeriod < 1 || picture.width() > kMaxStripWidth) {
        return false;
    }
    const std::int64_t rows = layoutFor(picture, rowPeriod).rows;
    return picture.height() / rows >= 2 * stripCycle(rows, rowPeriod) &&
           rowsRepeat(picture, rowPeriod);
}

}  // namespace

Outcome<EncodedBytes> encodeG4Tiff(const BitPicture& picture, double dpi, std::int64_t rowPeriod) {
    if (const std::string why = badPictureOrDpi(picture, dpi); !why.empty()) {
        return Outcome<EncodedBytes>::failure("TIFF: " + why);
    }
    const bool repeats = repeatsStrips(picture, rowPeriod);
    const Layout layout = layoutFor(picture, repeats ? rowPeriod : 0);
    // The block whose bytes each block takes: its own, or with repeating strips, for every full
    // strip, the strip of the first cycle whose rows it repeats.
    const auto cycle =
        static_cast<std::size_t>(repeats ? stripCycle(layout.rows, rowPeriod) : layout.count());
    std::vector<std::size_t> source(static_cast<std::size_t>(layout.count()));
    for (std::size_t block = 0; block < source.size(); ++block) {
        const bool full = (static_cast<std::int64_t>(block) + 1) * layout.rows <= picture.height();
        source[block] = full ? block % cycle : block;
    }
    std::vector<std::optional<EncodedBytes>> blocks(source.size());
    std::vector<TiffMessages> blockSaid(blocks.size());
    forEachBand(layout.count(), 1, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t block = begin; block < end; ++block) {
            const auto at = static_cast<std::size_t>(block);
            if (source[at] == at) {
                blocks[at] = compressBlock(picture, layout, block, blockSaid[at]);
            }
        }
    });
    MemoryFile file;
    // The blocks' bytes and room for the header and the directory, so that writing grows nothing.
    std::size_t blockBytes = 0;
    for (const std::size_t from : source) {
        blockBytes += blocks[from] ? blocks[from]->size() : 0;
    }
    file.bytes.reserve(blockBytes + 64 * source.size() + 4096);
    TiffMessages said;
    {
        const TiffHandle tiff = openMemory(file, "w", said);
        if (!tiff || !setG4Fields(tiff.get(), picture.width(), picture.height(), layout, dpi)) {
            return Outcome<EncodedBytes>::failure(failed("start the file", said));
        }
        for (std::size_t block = 0; block < blocks.size(); ++block) {
            auto& bytes = blocks[source[block]];
            const auto index = static_cast<std::uint32_t>(block);
            const std::string what = (layout.tiled ? "tile " : "strip ") + std::to_string(block);
            if (!bytes) {
                return Outcome<EncodedBytes>::failure(
                    failed("compress " + what, blockSaid[source[block]]));
            }
            const auto size = static_cast<tmsize_t>(bytes->size());
            if ((layout.tiled ? TIFFWriteRawTile(tiff.get(), index, bytes->data(), size)
                              : TIFFWriteRawStrip(tiff.get(), index, bytes->data(), size)) < 0) {
                return Outcome<EncodedBytes>::failure(failed("write " + what, said));
            }
            if (!repeats) {
                bytes.reset();
            }
        }
        if (TIFFWriteDirectory(tiff.get()) != 1) {
            return Outcome<EncodedBytes>::failure(failed("write the directory", said));
        }
    }
    return std::move(file.bytes);
}

}  // namespace halvo::io
