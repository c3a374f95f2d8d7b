#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What the picture-loading fuzz targets share: the file each input is written to, and stopping
// the run with a line that says why.
namespace halvo::fuzz {

// Stops the run with "target: what" on stderr.
[[noreturn]] inline void fail(const char* target, const char* what) {
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
}

// The file the inputs are written to: the name (with %1 for the process id, so that parallel
// jobs do not meet) in the temporary folder.
inline QString inputPathFor(const QString& name) {
    return QDir::temp().filePath(name.arg(QCoreApplication::applicationPid()));
}

// Writes the input's bytes to path, or stops the run naming the target.
inline void writeInput(const QString& path, const std::uint8_t* data, std::size_t size,
                       const char* target) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size)) {
        fail(target, "cannot write the input file");
    }
}

}  // namespace halvo::fuzz
