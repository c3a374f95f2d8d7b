#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>

#include <optional>

// What the reading and writing sides share of the system's file calls.
namespace halvo::io::posix {

// The reason for a failed system call's errno, worded for a message: "no space left on the
// disk", "permission denied", "its symbolic links loop or nest too deeply", ...
QString reasonFor(int error);

// What a file of this mode is when it is not a regular file, the only kind Halvo reads and
// writes: "a directory", "a FIFO (a named pipe)", "a socket", "a device"; nullopt for a regular
// file.
std::optional<QString> notRegular(mode_t mode);

// An open file descriptor, closed when it goes (the error of that close is lost: call close()
// to see it).
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release();
    // Closes it; the errno of a failed close, or 0.
    int close();

  private:
    int fd_;
};

// Writes every byte to fd, going on after short writes and interruptions; the errno of the
// write that failed (ENOSPC for a write that took nothing), or 0.
int writeAll(int fd, const QByteArray& bytes);

}  // namespace halvo::io::posix
