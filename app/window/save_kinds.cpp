/*
 * Lists the file kinds offered for saving and completes a chosen path with an extension.
 * withExtension takes the extension from extensionOf, which reads it out of the filter's pattern,
 * so the patterns listed here also decide how files are named.
 */
#include "save_kinds.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace halvo::app {

QList<FileFilter> saveFilters() {
    QList<FileFilter> filters{{QCoreApplication::translate("halvo::app::SaveKinds", "PNG image"),
                               QStringLiteral("*.png")},
                              {QCoreApplication::translate("halvo::app::SaveKinds", "BMP image"),
                               QStringLiteral("*.bmp")},
                              {QCoreApplication::translate("halvo::app::SaveKinds", "TIFF image"),
                               QStringLiteral("*.tif *.tiff")}};
    filters.append({QCoreApplication::translate("halvo::app::SaveKinds", "SVG drawing"),
                    QStringLiteral("*.svg")});
    filters.append({QCoreApplication::translate("halvo::app::SaveKinds", "PDF document"),
                    QStringLiteral("*.pdf")});
    filters.append({QStringLiteral("すべてのファイル(*.*)"), QStringLiteral("*.*")});
    return filters;
}

QString writtenKinds() {
    return QCoreApplication::translate("halvo::app::SaveKinds", "PNG, BMP, TIFF, SVG, PDF");
}

QString extensionOf(const FileFilter& filter) {
    // For "*.tif *.tiff" the first pattern is "*.tif", and dropping the star leaves ".tif".
    const QString first = filter.pattern.section(QLatin1Char(' '), 0, 0);
    if (!first.startsWith(QStringLiteral("*.")) || first == QStringLiteral("*.*")) {
        return QStringLiteral(".png");
    }
    return first.mid(1);
}

QString withExtension(const QString& path, const FileFilter& filter) {
    // The suffix is whatever follows the last dot, so "plate.v2" stays as it is, while "plate"
    // with the PNG filter becomes "plate.png".
    if (!QFileInfo(path).suffix().isEmpty()) {
        return path;
    }
    return path + extensionOf(filter);
}

}  // namespace halvo::app
