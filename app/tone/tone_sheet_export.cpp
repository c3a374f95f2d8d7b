/*
 * Exports a tone sheet or a page of line art: it asks for the target file, wraps the picture in a
 * StripSource that fills strips from a given top row, and starts a ToneExportJob with its progress
 * shown. The source's draw function owns a share of the picture, so the picture stays alive even
 * if the studio moves on to another tone. A null job comes back when the user cancels, the file is
 * of no tone's kind or a tile is refused.
 */
#include "tone_export.h"

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "halvo/patterns/screen.h"
#include "halvo/patterns/screened_sheet.h"
#include "window/save_kinds.h"

namespace halvo::app {
namespace {

// What exportSheet draws: the sheet itself, or a flat sheet one tile of its screen in size; a
// sheet that changes across (a gradation or art) has no tile and is refused.
std::variant<StripSource, QString> sourceFor(std::shared_ptr<const ScreenedSheet> sheet,
                                             bool tile) {
    if (tile && !sheet->isFlat()) {
        return ToneExportJob::tr(
            "The tile cannot be made: a gradation or art changes across the sheet, so it has no "
            "repeat to tile (a flat tone on the same screen tiles).");
    }
    if (tile) {
        const Outcome<TileSize> size = flatTile(sheet->screen());
        if (!size) {
            return ToneExportJob::tr("The tile cannot be made: %1.")
                .arg(QString::fromStdString(size.error()));
        }
        // No content is passed here, only the screen and the tile's size, because the tile repeats
        // the flat tone alone.
        Outcome<ScreenedSheet> flat =
            ScreenedSheet::make(sheet->screen(), size.value().width, size.value().height);
        if (!flat) {
            return ToneExportJob::tr("The tile cannot be made: %1.")
                .arg(QString::fromStdString(flat.error()));
        }
        // The tile takes the sheet's place, so the code below serves both cases.
        sheet = std::make_shared<const ScreenedSheet>(std::move(flat).value());
    }
    StripSource source;
    source.width = sheet->width();
    source.height = sheet->height();
    source.draw = [sheet](BitPicture& strip, std::int64_t top) {
        sheet->drawRegion(strip, 0, top);
    };
    if (sheet->isFlat() && sheet->dotScreen() != nullptr) {
        // This pointer shares ownership of the whole sheet but points at the screen inside it, so
        // the screen cannot outlive its owner.
        source.flatTone = std::shared_ptr<const ToneScreen>(sheet, sheet->dotScreen());
    }
    return source;
}

// The file the user chooses for an export at dpi, or nullopt when the user cancelled or the
// file is of no tone's kind (told through dialogs).
std::optional<ExportTarget> chosenTarget(QWidget* parent, UserDialogs& dialogs, std::int32_t dpi) {
    const QList<FileFilter> filters = toneExportFilters();
    const std::optional<SaveChoice> chosen = dialogs.saveFile(parent, filters);
    if (!chosen) {
        return std::nullopt;
    }
    // A filter index out of range falls back to the nearest one: with four filters, -1 gives the
    // first and 9 the last. The list must not be empty.
    const FileFilter& filter =
        filters.at(std::clamp<qsizetype>(chosen->filter, 0, filters.size() - 1));
    ExportTarget target;
    target.path = withExtension(chosen->path, filter);
    // The kind is read from the finished path, not from the chosen filter.
    const std::optional<io::FileKind> kind = io::fileKindForPath(target.path);
    if (!kind || !isToneKind(*kind)) {
        dialogs.showMessage(
            parent, ToneExportJob::tr(
                        "Cannot write \"%1\": tones are written as PNG, TIFF, PDF or SVG files.")
                        .arg(target.path));
        return std::nullopt;
    }
    target.kind = *kind;
    target.dpi = dpi;
    return target;
}

}  // namespace

ToneExportJob* exportSheet(QWidget* parent, UserDialogs& dialogs,
                           std::shared_ptr<const ScreenedSheet> sheet, bool tile) {
    // The resolution is read here because the sheet is moved away below.
    const std::optional<ExportTarget> target = chosenTarget(
        parent, dialogs, static_cast<std::int32_t>(std::lround(sheet->dotScreen()->request().dpi)));
    if (!target) {
        return nullptr;
    }
    auto source = sourceFor(std::move(sheet), tile);
    if (const auto* refusal = std::get_if<QString>(&source)) {
        dialogs.showMessage(parent, *refusal);
        return nullptr;
    }
    auto* job = new ToneExportJob(std::get<StripSource>(std::move(source)), *target, parent);
    runWithProgress(parent, dialogs, job);
    return job;
}

ToneExportJob* exportPage(QWidget* parent, UserDialogs& dialogs,
                          std::shared_ptr<const BitPicture> page, std::int32_t dpi, bool tile) {
    // A page is refused before the user is asked for a file.
    if (tile) {
        dialogs.showMessage(parent, ToneExportJob::tr("The tile cannot be made: a page of line "
                                                      "art has no repeat to tile."));
        return nullptr;
    }
    const std::optional<ExportTarget> target = chosenTarget(parent, dialogs, dpi);
    if (!target) {
        return nullptr;
    }
    StripSource source;
    // The size must be read before the capture below moves the page away.
    source.width = page->width();
    source.height = page->height();
    source.draw = [page = std::move(page)](BitPicture& strip, std::int64_t top) {
        for (std::int32_t y = 0; y < strip.height(); ++y) {
            // Row y of the strip is row top + y of the page: with top 256, strip row 3 takes page
            // row 259. The strip's rows must hold at least the page's rowBytes.
            const auto from = page->row(static_cast<std::int32_t>(top) + y);
            std::copy(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(page->rowBytes()),
                      strip.row(y).begin());
        }
    };
    auto* job = new ToneExportJob(std::move(source), *target, parent);
    runWithProgress(parent, dialogs, job);
    return job;
}

}  // namespace halvo::app
