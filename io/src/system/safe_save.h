#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "halvo/io/file_save.h"

// The one way Halvo writes a file: its complete bytes, encoded in memory beforehand, go to a
// temporary file beside the target with checked byte counts and fsync, and replace the target
// by a rename only once whole. The temporary file has no name while it is written (O_TMPFILE)
// where the file system allows, so that a process killed meanwhile leaves nothing; elsewhere
// it is a hidden ".halvo-" file of a fixed short length. Every encoder (PNG, BMP, SVG, PDF and
// any later one) hands its bytes to saveFiles (file_save.h), which writes them all or none:
// each to a temporary file in its target's folder, checked and synced, and only once all are
// complete each put in place: linked as a new target, or named and renamed over an existing
// one. A kill leaves nothing beside the targets, except in the moment between naming a file
// and renaming it (or, where there are no unnamed files, while a temporary file exists). A
// target may be a new name in an existing folder, a regular file (its permissions kept) or a
// symbolic link to a regular file (that file is replaced, the link stays); a directory, FIFO,
// socket, device, or a link to one or to nothing is refused. On failure no target has changed
// (short of a rename failing after an earlier one succeeded) and no temporary file is left.
namespace halvo::io {

// The one-line reason a file cannot be written: Cannot write "path": reason.
QString cannotWrite(const QString& path, const QString& reason);

// saveFiles for one file.
std::optional<QString> writeFile(const QString& path, const QByteArray& bytes);

// Whether saveFiles could write path now, without touching it: checks the target and creates
// and removes a temporary file beside it. The reason when it cannot.
std::optional<QString> probeTarget(const QString& path);

}  // namespace halvo::io
