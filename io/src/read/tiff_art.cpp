#include "tiff_art.h"

#include <tiffio.h>

#include <QCoreApplication>
#include <QSize>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "art_levels.h"
#include "halvo/patterns/parallel_bands.h"
#include "picture_checks.h"
#include "picture_files.h"
#include "system/tiff_messages.h"

namespace halvo::io {
namespace {

namespace levels = art_levels;

constexpr std::uint32_t kRowsPerBand = 64;
constexpr std::int64_t kRowsPerTask = 8;
constexpr tmsize_t kLargestAllocation = tmsize_t{3} << 30;
// Colour, alpha and a few extra samples; more would only make each row larger.
constexpr std::uint16_t kMostSamplesPerPixel = 16;

// The file's bytes as libtiff reads them, and what libtiff says while it does.
struct TiffSource {
    const QByteArray* file;
    toff_t at = 0;
    TiffMessages said;
};

TiffSource& sourceOf(thandle_t handle) {
    return *static_cast<TiffSource*>(handle);
}

tmsize_t readBytes(thandle_t handle, void* into, tmsize_t size) {
    TiffSource& source = sourceOf(handle);
    const auto length = static_cast<toff_t>(source.file->size());
    const toff_t available = source.at < length ? length - source.at : 0;
    const auto count = std::min<toff_t>(available, static_cast<toff_t>(size));
    std::memcpy(into, source.file->constData() + source.at, count);
    source.at += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t writeNothing(thandle_t /*handle*/, void* /*from*/, tmsize_t /*size*/) {
    return -1;
}

toff_t seekBytes(thandle_t handle, toff_t offset, int whence) {
    TiffSource& source = sourceOf(handle);
    if (whence == SEEK_CUR) {
        offset += source.at;
    } else if (whence == SEEK_END) {
        offset += static_cast<toff_t>(source.file->size());
    }
    source.at = offset;
    return offset;
}

int closeNothing(thandle_t /*handle*/) {
    return 0;
}

toff_t sizeOfBytes(thandle_t handle) {
    return static_cast<toff_t>(sourceOf(handle).file->size());
}

// The bytes are in memory already: libtiff reads them in place, as from a mapped file (which
// its tile reading also needs, failing on small tiles read through readBytes).
int mapBytes(thandle_t handle, void** base, toff_t* size) {
    const TiffSource& source = sourceOf(handle);
    *base = const_cast<char*>(source.file->constData());
    *size = static_cast<toff_t>(source.file->size());
    return 1;
}

void unmapNothing(thandle_t /*handle*/, void* /*base*/, toff_t /*size*/) {}

TiffHandle openTiff(TiffSource& source) {
    const TiffOptions options = optionsKeeping(source.said);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kLargestAllocation);
    return TiffHandle(TIFFClientOpenExt("art", "r", &source, readBytes, writeNothing, seekBytes,
                                        closeNothing, sizeOfBytes, mapBytes, unmapNothing,
                                        options.get()));
}

// What the first image's fields say about its samples.
struct TiffLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t bitsPerSample = 1;
    std::uint16_t samplesPerPixel = 1;
    std::uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint16_t alphaSample = 0;  // the sample that holds alpha; 0 for none
    bool premultiplied = false;     // colours stored multiplied by alpha
};

// The first extra sample, when it is alpha.
void readAlpha(TIFF* tiff, TiffLayout& l) {
    std::uint16_t count = 0;
    std::uint16_t* kinds = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds) != 1 || count == 0 ||
        count >= l.samplesPerPixel ||
        (kinds[0] != EXTRASAMPLE_ASSOCALPHA && kinds[0] != EXTRASAMPLE_UNASSALPHA)) {
        return;
    }
    l.alphaSample = static_cast<std::uint16_t>(l.samplesPerPixel - count);
    l.premultiplied = kinds[0] == EXTRASAMPLE_ASSOCALPHA;
}

TiffLayout layoutOf(TIFF* tiff) {
    TiffLayout l;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &l.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &l.height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &l.bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &l.samplesPerPixel);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &l.sampleFormat);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &l.compression);
    if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &l.photometric) != 1) {
        l.photometric = l.samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    }
    readAlpha(tiff, l);
    return l;
}

