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
        const Outcome<TileSize> size = toneTile(sheet->screen());
        if (!size) {
            return ToneExportJob::tr("The tile cannot be made: %1.")
                .arg(QString::fromStdString(size.error()));
        }
        Outcome<ScreenedSheet> flat =
            ScreenedSheet::make(sheet->screen(), size.value().width, size.value().height);
        if (!flat) {
            return ToneExportJob::tr("The tile cannot be made: %1.")
                .arg(QString::fromStdString(flat.error()));
        }
        sheet = std::make_shared<const ScreenedSheet>(std::move(flat).value());
    }
    StripSource source;
    source.width = sheet->width();
    source.height = sheet->height();
    source.draw = [sheet](BitPicture& strip, std::int64_t top) {
        sheet->drawRegion(strip, 0, top);
    };
    if (sheet->isFlat()) {
        source.flatTone = std::shared_ptr<const ToneScreen>(sheet, &sheet->screen());
    }
    return source;
}

}  // namespace

ToneExportJob* exportSheet(QWidget* parent, UserDialogs& dialogs,
                           std::shared_ptr<const ScreenedSheet> sheet, bool tile) {
    const QList<FileFilter> filters = toneExportFilters();
    const std::optional<SaveChoice> chosen = dialogs.saveFile(parent, filters);
    if (!chosen) {
        return nullptr;
    }
    const FileFilter& filter =
        filters.at(std::clamp<qsizetype>(chosen->filter, 0, filters.size() - 1));
    ExportTarget target;
    target.path = withExtension(chosen->path, filter);
    const std::optional<io::FileKind> kind = io::fileKindForPath(target.path);
    if (!kind || !isToneKind(*kind)) {
        dialogs.showMessage(
            parent, ToneExportJob::tr(
                        "Cannot write \"%1\": tones are written as PNG, TIFF, PDF or SVG files.")
                        .arg(target.path));
        return nullptr;
    }
    target.kind = *kind;
    target.dpi = static_cast<std::int32_t>(std::lround(sheet->screen().request().dpi));
    auto source = sourceFor(std::move(sheet), tile);
    if (const auto* refusal = std::get_if<QString>(&source)) {
        dialogs.showMessage(parent, *refusal);
        return nullptr;
    }
    auto* job = new ToneExportJob(std::get<StripSource>(std::move(source)), target, parent);
    runWithProgress(parent, dialogs, job);
    return job;
}

}  // namespace halvo::app
