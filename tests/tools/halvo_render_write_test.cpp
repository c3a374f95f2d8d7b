// What halvo-render leaves when a write cannot be done or is killed: the old files as they
// were, no temporary file, exit status 2 and one line saying why. Full disks are real ones: a small
// tmpfs mounted for the test, which needs root (the suite runs as root in CI).

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "halvo/io/file_names.h"
#include "halvo/io/image_io.h"
#include "render_process.h"
#include "temp_folder.h"

namespace halvo {
namespace {

using halvo::testing::Finished;
using halvo::testing::readFile;
using halvo::testing::runRender;
using halvo::testing::writeFile;

// Old contents that are no picture, so that no writer could produce them by chance.
const QByteArray kOld = "the old file, which must survive\n";

// A tmpfs of 256 KiB mounted on a fresh folder for each test, unmounted afterwards.
class FullDiskTest : public halvo::testing::TempFolderTest {
  protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "mounting a small tmpfs needs root";
        }
        disk_ = path(QStringLiteral("disk"));
        ASSERT_TRUE(QDir().mkdir(disk_));
        if (::mount("tmpfs", disk_.toLocal8Bit().constData(), "tmpfs", 0, "size=256k") != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        }
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) {
            ::umount2(disk_.toLocal8Bit().constData(), MNT_DETACH);
        }
    }

    QString onDisk(const QString& name) const { return disk_ + QLatin1Char('/') + name; }
    QStringList diskEntries() const {
        return QDir(disk_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // Fills the disk to the last byte, then frees `spare` bytes of it again.
    void fill(qint64 spare = 0) {
        QFile filler(onDisk(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        ASSERT_TRUE(filler.resize(std::max<qint64>(filler.size() - spare, 0)));
    }

  private:
    QString disk_;
    bool mounted_ = false;
};

// Every kind, small enough (Frame1, a few hundred bytes) to sit in a writer's buffer and large
// (Frame2): the old file keeps its bytes and the folder holds nothing new.
TEST_F(FullDiskTest, EveryOutputKindOnAFullDiskExits2AndKeepsTheOldFile) {
    const QStringList kinds{"png", "bmp", "svg", "pdf"};
    for (const QString& kind : kinds) {
        writeFile(onDisk(QStringLiteral("f1.") + kind), kOld);
        writeFile(onDisk(QStringLiteral("f2.") + kind), kOld);
    }
    fill();
    const QStringList before = diskEntries();
    for (const QString& kind : kinds) {
        for (const QString& option : {QStringLiteral("--frame1"), QStringLiteral("--frame2")}) {
            const QString target =
                onDisk(QLatin1Char('f') + option.right(1) + QLatin1Char('.') + kind);
            SCOPED_TRACE(target.toStdString());
            const Finished run = runRender({QStringLiteral("hex"), option, target});
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_EQ(run.out, QString());
            EXPECT_TRUE(run.err.contains(QLatin1String("no space left on the disk")))
                << run.err.toStdString();
            EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1);
            EXPECT_EQ(readFile(target), kOld);
            EXPECT_EQ(diskEntries(), before);
        }
    }
}

// Frame1's PNG fits in the room left, Frame2's 10 MB BMP does not: Frame1 must not be replaced
// either, since the run as a whole failed.
TEST_F(FullDiskTest, WhenTheSecondOutputDoesNotFitTheFirstIsNotReplaced) {
    writeFile(onDisk(QStringLiteral("f1.png")), kOld);
    writeFile(onDisk(QStringLiteral("f2.bmp")), kOld);
    fill(64 * 1024);
    const QStringList before = diskEntries();
    const Finished alone = runRender(
        {QStringLiteral("hex"), QStringLiteral("--frame1"), path(QStringLiteral("probe.png"))});
    ASSERT_EQ(alone.exitCode, 0);
    ASSERT_LT(QFileInfo(path(QStringLiteral("probe.png"))).size(), 32 * 1024);
    const Finished run = runRender({QStringLiteral("hex"), QStringLiteral("--frame1"),
                                    onDisk(QStringLiteral("f1.png")), QStringLiteral("--frame2"),
                                    onDisk(QStringLiteral("f2.bmp"))});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QLatin1String("f2.bmp"))) << run.err.toStdString();
    EXPECT_EQ(readFile(onDisk(QStringLiteral("f1.png"))), kOld);
    EXPECT_EQ(readFile(onDisk(QStringLiteral("f2.bmp"))), kOld);
    EXPECT_EQ(diskEntries(), before);
}