bool isGrey(const TiffLayout& l) {
    return l.photometric == PHOTOMETRIC_MINISBLACK || l.photometric == PHOTOMETRIC_MINISWHITE;
}

// ---- What the file claims, checked before pixels are read

// The unsigned value of `count` bytes at `at` in the file's byte order; 0 past the end.
std::uint64_t numberAt(const QByteArray& file, bool bigEndian, std::uint64_t at, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
        const std::uint64_t from = at + static_cast<std::uint64_t>(bigEndian ? i : count - 1 - i);
        const auto byte = from < static_cast<std::uint64_t>(file.size())
                              ? static_cast<unsigned char>(file.at(static_cast<qsizetype>(from)))
                              : 0U;
        value = (value << 8U) | byte;
    }
    return value;
}

// The Photometric value the current directory records in the file, before libtiff's reading
// of the directory replaced it; nullopt when it records none.
std::optional<std::uint64_t> recordedPhotometric(TIFF* tiff, const QByteArray& file) {
    const bool big = TIFFIsBigTIFF(tiff) != 0;
    const bool msb = TIFFIsBigEndian(tiff) != 0;
    const std::uint64_t directory = TIFFCurrentDirOffset(tiff);
    const std::uint64_t countBytes = big ? 8 : 2;
    const std::uint64_t entryBytes = big ? 20 : 12;
    const std::uint64_t entries = numberAt(file, msb, directory, static_cast<int>(countBytes));
    const auto fileSize = static_cast<std::uint64_t>(file.size());
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::uint64_t entry = directory + countBytes + i * entryBytes;
        if (entry + entryBytes > fileSize) {
            return std::nullopt;
        }
        if (numberAt(file, msb, entry, 2) == TIFFTAG_PHOTOMETRIC) {
            const std::uint64_t type = numberAt(file, msb, entry + 2, 2);
            const int valueBytes = type == TIFF_BYTE ? 1 : type == TIFF_SHORT ? 2 : 4;
            return numberAt(file, msb, entry + (big ? 12 : 8), valueBytes);
        }
    }
    return std::nullopt;
}

// A palette picture must bring its colours: libtiff reads one whose ColorMap is missing or not
// of 2^bits entries each as grey (or RGB), without a word or with a warning.
std::optional<QString> paletteProblem(TIFF* tiff, const QByteArray& file, const TiffLayout& l) {
    const bool saysPalette = recordedPhotometric(tiff, file) == PHOTOMETRIC_PALETTE;
    std::uint16_t* red = nullptr;
    std::uint16_t* green = nullptr;
    std::uint16_t* blue = nullptr;
    const bool hasColours = TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) == 1;
    if ((saysPalette || l.photometric == PHOTOMETRIC_PALETTE) && !hasColours) {
        return QCoreApplication::translate(
                   "halvo::io::Load",
                   "it is a palette picture whose colour map is missing or not of %1 colours")
            .arg(std::uint64_t{1} << std::min<std::uint16_t>(l.bitsPerSample, 16));
    }
    return std::nullopt;
}

std::optional<QString> samplesProblem(const TiffLayout& l) {
    if (l.samplesPerPixel > kMostSamplesPerPixel) {
        return QCoreApplication::translate(
                   "halvo::io::Load", "it has %1 samples a pixel, more than the %2 Halvo reads")
            .arg(l.samplesPerPixel)
            .arg(kMostSamplesPerPixel);
    }
    return std::nullopt;
}

// How many times larger than its coded bytes a codec's output can be at most, where the codec
// bounds it; 0 where it does not (CCITT, JPEG, ZSTD and others can code long runs in a bit).
std::uint64_t mostInflation(std::uint16_t compression) {
    switch (compression) {
        case COMPRESSION_NONE:
            return 1;
        case COMPRESSION_PACKBITS:
            return 64;  // a 2-byte run code repeats its byte 128 times
        case COMPRESSION_LZW:
            return 7282;  // a code of 9 bits or more stands for fewer than 8192 bytes
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE:
            return 1032;  // a match of at most 258 bytes takes at least 2 bits
        default:
            return 0;
    }
}

