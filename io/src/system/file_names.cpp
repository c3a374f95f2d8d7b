/*
 * Converts file names between the system's raw bytes and QString, prints them for messages and
 * tells whether two paths lead to one file. nameFromBytes decodes the valid UTF-8 stretches and
 * turns each remaining byte into a code unit offset from kEscapedByte, which bytesOfName subtracts
 * again. The path comparison passes its names through bytesOfName before any system call and, when
 * a file is missing, falls back on resolved paths.
 */
#include "halvo/io/file_names.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace halvo::io {
namespace {

constexpr char16_t kEscapedByte = 0xDC00;

// The length of the valid UTF-8 sequence starting at `at`, or 0 when the bytes there are not
// one (a stray continuation byte, a sequence cut short, an overlong form, a surrogate or a
// value past U+10FFFF).
qsizetype utf8SequenceAt(QByteArrayView bytes, qsizetype at) {
    // The caller must keep `at` below bytes.size(): the lead byte is read before any length check.
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    qsizetype length = 0;
    std::uint32_t value = 0;
    // Leads 0xC0 and 0xC1 could only spell values below 0x80, so starting at 0xC2 already rules
    // out overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1FU;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0FU;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07U;
    } else {
        return 0;
    }
    if (at + length > bytes.size()) {
        return 0;
    }
    for (qsizetype i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0U) != 0x80U) {
            return 0;
        }
        value = (value << 6U) | (byte(i) & 0x3FU);
    }
    // For example, E0 80 80 decodes to 0 and is overlong, ED A0 80 gives the surrogate 0xD800, and
    // F4 90 80 80 gives 0x110000, past the limit.
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    return overlong || surrogate || value > 0x10FFFF ? 0 : length;
}

// The range starts at 0x80 because utf8SequenceAt accepts every lower byte as a sequence of its
// own, so none is ever escaped.
bool isEscapedByte(QChar c) {
    return c.unicode() >= kEscapedByte + 0x80 && c.unicode() <= kEscapedByte + 0xFF;
}

// The canonical absolute form of a path whose last parts may not exist yet.
QString resolvedPath(const QString& path) {
    QString missing;
    QString existing = QFileInfo(path).absoluteFilePath();
    while (!existing.isEmpty() && existing != QLatin1String("/")) {
        const std::unique_ptr<char, decltype(&std::free)> real(
            ::realpath(bytesOfName(existing).constData(), nullptr), &std::free);
        if (real) {
            return QDir::cleanPath(nameFromBytes(real.get()) + missing);
        }
        const QFileInfo info(existing);
        missing.prepend(QLatin1Char('/') + info.fileName());
        existing = info.path();
    }
    return QDir::cleanPath(missing);
}

}  // namespace

QString nameFromBytes(QByteArrayView bytes) {
    QString name;
    qsizetype at = 0;
    while (at < bytes.size()) {
        qsizetype run = 0;
        while (at + run < bytes.size()) {
            const qsizetype length = utf8SequenceAt(bytes, at + run);
            if (length == 0) {
                break;
            }
            run += length;
        }
        name += QString::fromUtf8(bytes.sliced(at, run));
        at += run;
        // The run stopped at a byte that starts no valid sequence. Only that byte is escaped, so
        // decoding resumes at the next one: 61 FF 62 becomes "a", U+DCFF, "b".
        if (at < bytes.size()) {
            name +=
                QChar(static_cast<char16_t>(kEscapedByte + static_cast<unsigned char>(bytes[at])));
            ++at;
        }
    }
    return name;
}

QByteArray bytesOfName(const QString& name) {
    QByteArray bytes;
    qsizetype start = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (isEscapedByte(name[i])) {
            bytes += QStringView(name).sliced(start, i - start).toUtf8();
            bytes += static_cast<char>(name[i].unicode() - kEscapedByte);
            start = i + 1;
        }
    }
    // Text after the last escaped byte, or the whole name when there was none.
    bytes += QStringView(name).sliced(start).toUtf8();
    return bytes;
}

QString shownName(const QString& name) {
    QString shown;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u == '\n') {
            shown += QLatin1String("\\n");
        } else if (u == '\t') {
            shown += QLatin1String("\\t");
        } else if (u == '\\') {
            // Doubled, so that a backslash followed by "n" in a name is not mistaken for a line
            // break.
            shown += QLatin1String("\\\\");
        } else if (u < 0x20 || u == 0x7F || isEscapedByte(c)) {
            const unsigned value = isEscapedByte(c) ? u - kEscapedByte : u;
            shown += QStringLiteral("\\x%1").arg(value, 2, 16, QLatin1Char('0'));
        } else {
            shown += c;
        }
    }
    return shown;
}

bool sameFile(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    if (::stat(bytesOfName(a).constData(), &first) == 0 &&
        ::stat(bytesOfName(b).constData(), &second) == 0) {
        // stat follows links, so a symbolic link matches its target, and two hard links match each
        // other.
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    }
    return resolvedPath(a) == resolvedPath(b);
}

}  // namespace halvo::io
