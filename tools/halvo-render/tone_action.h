#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

#include "halvo/io/frame_export.h"
#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/frame.h"
#include "halvo/patterns/screen.h"
#include "halvo/patterns/screened_sheet.h"
#include "halvo/patterns/shape_log.h"

namespace halvo::render {

// Frame2 redrawn as a screened sheet (a tone, a gradation or a halftone), kept at one bit a
// pixel: written from these bits, and turned into Frame2's 32-bit picture only when a later
// action reads or changes Frame2.
class ToneSheet {
  public:
    // Draws the screen over a width x height sheet showing content, in place of any tone
    // before; the reason when the sheet cannot be made (no memory).
    std::optional<QString> draw(const ToneScreen& screen, std::int32_t width, std::int32_t height,
                                SheetContent content = {});

    // The tone Frame2 shows, or nullptr while Frame2 shows its own picture.
    const BitPicture* bits() const { return bits_ ? &*bits_ : nullptr; }
    // Whether it is a flat tone (which repeats, and has dots of its own shape), and the mean
    // value in percent its content asked for.
    bool flat() const { return !sheet_ || sheet_->isFlat(); }
    double askedPercent() const { return sheet_ ? sheet_->askedPercent() : 0; }

    // Hands the tone to frame2's picture (and to log, when given) before an action reads
    // Frame2; nothing when no tone is held.
    void handTo(Frame& frame2, ShapeLog* log);
    // Forgets the tone: an action is about to redraw all of Frame2.
    void drop() { bits_.reset(); }

  private:
    std::optional<BitPicture> bits_;
    std::optional<ScreenedSheet> sheet_;  // what the bits were drawn from
};

// The warning that a screen has few levels, or nullopt when it has enough.
std::optional<QString> fewLevelsWarning(const ToneScreen& screen);

// The bytes of a sheet's bits as kind: one-bit PNG, BMP, TIFF and PDF; SVG embeds the
// picture. The reason when they cannot be encoded.
std::variant<QByteArray, QString> encodeSheetBits(const BitPicture& bits, io::FileKind kind,
                                                  const io::ExportOptions& how);

// The bytes of the tone as kind: bits, or with tile one period of the screen (tile, which
// repeats over bits) drawn afresh: one-bit PNG, BMP and TIFF; SVG and PDF hold the dots as
// vectors (asMarks, from toneAsMarks), or the picture at one bit. The reason when it cannot be
// encoded.
std::variant<QByteArray, QString> encodeTone(const ToneScreen& screen, const BitPicture& bits,
                                             std::optional<TileSize> tile, bool asMarks,
                                             io::FileKind kind, const io::ExportOptions& how);

// Whether a file of kind holds the tone of the written size as its dots: a vector file with at
// most io::kMaxToneMarks of them. Counting them walks the lattice, so it is asked once a file.
bool toneAsMarks(const ToneScreen& screen, TileSize written, io::FileKind kind);

// Why a vector file of kind embeds the tone's picture in place of its dots (asMarks false, too
// many of them), or nullopt when it holds the dots or is no vector file.
std::optional<QString> toneEmbedNote(bool asMarks, io::FileKind kind);

}  // namespace halvo::render
