#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// File names as the system knows them: bytes, which need not be valid UTF-8.
namespace halvo::io {

// The name in bytes as text that gives back exactly those bytes: valid UTF-8 decoded as such,
// every other byte kept as the lone surrogate U+DC80 + byte. Never fails.
QString nameFromBytes(QByteArrayView bytes);

// The bytes a name stands for: the inverse of nameFromBytes; other text as UTF-8.
QByteArray bytesOfName(const QString& name);

// The name as a message shows it on one line: newline, tab and other control characters as
// \n, \t, \xNN, backslash as \\, and bytes that are not UTF-8 as \xNN.
QString shownName(const QString& name);

// Whether two paths name one file: device and inode where both exist, otherwise their absolute
// paths with every symbolic link resolved as far as the path exists.
bool sameFile(const QString& a, const QString& b);

}  // namespace halvo::io