using HalvoRenderWriteTest = halvo::testing::TempFolderTest;

// The results line on a full or closed standard output is lost: that is a failure, not a run.
TEST_F(HalvoRenderWriteTest, ResultsThatStandardOutputCannotTakeExit2) {
    QProcess full;
    full.setStandardOutputFile(QStringLiteral("/dev/full"));
    full.start(QStringLiteral(HALVO_RENDER_PATH),
               {QStringLiteral("simple"), QStringLiteral("--report")});
    ASSERT_TRUE(full.waitForFinished(60'000));
    EXPECT_EQ(full.exitCode(), 2);
    EXPECT_TRUE(full.readAllStandardError().contains("standard output: No space left on device"));

    QProcess closed;
    closed.start(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("exec >&-; exec \"$0\" simple --frame2 \"$1\""),
         QStringLiteral(HALVO_RENDER_PATH), path(QStringLiteral("f2.png"))});
    ASSERT_TRUE(closed.waitForFinished(60'000));
    EXPECT_EQ(closed.exitCode(), 2);
    EXPECT_TRUE(closed.readAllStandardError().contains("standard output"));
    // The written picture is a picture, not a file that took the results line in its place.
    EXPECT_TRUE(readFile(path(QStringLiteral("f2.png"))).startsWith("\x89PNG"));
}

struct SpecialTarget {
    const char* name;
    const char* reason;
};

// A FIFO or a device, or a link to one or to nothing, is never replaced by a regular file.
TEST_F(HalvoRenderWriteTest, TargetsThatAreNotRegularFilesAreRefusedAndLeftAsTheyAre) {
    ASSERT_EQ(::mkfifo(path(QStringLiteral("pipe.png")).toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), path(QStringLiteral("null.png"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("pipe.png")), path(QStringLiteral("to-pipe.svg"))));
    ASSERT_TRUE(
        QFile::link(path(QStringLiteral("nothing.png")), path(QStringLiteral("dangling.pdf"))));
    ASSERT_TRUE(
        QFile::link(path(QStringLiteral("loop-b.png")), path(QStringLiteral("loop-a.png"))));
    ASSERT_TRUE(
        QFile::link(path(QStringLiteral("loop-a.png")), path(QStringLiteral("loop-b.png"))));
    const std::vector<SpecialTarget> cases = {
        {"pipe.png", "it is a FIFO (a named pipe), not a regular file"},
        {"null.png", "it is a symbolic link to a device, not to a regular file"},
        {"to-pipe.svg", "it is a symbolic link to a FIFO (a named pipe)"},
        {"dangling.pdf", "it is a symbolic link to nothing"},
        {"loop-a.png", "its symbolic links loop"},
    };
    const QStringList before = entries();
    for (const SpecialTarget& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& option : {QStringLiteral("--frame1"), QStringLiteral("--frame2")}) {
            const Finished run =
                runRender({QStringLiteral("hex"), option, path(QString::fromLatin1(c.name))});
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_TRUE(run.err.contains(QLatin1String(c.reason))) << run.err.toStdString();
            EXPECT_EQ(entries(), before);
        }
    }
    struct stat pipe {};
    ASSERT_EQ(::lstat(path(QStringLiteral("pipe.png")).toLocal8Bit().constData(), &pipe), 0);
    EXPECT_TRUE(S_ISFIFO(pipe.st_mode));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("null.png"))).isSymLink());
}

// A link to a regular file writes that file; the link stays a link and its target keeps its
// permissions.
TEST_F(HalvoRenderWriteTest, ALinkToARegularFileWritesTheFileItNames) {
    ASSERT_TRUE(QDir().mkdir(path(QStringLiteral("real"))));
    const QString file = path(QStringLiteral("real/frame.png"));
    writeFile(file, kOld);
    ASSERT_EQ(::chmod(file.toLocal8Bit().constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("real/frame.png"), path(QStringLiteral("link.png"))));
    const Finished run = runRender(
        {QStringLiteral("hex"), QStringLiteral("--frame2"), path(QStringLiteral("link.png"))});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("link.png"))).isSymLink());
    EXPECT_TRUE(readFile(file).startsWith("\x89PNG"));
    struct stat written {};
    ASSERT_EQ(::stat(file.toLocal8Bit().constData(), &written), 0);
    EXPECT_EQ(written.st_mode & 07777, 0640U);
    EXPECT_EQ(QDir(path(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("frame.png")});
}

