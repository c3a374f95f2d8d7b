#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <span>
#include <variant>

namespace halvo::io {

// A file to write: its path, and its complete bytes or the reason they could not be made.
struct EncodedFile {
    QString path;
    std::variant<QByteArray, QString> bytes;
};

// Writes every file or none: a file without bytes refuses the whole save with its reason
// ("Cannot write ...") before anything is written; the others go to temporary files (checked
// and synced) before any replaces its target. A path may name a new file in an existing
// folder, a regular file or a symbolic link to one (the file it names is replaced, the link
// stays); anything else is refused. Returns the one-line reason on failure, leaving every
// existing file as it was and no temporary file behind.
std::optional<QString> saveFiles(std::span<const EncodedFile> files);

}  // namespace halvo::io
