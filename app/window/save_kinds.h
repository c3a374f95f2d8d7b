#pragma once

#include <QList>
#include <QString>

#include "services.h"

namespace halvo::app {

// The save dialog's filters, one for each kind of file Halvo writes, in this order: PNG, BMP,
// TIFF (black and white, CCITT Group 4), SVG, PDF; then all files.
QList<FileFilter> saveFilters();

// The kinds Halvo writes, for messages: "PNG、BMP、TIFF、SVG、PDF".
QString writtenKinds();

// The extension a filter adds to a name that has none: that of its first pattern (".png" for
// "*.png"), or ".png" for the all-files filter.
QString extensionOf(const FileFilter& filter);

// path as chosen with `filter`: unchanged when its file name has an extension, else with the
// filter's extension added.
QString withExtension(const QString& path, const FileFilter& filter);

}  // namespace halvo::app
