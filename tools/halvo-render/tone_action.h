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
    std::optional<QString> draw(const SheetScreen& screen, std::int32_t width, std::int32_t height,
                                SheetContent content = {});

    // The tone Frame2 shows, or nullptr while Frame2 shows its own picture.
    const BitPicture* bits() const { return bits_ ? &*bits_ : nullptr; }
    // Whether it is a flat tone (which repeats, and has dots of its own shape), and the mean
    // value in percent its content asked for.
    bool flat() const { return !sheet_ || sheet_->isFlat(); }
    double askedPercent() const { return sheet_ ? sheet_->askedPercent() : 0; }
    // Whether it is a halftone by error diffusion, which draws no screen.
    bool diffused() const { return diffused_; }

    // Hands the tone to frame2's picture (and to log, when given) before an action reads
    // Frame2; nothing when no tone is held.
    void handTo(Frame& frame2, ShapeLog* log);
    // Forgets the tone: an action is about to redraw all of Frame2.
    void drop() { bits_.reset(); }

  private:
    std::optional<BitPicture> bits_;
    std::optional<ScreenedSheet> sheet_;  // what the bits were drawn from
    bool diffused_ = false;
};

// The warning that a dot screen has few levels, or nullopt when it has enough or is sand.
std::optional<QString> fewLevelsWarning(const SheetScreen& screen);

// The bytes of the sheet screen drew as kind, as io::encodeSheet writes them: bits, or with
// tile one period of the screen's flat tone (tile, which repeats over bits) drawn afresh; a
// flat dot tone's dots as vectors in SVG and PDF (sand, a gradation and a halftone embed their
// picture). The reason when it cannot be encoded.
std::variant<QByteArray, QString> encodeTone(const SheetScreen& screen, const ToneSheet& sheet,
                                             std::optional<TileSize> tile, io::FileKind kind,
                                             const io::ExportOptions& how);

// Why a vector file of kind embeds the tone's picture of the written size in place of its dots
// (too many of them), or nullopt when it holds the dots, is sand or is no vector file.
std::optional<QString> toneEmbedNote(const SheetScreen& screen, TileSize written,
                                     io::FileKind kind);

}  // namespace halvo::render