// Two names for one file, however they are spelt, would have the second output overwrite the
// first.
TEST_F(HalvoRenderWriteTest, BothOutputsNamingOneFileAreRefused) {
    writeFile(path(QStringLiteral("a.png")), kOld);
    ASSERT_TRUE(QFile::link(path(QStringLiteral("a.png")), path(QStringLiteral("soft.png"))));
    ASSERT_EQ(::link(path(QStringLiteral("a.png")).toLocal8Bit().constData(),
                     path(QStringLiteral("hard.png")).toLocal8Bit().constData()),
              0);
    ASSERT_TRUE(QDir().mkdir(path(QStringLiteral("sub"))));
    ASSERT_TRUE(QFile::link(folder(), path(QStringLiteral("sub/up"))));
    const std::vector<std::pair<QString, QString>> pairs = {
        {path(QStringLiteral("a.png")), path(QStringLiteral("soft.png"))},
        {path(QStringLiteral("hard.png")), path(QStringLiteral("a.png"))},
        {path(QStringLiteral("new.png")), path(QStringLiteral("sub/up/new.png"))},
        {path(QStringLiteral("new.png")), path(QStringLiteral("sub/../new.png"))},
    };
    for (const auto& [first, second] : pairs) {
        SCOPED_TRACE(first.toStdString() + " " + second.toStdString());
        const Finished run = runRender({QStringLiteral("hex"), QStringLiteral("--frame1"), first,
                                        QStringLiteral("--frame2"), second});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QLatin1String("name one file"))) << run.err.toStdString();
    }
    EXPECT_EQ(readFile(path(QStringLiteral("a.png"))), kOld);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("new.png"))));
}

// The temporary file's name does not limit the target's: a name of the file system's full 255
// bytes is written, one byte more is refused as too long, and nothing else is left either way.
TEST_F(HalvoRenderWriteTest, ANameOfTheFullLengthIsWrittenAndOneByteMoreIsRefused) {
    const QString longest = QString(251, QLatin1Char('a')) + QStringLiteral(".png");
    const QString second = QString(251, QLatin1Char('b')) + QStringLiteral(".bmp");
    writeFile(path(second), kOld);
    const Finished written = runRender({QStringLiteral("hex"), QStringLiteral("--frame1"),
                                        path(longest), QStringLiteral("--frame2"), path(second)});
    EXPECT_EQ(written.exitCode, 0) << written.err.toStdString();
    EXPECT_TRUE(readFile(path(longest)).startsWith("\x89PNG"));
    EXPECT_TRUE(readFile(path(second)).startsWith("BM"));
    EXPECT_EQ(entries(), (QStringList{longest, second}));

    const Finished refused = runRender(
        {QStringLiteral("hex"), QStringLiteral("--frame2"), path(QLatin1Char('c') + longest)});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.endsWith(QLatin1String(": the name is too long.\n")))
        << refused.err.toStdString();
    EXPECT_EQ(refused.err.count(QLatin1Char('\n')), 1);
    EXPECT_EQ(entries(), (QStringList{longest, second}));
}

// ASAN_OPTIONS as this process has them, with `option` added: for a sanitized build's runs that
// it would refuse or fail otherwise.
QString sanitizerOptionsWith(const QString& option) {
    const QString given = qEnvironmentVariable("ASAN_OPTIONS");
    return given.isEmpty() ? option : given + QLatin1Char(':') + option;
}