// A file too small for the stored pixels it claims, for the codecs that bound their output.
std::optional<QString> claimedSizeProblem(TIFF* tiff, const QByteArray& file, const TiffLayout& l) {
    const std::uint64_t inflation = mostInflation(l.compression);
    if (inflation == 0) {
        return std::nullopt;
    }
    const std::uint64_t planes = l.planar == PLANARCONFIG_SEPARATE ? l.samplesPerPixel : 1;
    const std::uint64_t stored = TIFFScanlineSize64(tiff) * l.height * planes;
    const std::uint64_t least = stored / inflation;
    if (static_cast<std::uint64_t>(file.size()) < least) {
        return checks::claimsMorePixelsThanItHolds(file.size(), l.width, l.height,
                                                   static_cast<std::int64_t>(least));
    }
    return std::nullopt;
}

// ---- Reading pixels: each band of rows turned into darkness as soon as it is read

// Art of the layout's size, its darkness empty: rows are appended as they are read.
ArtDarkness emptyArt(const TiffLayout& l) {
    ArtDarkness art;
    art.width = static_cast<std::int32_t>(l.width);
    art.height = static_cast<std::int32_t>(l.height);
    return art;
}

// Room for `rows` more rows at the end of the art's darkness; where they start. Memory for
// the whole art is reserved once the first band has been read, and taken row by row.
std::uint16_t* appendRows(ArtDarkness& art, std::uint32_t rows) {
    const std::size_t at = art.darkness.size();
    art.darkness.reserve(static_cast<std::size_t>(art.width) *
                         static_cast<std::size_t>(art.height));
    art.darkness.resize(at + static_cast<std::size_t>(art.width) * rows);
    return art.darkness.data() + at;
}

template <typename Sample>
std::uint16_t greyDarkness(std::uint32_t grey) {
    return sizeof(Sample) == 1 ? levels::ofGrey8(static_cast<int>(grey)) : levels::ofGrey16(grey);
}

template <typename Sample>
std::uint16_t rgbDarkness(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return sizeof(Sample) == 1
               ? levels::ofRgb8(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b))
               : levels::ofRgb16(r, g, b);
}

// One stored pixel as darkness, laid on white paper by its alpha when it has one.
template <typename Sample>
std::uint16_t pixelDarkness(const TiffLayout& l, const Sample* p) {
    constexpr std::uint32_t kFull = std::numeric_limits<Sample>::max();
    const std::uint32_t alpha = l.alphaSample != 0 ? p[l.alphaSample] : kFull;
    if (l.photometric == PHOTOMETRIC_MINISWHITE) {
        // Darkness stored; premultiplied, it is already darkness on white.
        const std::uint16_t d = greyDarkness<Sample>(kFull - p[0]);
        return l.premultiplied ? d : levels::overWhite(d, alpha, kFull);
    }
    if (l.premultiplied) {
        // Premultiplied colours show the paper through by 1 - alpha.
        const std::uint32_t paper = kFull - std::min(alpha, kFull);
        const auto lit = [&](std::uint32_t v) { return std::min(kFull, v + paper); };
        return isGrey(l) ? greyDarkness<Sample>(lit(p[0]))
                         : rgbDarkness<Sample>(lit(p[0]), lit(p[1]), lit(p[2]));
    }
    const std::uint16_t d =
        isGrey(l) ? greyDarkness<Sample>(p[0]) : rgbDarkness<Sample>(p[0], p[1], p[2]);
    return levels::overWhite(d, alpha, kFull);
}

template <typename Sample>
void storedRowDarkness(const TiffLayout& l, const std::uint8_t* row, std::uint16_t* out) {
    const auto* samples = reinterpret_cast<const Sample*>(row);
    const std::size_t step = l.samplesPerPixel;
    for (std::size_t x = 0; x < l.width; ++x) {
        out[x] = pixelDarkness(l, samples + step * x);
    }
}

