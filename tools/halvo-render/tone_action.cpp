/*
 * Keeps Frame2's screened sheet as one-bit pixels, hands it over as an ordinary picture when
 * asked, and encodes it for the output files. A draw replaces whatever tone was held; handing over
 * or dropping it clears the bits but keeps the sheet, so flat() and askedPercent() still describe
 * the last one drawn. Encoding needs the bits, so it has to come before they are handed over or
 * dropped.
 */
#include "tone_action.h"

#include <utility>

#include "halvo/io/sheet_files.h"
#include "halvo/io/tone_sheet_label.h"
#include "halvo/patterns/bilevel_conversion.h"

namespace halvo::render {

std::optional<QString> ToneSheet::draw(const SheetScreen& screen, std::int32_t width,
                                       std::int32_t height, SheetContent content) {
    // Clearing first frees the old bits before new ones are made, and leaves bits() null if the
    // draw fails.
    bits_.reset();
    sheet_.reset();
    // The method is read before content is moved into the sheet below, as art points into content.
    const auto* art = std::get_if<HalftoneArt>(&content);
    diffused_ = art != nullptr && art->how.method == HalftoneMethod::Diffusion;
    Outcome<ScreenedSheet> sheet = ScreenedSheet::make(screen, width, height, std::move(content));
    Outcome<BitPicture> drawn =
        sheet ? sheet.value().render() : Outcome<BitPicture>::failure(sheet.error());
    if (!drawn) {
        return QStringLiteral("tone: %1").arg(QString::fromStdString(drawn.error()));
    }
    // Both members are set only once the sheet has been made and rendered, so held bits always
    // have their sheet.
    bits_ = std::move(drawn).value();
    sheet_ = std::move(sheet).value();
    return std::nullopt;
}

void ToneSheet::handTo(Frame& frame2, ShapeLog* log) {
    if (!bits_) {
        return;
    }
    frame2.replacePicture(pictureOf(*bits_));
    bits_.reset();
    // The log takes the picture after the replacement; before it, the log would get Frame2's old
    // one.
    if (log != nullptr) {
        log->setPicture(frame2.picture());
    }
}

std::optional<QString> fewLevelsWarning(const SheetScreen& sheetScreen) {
    const auto* screen = std::get_if<ToneScreen>(&sheetScreen);
    if (screen == nullptr) {
        return std::nullopt;
    }
    if (std::optional<QString> note = io::fewLevelsNote(*screen)) {
        return QStringLiteral("warning: tone: ") + *note;
    }
    return std::nullopt;
}

std::variant<QByteArray, QString> encodeTone(const SheetScreen& screen, const ToneSheet& sheet,
                                             std::optional<TileSize> tile, io::FileKind kind,
                                             const io::ExportOptions& how) {
    if (sheet.bits() == nullptr) {
        return QStringLiteral("Frame2 shows no tone");
    }
    // Declared outside the branch because written may refer to it until the encoding is done.
    std::optional<BitPicture> drawnTile;
    if (tile) {
        Outcome<BitPicture> drawn = renderFlat(screen, tile->width, tile->height);
        if (!drawn) {
            return QString::fromStdString(drawn.error());
        }
        drawnTile = std::move(drawn).value();
    }
    const BitPicture& written = drawnTile ? *drawnTile : *sheet.bits();
    const auto* dots = std::get_if<ToneScreen>(&screen);
    // The dots are passed only for a flat sheet; sand has none, so it also passes null.
    return io::encodeSheet(written, kind, how, sheet.flat() ? dots : nullptr);
}

std::optional<QString> toneEmbedNote(const SheetScreen& screen, TileSize written,
                                     io::FileKind kind) {
    const auto* dots = std::get_if<ToneScreen>(&screen);
    // The null test must come first, since the last test dereferences dots. The size is that of
    // the picture written, so a small tile may fit as vectors where the full sheet would not.
    if (dots == nullptr || !io::isVectorKind(kind) ||
        io::toneFitsVectors(*dots, written.width, written.height)) {
        return std::nullopt;
    }
    return QStringLiteral(
               "the tone has more than %1 dots, so it embeds the tone's picture in "
               "their place")
        .arg(io::kMaxToneMarks);
}

}  // namespace halvo::render
