#pragma once

#include <tiffio.h>

#include <memory>
#include <string>

// Every file libtiff opens for Halvo, read or written, keeps libtiff's messages instead of
// letting libtiff print them, so that a failure is reported in one line of Halvo's own.
namespace halvo::io {

// What libtiff said about one open file: its first error, and its first warning that reports
// a fault (one about a tag libtiff does not know is none: files may carry private tags).
// Each is "libtiff: MODULE: TEXT" on one line, or empty.
struct TiffMessages {
    std::string error;
    std::string warning;
};

struct CloseTiff {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, CloseTiff>;

struct FreeTiffOptions {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};
using TiffOptions = std::unique_ptr<TIFFOpenOptions, FreeTiffOptions>;

// Options for TIFFClientOpenExt whose handlers keep the file's messages in said, which must
// outlive the open file. Safe on any thread: each file has its own.
TiffOptions optionsKeeping(TiffMessages& said);

}  // namespace halvo::io
