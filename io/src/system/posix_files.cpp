/*
 * Wraps the system calls that the file code shares: errno values become message text, file modes
 * become refusals, and descriptors get a single owner. Failures travel as plain errno numbers,
 * with 0 for success, from writeAll and Descriptor::close, and reasonFor turns them into words at
 * the end. A Descriptor holds -1 when it owns nothing, which makes closing it again harmless.
 */
#include "posix_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>

#include <cerrno>
#include <cstring>

namespace halvo::io::posix {

QString reasonFor(int error) {
    switch (error) {
        case ENOENT:
            return QCoreApplication::translate("halvo::io::Files", "no such file or folder");
        case ENOSPC:
            return QCoreApplication::translate("halvo::io::Files", "no space left on the disk");
        case EDQUOT:
            return QCoreApplication::translate("halvo::io::Files", "the disk quota is used up");
        case EACCES:
        case EPERM:
            return QCoreApplication::translate("halvo::io::Files", "permission denied");
        case EROFS:
            return QCoreApplication::translate("halvo::io::Files", "the file system is read-only");
        case ELOOP:
            return QCoreApplication::translate("halvo::io::Files",
                                               "its symbolic links loop or nest too deeply");
        case ENOTDIR:
            return QCoreApplication::translate("halvo::io::Files",
                                               "a part of its path is not a folder");
        case EISDIR:
            return QCoreApplication::translate("halvo::io::Files", "it is a directory");
        case ENAMETOOLONG:
            return QCoreApplication::translate("halvo::io::Files", "the name is too long");
        case EIO:
            return QCoreApplication::translate("halvo::io::Files",
                                               "the disk reported an input/output error");
        default:
            break;
    }
    // Other errors take the system's own text, its first letter lowered because the reason follows
    // a colon in the message.
    QString text = QString::fromLocal8Bit(std::strerror(error));
    if (!text.isEmpty()) {
        text[0] = text[0].toLower();
    }
    return text;
}

std::optional<QString> notRegular(mode_t mode) {
    if (S_ISREG(mode)) {
        return std::nullopt;
    }
    if (S_ISDIR(mode)) {
        return QCoreApplication::translate("halvo::io::Files", "a directory");
    }
    if (S_ISFIFO(mode)) {
        return QCoreApplication::translate("halvo::io::Files", "a FIFO (a named pipe)");
    }
    if (S_ISSOCK(mode)) {
        return QCoreApplication::translate("halvo::io::Files", "a socket");
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return QCoreApplication::translate("halvo::io::Files", "a device");
    }
    return QCoreApplication::translate("halvo::io::Files", "not a regular file");
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    // Without this test, assigning a descriptor to itself would close the file it holds. Otherwise
    // the old file is closed first, and an error from that close is dropped.
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

Descriptor::~Descriptor() {
    close();
}

int Descriptor::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

int Descriptor::close() {
    if (fd_ < 0) {
        return 0;
    }
    // release() empties fd_ before the system call, so even a failed close is not tried again by
    // the destructor, when the number might already belong to another file.
    const int result = ::close(release());
    // An interrupted close counts as done: Linux has freed the descriptor by then.
    return result == 0 || errno == EINTR ? 0 : errno;
}

int writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A short write only advances `done`: if 4 of 10 bytes are taken, the next call offers the
        // remaining 6. Empty input makes no call and returns 0.
        const ssize_t written =
            ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        // Retrying a write that takes nothing could loop forever, so it ends as an error.
        if (written == 0) {
            return ENOSPC;
        }
        done += written;
    }
    return 0;
}

}  // namespace halvo::io::posix