// Grey or RGB of 8 or 16 bits in strips, samples side by side: read as stored, at full depth.
bool readsAsStored(TIFF* tiff, const TiffLayout& l) {
    return TIFFIsTiled(tiff) == 0 && l.planar == PLANARCONFIG_CONTIG &&
           l.sampleFormat == SAMPLEFORMAT_UINT && (l.bitsPerSample == 8 || l.bitsPerSample == 16) &&
           ((isGrey(l) && l.samplesPerPixel >= 1) ||
            (l.photometric == PHOTOMETRIC_RGB && l.samplesPerPixel >= 3));
}

// Rows read in order (libtiff decodes strips front to back) a band at a time.
std::optional<ArtDarkness> readStored(TIFF* tiff, const TiffLayout& l) {
    const auto rowBytes = static_cast<std::size_t>(TIFFScanlineSize64(tiff));
    if (rowBytes < static_cast<std::size_t>(l.width) * l.samplesPerPixel * l.bitsPerSample / 8) {
        return std::nullopt;
    }
    const auto convert =
        l.bitsPerSample == 8 ? &storedRowDarkness<std::uint8_t> : &storedRowDarkness<std::uint16_t>;
    ArtDarkness art = emptyArt(l);
    std::vector<std::uint8_t> band(rowBytes * kRowsPerBand);
    for (std::uint32_t top = 0; top < l.height; top += kRowsPerBand) {
        const std::uint32_t rows = std::min(kRowsPerBand, l.height - top);
        for (std::uint32_t y = 0; y < rows; ++y) {
            if (TIFFReadScanline(tiff, band.data() + rowBytes * y, top + y, 0) != 1) {
                return std::nullopt;
            }
        }
        std::uint16_t* out = appendRows(art, rows);
        forEachBand(rows, kRowsPerTask, [&](std::int64_t begin, std::int64_t end) {
            for (std::int64_t y = begin; y < end; ++y) {
                const auto row = static_cast<std::size_t>(y);
                convert(l, band.data() + rowBytes * row, out + row * l.width);
            }
        });
    }
    return art;
}

struct EndRgbaImage {
    void operator()(TIFFRGBAImage* image) const { TIFFRGBAImageEnd(image); }
};

// Rows of whole strips or tiles, at least kRowsPerBand of them where the picture has them.
std::uint32_t rgbaBandRows(TIFF* tiff, const TiffLayout& l) {
    std::uint32_t unit = 0;
    if (TIFFIsTiled(tiff) != 0) {
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &unit);
    } else {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &unit);
    }
    unit = std::clamp<std::uint32_t>(unit, 1, l.height);
    const std::uint64_t rows = std::uint64_t{unit} * ((kRowsPerBand + unit - 1) / unit);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(rows, l.height));
}

// Whether libtiff turns the stored rows upside down to show the picture top row first.
bool storedBottomUp(std::uint16_t orientation) {
    return orientation == ORIENTATION_BOTRIGHT || orientation == ORIENTATION_BOTLEFT ||
           orientation == ORIENTATION_RIGHTBOT || orientation == ORIENTATION_LEFTBOT;
}

// An RGBA pixel of libtiff's, its colours premultiplied, laid on white paper.
std::uint16_t rgbaDarkness(std::uint32_t p) {
    const std::uint32_t paper = 255 - TIFFGetA(p);
    const auto lit = [&](std::uint32_t v) { return static_cast<int>(std::min(255U, v + paper)); };
    return levels::ofRgb8(lit(TIFFGetR(p)), lit(TIFFGetG(p)), lit(TIFFGetB(p)));
}

