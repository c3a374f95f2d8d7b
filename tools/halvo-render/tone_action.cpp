#include "tone_action.h"

#include <utility>

#include "halvo/io/bilevel_save.h"
#include "halvo/io/tone_vector_files.h"
#include "halvo/patterns/bilevel_conversion.h"

namespace halvo::render {

namespace {

bool isVectorKind(io::FileKind kind) {
    return kind == io::FileKind::Svg || kind == io::FileKind::Pdf;
}

}  // namespace

std::optional<QString> ToneSheet::draw(const ToneScreen& screen, std::int32_t width,
                                       std::int32_t height, SheetContent content) {
    bits_.reset();
    sheet_.reset();
    Outcome<ScreenedSheet> sheet = ScreenedSheet::make(screen, width, height, std::move(content));
    Outcome<BitPicture> drawn =
        sheet ? sheet.value().render() : Outcome<BitPicture>::failure(sheet.error());
    if (!drawn) {
        return QStringLiteral("tone: %1").arg(QString::fromStdString(drawn.error()));
    }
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
    if (log != nullptr) {
        log->setPicture(frame2.picture());
    }
}

std::optional<QString> fewLevelsWarning(const ToneScreen& screen) {
    if (!screen.hasFewLevels()) {
        return std::nullopt;
    }
    const ToneRequest& asked = screen.request();
    return QStringLiteral(
               "warning: tone: %1 lpi at %2 dpi gives cells %3 pixels wide, under %4, so each "
               "cell has few levels of grey")
        .arg(asked.lpi)
        .arg(asked.dpi)
        .arg(asked.dpi / asked.lpi, 0, 'f', 1)
        .arg(kFewLevelsCellPixels);
}

std::variant<QByteArray, QString> encodeSheetBits(const BitPicture& bits, io::FileKind kind,
                                                  const io::ExportOptions& how) {
    if (io::writesBilevel(kind, nullptr, how)) {
        return io::encodeBilevel(bits, kind, how);
    }
    return io::encodeFrame(pictureOf(bits), nullptr, kind, how);
}

std::variant<QByteArray, QString> encodeTone(const ToneScreen& screen, const BitPicture& bits,
                                             std::optional<TileSize> tile, bool asMarks,
                                             io::FileKind kind, const io::ExportOptions& how) {
    std::optional<BitPicture> drawnTile;
    if (tile) {
        Outcome<BitPicture> drawn = renderTone(screen, tile->width, tile->height);
        if (!drawn) {
            return QString::fromStdString(drawn.error());
        }
        drawnTile = std::move(drawn).value();
    }
    const BitPicture& written = drawnTile ? *drawnTile : bits;
    if (isVectorKind(kind)) {
        return io::encodeToneVector(screen, written, asMarks, kind, how);
    }
    return encodeSheetBits(written, kind, how);
}

bool toneAsMarks(const ToneScreen& screen, TileSize written, io::FileKind kind) {
    return isVectorKind(kind) && io::toneFitsVectors(screen, written.width, written.height);
}

std::optional<QString> toneEmbedNote(bool asMarks, io::FileKind kind) {
    if (!isVectorKind(kind) || asMarks) {
        return std::nullopt;
    }
    return QStringLiteral(
               "the tone has more than %1 dots, so it embeds the tone's picture in "
               "their place")
        .arg(io::kMaxToneMarks);
}

}  // namespace halvo::render
