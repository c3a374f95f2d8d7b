#include <fcntl.h>

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <cerrno>
#include <cstdio>

#include "halvo/io/file_names.h"
#include "render_run.h"

namespace {

// A standard stream the program was started without gets /dev/null opened read-only in its
// place: no file opened later can take its number and receive the output meant for it, and
// writing to it fails, as it should.
void fillClosedStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        }
    }
}

// The arguments as given: each one's bytes, kept exactly even where they are not UTF-8.
QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << halvo::io::nameFromBytes(argv[i]);
    }
    return arguments;
}

}  // namespace

int main(int argc, char* argv[]) {
    fillClosedStandardStreams();
    const QStringList arguments = argumentsOf(argc, argv);
    const QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return halvo::render::runCommandLine(arguments, out, err);
}
