#include "safe_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include "halvo/io/file_names.h"
#include "posix_files.h"

namespace halvo::io {
namespace {

// Where the bytes go: the file to replace (a link's target, resolved), and the mode and owner
// of the file it replaces, if any.
struct Target {
    QByteArray path;
    std::optional<struct stat> existing;
};

std::variant<Target, QString> linkTarget(const QByteArray& link) {
    struct stat pointed {};
    if (::stat(link.constData(), &pointed) != 0) {
        return errno == ENOENT ? QCoreApplication::translate("halvo::io::Files",
                                                             "it is a symbolic link to nothing")
                               : posix::reasonFor(errno);
    }
    if (auto kind = posix::notRegular(pointed.st_mode)) {
        return QCoreApplication::translate("halvo::io::Files",
                                           "it is a symbolic link to %1, not to a regular file")
            .arg(*kind);
    }
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(link.constData(), nullptr),
                                                           &std::free);
    if (!real) {
        return posix::reasonFor(errno);
    }
    return Target{QByteArray(real.get()), pointed};
}

std::variant<Target, QString> targetOf(const QString& path) {
    const QByteArray bytes = bytesOfName(path);
    if (bytes.isEmpty()) {
        return QCoreApplication::translate("halvo::io::Files", "the name is empty");
    }
    struct stat entry {};
    if (::lstat(bytes.constData(), &entry) != 0) {
        if (errno == ENOENT) {
            return Target{bytes, std::nullopt};  // a new file; its folder is checked on creation
        }
        return posix::reasonFor(errno);
    }
    if (S_ISLNK(entry.st_mode)) {
        return linkTarget(bytes);
    }
    if (auto kind = posix::notRegular(entry.st_mode)) {
        return QCoreApplication::translate("halvo::io::Files", "it is %1, not a regular file")
            .arg(*kind);
    }
    return Target{bytes, entry};
}

// A target's bytes written to a temporary file beside it, removed unless renamed over it.
class StagedFile {
  public:
    StagedFile(QString path, Target target) : path_(std::move(path)), target_(std::move(target)) {}
    StagedFile(StagedFile&& other) noexcept
        : path_(std::move(other.path_)),
          target_(std::move(other.target_)),
          temporary_(std::exchange(other.temporary_, QByteArray())) {}
    StagedFile& operator=(StagedFile&&) = delete;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile() {
        if (!temporary_.isEmpty()) {
            ::unlink(temporary_.constData());
        }
    }

    // Writes bytes to a fresh temporary file and syncs it; the reason on failure.
    std::optional<QString> write(const QByteArray& bytes) {
        posix::Descriptor fd = createTemporary();
        if (!fd.valid()) {
            return posix::reasonFor(errno);
        }
        keepOwnership(fd.get());
        if (const int error = posix::writeAll(fd.get(), bytes)) {
            return posix::reasonFor(error);
        }
        if (::fsync(fd.get()) != 0) {
            return posix::reasonFor(errno);
        }
        if (const int error = fd.close()) {
            return posix::reasonFor(error);
        }
        return std::nullopt;
    }

    // Renames the temporary file over the target and syncs the folder; the reason on failure.
    std::optional<QString> commit() {
        if (::rename(temporary_.constData(), target_.path.constData()) != 0) {
            return posix::reasonFor(errno);
        }
        temporary_.clear();
        syncFolder();
        return std::nullopt;
    }

    const QString& path() const { return path_; }

  private:
    QByteArray folder() const {
        const qsizetype slash = target_.path.lastIndexOf('/');
        return slash < 0    ? QByteArray(".")
               : slash == 0 ? QByteArray("/")
                            : target_.path.first(slash);
    }

    // ".name.XXXXXXXX" in the target's folder, created here and nowhere else.
    posix::Descriptor createTemporary() {
        const qsizetype slash = target_.path.lastIndexOf('/');
        const QByteArray name = target_.path.sliced(slash + 1);
        constexpr int kAttempts = 16;
        for (int i = 0; i < kAttempts; ++i) {
            const QByteArray candidate =
                target_.path.first(slash + 1) + '.' + name + '.' +
                QByteArray::number(QRandomGenerator::global()->generate(), 16);
            const int fd = ::open(candidate.constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
            if (fd >= 0) {
                temporary_ = candidate;
                return posix::Descriptor(fd);
            }
            if (errno != EEXIST) {
                return posix::Descriptor();
            }
        }
        return posix::Descriptor();
    }

    // A replaced file keeps its permissions and, where the process may, its owner.
    void keepOwnership(int fd) const {
        if (!target_.existing) {
            return;
        }
        if (::fchown(fd, target_.existing->st_uid, target_.existing->st_gid) != 0) {
            // Only root may give a file away; the file stays the writer's.
        }
        ::fchmod(fd, target_.existing->st_mode & 07777);
    }

    void syncFolder() const {
        const posix::Descriptor dir(
            ::open(folder().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.valid()) {
            ::fsync(dir.get());  // the rename is done; a folder that cannot sync changes nothing
        }
    }

    QString path_;
    Target target_;
    QByteArray temporary_;
};

// The staged file for path, or the reason it cannot be written.
std::variant<StagedFile, QString> stage(const QString& path, const QByteArray& bytes) {
    auto target = targetOf(path);
    if (const auto* problem = std::get_if<QString>(&target)) {
        return cannotWrite(path, *problem);
    }
    StagedFile staged(path, std::get<Target>(std::move(target)));
    if (auto problem = staged.write(bytes)) {
        return cannotWrite(path, *problem);
    }
    return staged;
}

}  // namespace

QString cannotWrite(const QString& path, const QString& reason) {
    return QCoreApplication::translate("halvo::io::Files", "Cannot write \"%1\": %2.")
        .arg(shownName(path), reason);
}

std::optional<QString> writeFiles(std::span<const FileBytes> files) {
    std::vector<StagedFile> staged;
    staged.reserve(files.size());
    for (const FileBytes& file : files) {
        auto one = stage(file.path, file.bytes);
        if (auto* problem = std::get_if<QString>(&one)) {
            return *problem;
        }
        staged.push_back(std::get<StagedFile>(std::move(one)));
    }
    for (StagedFile& file : staged) {
        if (auto problem = file.commit()) {
            return cannotWrite(file.path(), *problem);
        }
    }
    return std::nullopt;
}

std::optional<QString> writeFile(const QString& path, const QByteArray& bytes) {
    const FileBytes file{path, bytes};
    return writeFiles(std::span(&file, 1));
}

std::optional<QString> probeTarget(const QString& path) {
    auto staged = stage(path, QByteArray());
    if (auto* problem = std::get_if<QString>(&staged)) {
        return *problem;
    }
    return std::nullopt;
}

}  // namespace halvo::io
