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

// The last part of a path, and the folder before it ("." for a bare name).
QByteArray nameOf(const QByteArray& path) {
    return path.sliced(path.lastIndexOf('/') + 1);
}

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.first(slash);
}

// A fresh name for a temporary file: of one short length whatever its target is called, so
// that the temporary never limits the target's name.
QByteArray temporaryName() {
    return ".halvo-" +
           QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, '0');
}

// Whether a file opened with O_TMPFILE could not be, because the kernel or the file system has
// no unnamed files; any other failure is the folder's own.
bool lacksUnnamedFiles(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Gives the unnamed file fd the name `name` in folder; the errno of the failure, or 0. Without
// the privilege to link a descriptor directly, links it through /proc.
int linkUnnamed(int fd, int folder, const char* name) {
    if (::linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0) {
        return 0;
    }
    if (errno != ENOENT && errno != EPERM) {
        return errno;
    }
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, self.constData(), folder, name, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// A target's bytes staged beside it: in an unnamed file (O_TMPFILE) where the file system has
// them, which vanishes with the process however it ends, else in a hidden named file. An
// unnamed file for a new target gets the target's name at commit, in one step; one that
// replaces a file is named only once every file of the write is staged, and renamed over its
// target at once after. A named temporary file is removed unless renamed.
class StagedFile {
  public:
    StagedFile(QString path, Target target) : path_(std::move(path)), target_(std::move(target)) {}
    StagedFile(StagedFile&& other) noexcept
        : path_(std::move(other.path_)),
          target_(std::move(other.target_)),
          folder_(std::move(other.folder_)),
          unnamed_(std::move(other.unnamed_)),
          temporary_(std::exchange(other.temporary_, QByteArray())) {}
    StagedFile& operator=(StagedFile&&) = delete;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile() {
        if (!temporary_.isEmpty()) {
            ::unlinkat(folder_.get(), temporary_.constData(), 0);
        }
    }

    // Writes bytes to a fresh temporary file and syncs it; the reason on failure.
    std::optional<QString> write(const QByteArray& bytes) {
        folder_ = posix::Descriptor(
            ::open(folderOf(target_.path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!folder_.valid()) {
            return posix::reasonFor(errno);
        }
        posix::Descriptor fd = openUnnamed();
        if (!fd.valid() && lacksUnnamedFiles(errno)) {
            fd = createNamed();
        }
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
        if (temporary_.isEmpty()) {
            unnamed_ = std::move(fd);
            return std::nullopt;
        }
        if (const int error = fd.close()) {
            return posix::reasonFor(error);
        }
        return std::nullopt;
    }

    // Gives an unnamed temporary file that is to replace a file its hidden name beside it (a new
    // target takes its own name at commit); the reason on failure. From here until commit a
    // kill leaves that file behind: two system calls apart.
    std::optional<QString> name() {
        if (!unnamed_.valid() || !target_.existing) {
            return std::nullopt;
        }
        return nameUnnamed();
    }

    // Puts the file in place and syncs the folder: the unnamed file of a new target linked as
    // that target, else the named temporary file renamed over it. The reason on failure.
    std::optional<QString> commit() {
        if (unnamed_.valid()) {
            const int error =
                linkUnnamed(unnamed_.get(), folder_.get(), nameOf(target_.path).constData());
            if (error == 0) {
                unnamed_.close();  // written and synced already: its close changes nothing
                syncFolder();
                return std::nullopt;
            }
            if (error != EEXIST) {
                return posix::reasonFor(error);
            }
            if (auto problem = nameUnnamed()) {  // the target appeared meanwhile: replace it
                return problem;
            }
        }
        if (::renameat(folder_.get(), temporary_.constData(), folder_.get(),
                       nameOf(target_.path).constData()) != 0) {
            return posix::reasonFor(errno);
        }
        temporary_.clear();
        syncFolder();
        return std::nullopt;
    }

    const QString& path() const { return path_; }

  private:
    // Links the unnamed file to a fresh hidden name and closes it; the reason on failure.
    std::optional<QString> nameUnnamed() {
        if (const int error = withFreshName([this](const QByteArray& candidate) {
                return linkUnnamed(unnamed_.get(), folder_.get(), candidate.constData());
            })) {
            return posix::reasonFor(error);
        }
        if (const int error = unnamed_.close()) {
            return posix::reasonFor(error);
        }
        return std::nullopt;
    }

    // An unnamed file in the target's folder, or none (errno says why). It can be named later
    // only through /proc when the process may not link a descriptor itself: without /proc, none.
    posix::Descriptor openUnnamed() const {
        if (::access("/proc/self/fd", X_OK) != 0) {
            errno = EOPNOTSUPP;
            return posix::Descriptor();
        }
        return posix::Descriptor(
            ::openat(folder_.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    }

    // A hidden file of a fresh name in the target's folder, created here and nowhere else.
    posix::Descriptor createNamed() {
        int fd = -1;
        const int error = withFreshName([&](const QByteArray& candidate) {
            fd = ::openat(folder_.get(), candidate.constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
            return fd >= 0 ? 0 : errno;
        });
        errno = error;
        return posix::Descriptor(fd);
    }

    // Calls attempt with fresh names until one is not taken (EEXIST), and keeps the name it
    // took as the temporary's; the errno of the last attempt, or 0.
    template <class Attempt>
    int withFreshName(const Attempt& attempt) {
        constexpr int kAttempts = 16;
        int error = EEXIST;
        for (int i = 0; i < kAttempts && error == EEXIST; ++i) {
            const QByteArray candidate = temporaryName();
            error = attempt(candidate);
            if (error == 0) {
                temporary_ = candidate;
            }
        }
        return error;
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
            ::openat(folder_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.valid()) {
            ::fsync(dir.get());  // the rename is done; a folder that cannot sync changes nothing
        }
    }

    QString path_;
    Target target_;
    posix::Descriptor folder_;   // the target's folder, which every call names files in
    posix::Descriptor unnamed_;  // the unnamed temporary file until it is named
    QByteArray temporary_;       // the temporary file's name in folder_, while it has one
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

std::optional<QString> saveFiles(std::span<const EncodedFile> files) {
    for (const EncodedFile& file : files) {
        if (const auto* problem = std::get_if<QString>(&file.bytes)) {
            return cannotWrite(file.path, *problem);
        }
    }
    std::vector<StagedFile> staged;
    staged.reserve(files.size());
    for (const EncodedFile& file : files) {
        auto one = stage(file.path, std::get<QByteArray>(file.bytes));
        if (auto* problem = std::get_if<QString>(&one)) {
            return *problem;
        }
        staged.push_back(std::get<StagedFile>(std::move(one)));
    }
    for (StagedFile& file : staged) {
        if (auto problem = file.name()) {
            return cannotWrite(file.path(), *problem);
        }
    }
    for (StagedFile& file : staged) {
        if (auto problem = file.commit()) {
            return cannotWrite(file.path(), *problem);
        }
    }
    return std::nullopt;
}

std::optional<QString> writeFile(const QString& path, const QByteArray& bytes) {
    const EncodedFile file{path, bytes};
    return saveFiles(std::span(&file, 1));
}

std::optional<QString> probeTarget(const QString& path) {
    auto staged = stage(path, QByteArray());
    if (auto* problem = std::get_if<QString>(&staged)) {
        return *problem;
    }
    return std::nullopt;
}

}  // namespace halvo::io
