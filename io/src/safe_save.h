#pragma once

#include <QIODevice>
#include <QString>

#include <functional>
#include <optional>

namespace halvo::io {

// The one-line reason a file cannot be written: Cannot write "path": reason.
QString cannotWrite(const QString& path, const QString& reason);

// Writes the file at path through `write`, which puts the file's bytes on the device it is
// given and returns the reason when it cannot. The file replaces any existing one only once
// whole (QSaveFile). Returns the reason on failure, leaving any existing file intact.
std::optional<QString> saveThrough(const QString& path,
                                   const std::function<std::optional<QString>(QIODevice&)>& write);

}  // namespace halvo::io
