/*
 * Lists the file kinds offered for saving as label and pattern pairs, and completes a path without
 * a suffix from the chosen filter's first pattern.
 */
#include "save_kinds.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace halvo::app {

QList<FileFilter> saveFilters() {
    QList<FileFilter> filters{
        {QCoreApplication::translate("halvo::app::SaveKinds", "PNG 画像"), QStringLiteral("*.png")},
        {QCoreApplication::translate("halvo::app::SaveKinds", "BMP 画像"), QStringLiteral("*.bmp")},
        {QCoreApplication::translate("halvo::app::SaveKinds", "TIFF 画像"),
         QStringLiteral("*.tif *.tiff")}};
    filters.append({QCoreApplication::translate("halvo::app::SaveKinds", "SVG 図形"),
                    QStringLiteral("*.svg")});
    filters.append({QCoreApplication::translate("halvo::app::SaveKinds", "PDF 文書"),
                    QStringLiteral("*.pdf")});
    filters.append({QStringLiteral("すべてのファイル(*.*)"), QStringLiteral("*.*")});
    return filters;
}

QString writtenKinds() {
    return QStringLiteral("PNG、BMP、TIFF、SVG、PDF");
}

QString extensionOf(const FileFilter& filter) {
    // For "*.tif *.tiff" this takes "*.tif", and mid(1) below drops the star to leave ".tif".
    const QString first = filter.pattern.section(QLatin1Char(' '), 0, 0);
    // The all-files pattern names no kind, so it falls back to PNG.
    if (!first.startsWith(QStringLiteral("*.")) || first == QStringLiteral("*.*")) {
        return QStringLiteral(".png");
    }
    return first.mid(1);
}

QString withExtension(const QString& path, const FileFilter& filter) {
    // Even a suffix no filter lists is kept: "plot.v2" stays, while "plot" under the TIFF filter
    // becomes "plot.tif".
    if (!QFileInfo(path).suffix().isEmpty()) {
        return path;
    }
    return path + extensionOf(filter);
}

}  // namespace halvo::app