// halvo-render under strace, whose first linkat (putting a written file in place) fails with
// `error`; nullopt where strace is not installed.
std::optional<Finished> runWithLinkFailing(const QStringList& arguments, const QString& error) {
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()) {
        return std::nullopt;
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The leak check cannot run under strace's ptrace.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       sanitizerOptionsWith(QStringLiteral("detect_leaks=0")));
    process.setProcessEnvironment(environment);
    process.start(strace, QStringList{QStringLiteral("-f"), QStringLiteral("-qq"),
                                      QStringLiteral("--seccomp-bpf"), QStringLiteral("-o"),
                                      QStringLiteral("/dev/null"), QStringLiteral("-e"),
                                      QStringLiteral("trace=linkat"), QStringLiteral("-e"),
                                      QStringLiteral("inject=linkat:error=%1:when=1").arg(error),
                                      QStringLiteral(HALVO_RENDER_PATH)} +
                              arguments);
    EXPECT_TRUE(process.waitForFinished(120'000));
    return Finished{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                    QString::fromUtf8(process.readAllStandardError())};
}

// The moment a written file is put in place, by a link, fails as a system call can: a full
// disk with two files to replace changes neither; a new target that appears meanwhile (EEXIST)
// is replaced; a process that may not link a descriptor itself (ENOENT) links it through /proc.
TEST_F(HalvoRenderWriteTest, AFailureToPutAFileInPlaceIsHandled) {
    const struct {
        const char* error;
        bool replacing;
        int exitCode;
    } cases[] = {{"ENOSPC", true, 2}, {"EEXIST", false, 0}, {"ENOENT", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const QString first = path(QStringLiteral("f1.png"));
        const QString second = path(QStringLiteral("f2.bmp"));
        if (c.replacing) {
            writeFile(first, kOld);
            writeFile(second, kOld);
        }
        const auto run = runWithLinkFailing({QStringLiteral("hex"), QStringLiteral("--frame1"),
                                             first, QStringLiteral("--frame2"), second},
                                            QString::fromLatin1(c.error));
        if (!run) {
            GTEST_SKIP() << "strace is not installed";
        }
        EXPECT_EQ(run->exitCode, c.exitCode) << run->err.toStdString();
        EXPECT_EQ(entries(), (QStringList{QStringLiteral("f1.png"), QStringLiteral("f2.bmp")}));
        if (c.exitCode != 0) {
            EXPECT_TRUE(run->err.contains(QLatin1String("no space left on the disk")));
            EXPECT_EQ(readFile(first), kOld);
            EXPECT_EQ(readFile(second), kOld);
        } else {
            EXPECT_TRUE(readFile(first).startsWith("\x89PNG"));
            EXPECT_TRUE(readFile(second).startsWith("BM"));
        }
        QFile::remove(first);
        QFile::remove(second);
    }
}

// The file names in folder, as the bytes the system holds.
std::vector<std::string> rawEntries(const QString& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    while (const dirent* entry = dir != nullptr ? ::readdir(dir) : nullptr) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    if (dir != nullptr) {
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Names that are not UTF-8 reach the file system as the exact bytes given; a FIFO given to
// --load is refused at once instead of waiting for a writer.
TEST_F(HalvoRenderWriteTest, NamesAreTheirBytesAndAFifoIsNotWaitedFor) {
    const QByteArray in = QFile::encodeName(folder()) + "/in\xe9.bmp";
    ASSERT_EQ(io::savePicture(Picture(3, 3, kBlack), io::nameFromBytes(in), "bmp"), std::nullopt);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe.bmp"))).constData(), 0600), 0);
    QProcess run;
    run.setWorkingDirectory(folder());
    run.start(QStringLiteral("/bin/sh"),
              {QStringLiteral("-c"),
               QStringLiteral("\"$0\" --load \"$(printf 'in\\351.bmp')\" --frame1 "
                              "\"$(printf 'out\\377.png')\" simple || exit 9; "
                              "exec \"$0\" --load pipe.bmp --report simple"),
               QStringLiteral(HALVO_RENDER_PATH)});
    ASSERT_TRUE(run.waitForFinished(60'000)) << "a FIFO without a writer blocked the load";
    EXPECT_EQ(run.exitCode(), 2);
    EXPECT_EQ(run.readAllStandardError(),
              QByteArray("halvo-render: --load: Cannot open \"pipe.bmp\": it is a FIFO (a named "
                         "pipe), not a regular file.\n"));
    EXPECT_EQ(rawEntries(folder()),
              (std::vector<std::string>{"in\xe9.bmp", "out\xff.png", "pipe.bmp"}));
    const auto written =
        io::loadPicture(io::nameFromBytes(QFile::encodeName(folder()) + "/out\xff.png"));
    ASSERT_TRUE(std::holds_alternative<Picture>(written));
    EXPECT_EQ(std::get<Picture>(written).width(), 3);
    ::unlink(in.constData());  // QTemporaryDir cannot name them to remove them
    ::unlink((QFile::encodeName(folder()) + "/out\xff.png").constData());
}

// SIGKILL in the middle of a write. halvo-render is stopped (SIGSTOP) again and again while it
// runs; each time the files it holds open are looked at through /proc, and at the chosen point
// it is killed for good. Stopping first makes the point exact: the process runs no further
// between the look and the kill.

// A file a stopped process holds open in the folder: what /proc shows it as (a name in the
// folder, or "#inode (deleted)" for one that has no name) and how many bytes it holds.
struct OpenFile {
    QString shown;
    qint64 size = 0;
};

// The files pid holds open inside folder.
std::vector<OpenFile> openFilesIn(pid_t pid, const QString& folder) {
    std::vector<OpenFile> files;
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString link = fds + QLatin1Char('/') + fd;
        const QString shown = QFile::symLinkTarget(link);
        struct stat file {};
        if (shown.startsWith(folder + QLatin1Char('/')) &&
            ::stat(QFile::encodeName(link).constData(), &file) == 0) {
            files.push_back({shown.sliced(folder.size() + 1), file.st_size});
        }
    }
    return files;
}

// Whether to kill now, from the files the stopped process holds open in the folder.
using KillPoint = std::function<bool(const std::vector<OpenFile>&)>;

// The words as a null-ended array for exec; it points into words.
std::vector<char*> execArray(std::vector<std::string>& words) {
    std::vector<char*> array;
    for (std::string& w : words) {
        array.push_back(w.data());
    }
    array.push_back(nullptr);
    return array;
}

// Runs halvo-render with arguments, in this process's environment with `extra` added over it,
// stopping it every few hundred microseconds until `point` says to kill it; then kills it.
// False when it ended before the point came.
bool killAt(const QStringList& arguments, const QString& folder, const KillPoint& point,
            const QProcessEnvironment& extra = QProcessEnvironment()) {
    std::vector<std::string> words{HALVO_RENDER_PATH};
    for (const QString& a : arguments) {
        words.push_back(QFile::encodeName(a).toStdString());
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(extra);
    std::vector<std::string> variables;
    for (const QString& v : environment.toStringList()) {
        variables.push_back(QFile::encodeName(v).toStdString());
    }
    const std::vector<char*> argv = execArray(words);
    const std::vector<char*> envp = execArray(variables);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start halvo-render";
        return false;
    }
    for (;;) {
        int status = 0;
        ::kill(pid, SIGSTOP);
        ::waitpid(pid, &status, WUNTRACED);
        if (!WIFSTOPPED(status)) {
            return false;  // it ended
        }
        if (point(openFilesIn(pid, folder))) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return true;
        }
        ::kill(pid, SIGCONT);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// Open at all: the moment the first temporary file appears, Frame1's with two outputs.
bool anyOpen(const std::vector<OpenFile>& open) {
    return !open.empty();
}

class HalvoRenderKillTest : public halvo::testing::TempFolderTest {
  protected:
    // A tone sheet whose BMP takes some 18 MB: long enough to write that the stops land in it.
    const QStringList bigSheet{QStringLiteral("--seed"), QStringLiteral("1"),
                               QStringLiteral("--sheet"), QStringLiteral("12000x12000px"),
                               QStringLiteral("tone")};

    // The size of the sheet's BMP, from a run left to finish.
    qint64 bigSheetSize() {
        const QString whole = path(QStringLiteral("whole.bmp"));
        const Finished run = runRender(bigSheet + QStringList{QStringLiteral("--frame2"), whole});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const qint64 size = QFileInfo(whole).size();
        QFile::remove(whole);
        return size;
    }

    // The folder's names, hidden ones included, in one line.
    std::string shownEntries() const { return entries().join(QLatin1Char(' ')).toStdString(); }
};

// Killed while the temporary file is open, and again once it holds every byte but before it
// replaces the target: the folder holds the old file alone, byte for byte, both times.
TEST_F(HalvoRenderKillTest, AKillDuringAWriteLeavesOnlyTheOldFile) {
    const qint64 size = bigSheetSize();
    ASSERT_GT(size, 16'000'000);
    const struct {
        const char* name;
        KillPoint point;
    } points[] = {
        {"open", anyOpen},
        {"written whole",
         [size](const std::vector<OpenFile>& open) {
             return open.size() == 1 && open.front().size == size &&
                    open.front().shown.endsWith(QLatin1String("(deleted)"));
         }},
    };
    const QString target = path(QStringLiteral("old.bmp"));
    writeFile(target, kOld);
    for (const auto& p : points) {
        SCOPED_TRACE(p.name);
        ASSERT_TRUE(
            killAt(bigSheet + QStringList{QStringLiteral("--frame2"), target}, folder(), p.point))
            << "halvo-render ended before the kill point";
        EXPECT_EQ(shownEntries(), "old.bmp");
        EXPECT_EQ(readFile(target), kOld);
    }
}

// With two outputs Frame1's file is written whole and held while Frame2's is written: a kill
// then leaves neither temporary, and both old files.
TEST_F(HalvoRenderKillTest, AKillBetweenTwoOutputsLeavesBothOldFiles) {
    const QString first = path(QStringLiteral("f1.png"));
    const QString second = path(QStringLiteral("f2.bmp"));
    writeFile(first, kOld);
    writeFile(second, kOld);
    // Frame2's sheet is written in one call: a file of over a megabyte is Frame2's, whole.
    const auto secondWritten = [](const std::vector<OpenFile>& open) {
        return std::any_of(open.begin(), open.end(),
                           [](const OpenFile& f) { return f.size > 1'000'000; });
    };
    ASSERT_TRUE(killAt(bigSheet + QStringList{QStringLiteral("--frame1"), first,
                                              QStringLiteral("--frame2"), second},
                       folder(), secondWritten))
        << "halvo-render ended before it wrote Frame2's file";
    EXPECT_EQ(shownEntries(), "f1.png f2.bmp");
    EXPECT_EQ(readFile(first), kOld);
    EXPECT_EQ(readFile(second), kOld);
}

// halvo-render as on a file system without unnamed files: O_TMPFILE refused with `error`.
QProcessEnvironment withoutUnnamedFiles(const char* error) {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(HALVO_NO_UNNAMED_FILES_PATH));
    environment.insert(QStringLiteral("HALVO_TEST_TMPFILE_ERROR"), QString::fromLatin1(error));
    // A sanitized build would refuse a library loaded before its runtime.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       sanitizerOptionsWith(QStringLiteral("verify_asan_link_order=0")));
    return environment;
}

// Where the file system has no unnamed files (as it answers, or as an old kernel does) the
// write goes through a hidden named file of a short fixed name: a name of the full 255 bytes
// is written through a link, two outputs are written, and nothing else is left. That the named
// file is the one used shows in a kill while it is written, which leaves it (and the old file).
TEST_F(HalvoRenderKillTest, WithoutUnnamedFilesAHiddenNamedFileIsWrittenAndRemoved) {
    const QString longest = QString(251, QLatin1Char('a')) + QStringLiteral(".png");
    for (const char* error : {"EOPNOTSUPP", "EISDIR"}) {
        SCOPED_TRACE(error);
        writeFile(path(QStringLiteral("real.bmp")), kOld);
        ASSERT_TRUE(QFile::link(QStringLiteral("real.bmp"), path(QStringLiteral("link.bmp"))));
        const Finished run =
            runRender({QStringLiteral("hex"), QStringLiteral("--frame1"), path(longest),
                       QStringLiteral("--frame2"), path(QStringLiteral("link.bmp"))},
                      withoutUnnamedFiles(error));
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(readFile(path(longest)).startsWith("\x89PNG"));
        EXPECT_TRUE(readFile(path(QStringLiteral("real.bmp"))).startsWith("BM"));
        EXPECT_TRUE(QFileInfo(path(QStringLiteral("link.bmp"))).isSymLink());
        EXPECT_EQ(entries(),
                  (QStringList{longest, QStringLiteral("link.bmp"), QStringLiteral("real.bmp")}));
        for (const QString& name : entries()) {
            QFile::remove(path(name));
        }
    }
    const QString target = path(QStringLiteral("old.bmp"));
    writeFile(target, kOld);
    ASSERT_TRUE(killAt(bigSheet + QStringList{QStringLiteral("--frame2"), target}, folder(),
                       anyOpen, withoutUnnamedFiles("EOPNOTSUPP")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\.halvo-[0-9a-f]{16} old\\.bmp$"))
                    .match(QString::fromStdString(shownEntries()))
                    .hasMatch())
        << shownEntries();
    EXPECT_EQ(readFile(target), kOld);
}

}  // namespace
}  // namespace halvo