// libtiff's RGBA reader, a band of whole strips or tiles at a time, top row first.
std::optional<ArtDarkness> readRgba(TIFF* tiff, const TiffLayout& l, TiffMessages& said) {
    std::array<char, 1024> why{};
    TIFFRGBAImage image{};
    if (TIFFRGBAImageOK(tiff, why.data()) != 1 ||
        TIFFRGBAImageBegin(&image, tiff, 1, why.data()) != 1) {
        if (said.error.empty()) {
            said.error = std::string("libtiff: ") + why.data();
        }
        return std::nullopt;
    }
    const std::unique_ptr<TIFFRGBAImage, EndRgbaImage> ending(&image);
    image.req_orientation = ORIENTATION_TOPLEFT;
    const std::uint32_t bandRows = rgbaBandRows(tiff, l);
    const std::uint32_t bands = (l.height + bandRows - 1) / bandRows;
    const bool bottomUp = storedBottomUp(image.orientation);
    // Written by libtiff before it is read; rows a short file never reaches stay untouched.
    const auto raster =  // NOLINTNEXTLINE(modernize-avoid-c-arrays): a buffer left unset
        std::make_unique_for_overwrite<std::uint32_t[]>(std::size_t{l.width} * bandRows);
    ArtDarkness art = emptyArt(l);
    for (std::uint32_t i = 0; i < bands; ++i) {
        // libtiff turns each band of stored rows the right way up; the bands are taken in the
        // order they are shown.
        const std::uint32_t first = (bottomUp ? bands - 1 - i : i) * bandRows;
        const std::uint32_t rows = std::min(bandRows, l.height - first);
        image.row_offset = static_cast<int>(first);
        image.col_offset = 0;
        if (TIFFRGBAImageGet(&image, raster.get(), l.width, rows) != 1) {
            return std::nullopt;
        }
        std::uint16_t* out = appendRows(art, rows);
        forEachBand(rows, kRowsPerTask, [&](std::int64_t begin, std::int64_t end) {
            const auto from = static_cast<std::size_t>(begin) * l.width;
            const auto to = static_cast<std::size_t>(end) * l.width;
            for (std::size_t at = from; at < to; ++at) {
                out[at] = rgbaDarkness(raster[at]);
            }
        });
    }
    return art;
}

QString damaged(const TiffMessages& said) {
    if (!said.error.empty()) {
        return QString::fromLocal8Bit(said.error);
    }
    if (!said.warning.empty()) {
        return QString::fromLocal8Bit(said.warning);
    }
    return QCoreApplication::translate("halvo::io::Load", "libtiff cannot read its pixels");
}

// Why the first directory is refused before any pixel is read, or nullopt.
std::optional<QString> directoryProblem(TIFF* tiff, const QByteArray& file, const TiffLayout& l,
                                        const TiffMessages& said) {
    constexpr std::uint32_t kIntMax = std::numeric_limits<int>::max();
    if (auto problem = sizeProblem(QSize(static_cast<int>(std::min(l.width, kIntMax)),
                                         static_cast<int>(std::min(l.height, kIntMax))))) {
        return problem;
    }
    if (auto problem = samplesProblem(l)) {
        return problem;
    }
    if (!said.error.empty()) {
        return damaged(said);
    }
    if (auto problem = paletteProblem(tiff, file, l)) {
        return problem;
    }
    if (auto problem = claimedSizeProblem(tiff, file, l)) {
        return problem;
    }
    if (!said.warning.empty()) {
        return damaged(said);  // libtiff repaired the directory as it read it
    }
    return std::nullopt;
}

}  // namespace

bool isTiff(const QByteArray& file) {
    const QByteArray start = file.first(std::min<qsizetype>(file.size(), 4));
    return start == QByteArray("II*\0", 4) || start == QByteArray("MM\0*", 4) ||
           start == QByteArray("II+\0", 4) || start == QByteArray("MM\0+", 4);
}

std::variant<ArtDarkness, QString> tiffArtDarkness(const QByteArray& file) {
    TiffSource source{&file, 0, {}};
    const TiffHandle tiff = openTiff(source);
    if (tiff == nullptr) {
        return damaged(source.said);
    }
    const TiffLayout layout = layoutOf(tiff.get());
    if (auto problem = directoryProblem(tiff.get(), file, layout, source.said)) {
        return *problem;
    }
    auto art = readsAsStored(tiff.get(), layout) ? readStored(tiff.get(), layout)
                                                 : readRgba(tiff.get(), layout, source.said);
    if (!art || !source.said.error.empty() || !source.said.warning.empty()) {
        return damaged(source.said);
    }
    return *std::move(art);
}

}  // namespace halvo::io
