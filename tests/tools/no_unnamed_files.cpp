// Preloaded into halvo-render (LD_PRELOAD) to stand for a file system without unnamed files:
// every open with O_TMPFILE fails, with EOPNOTSUPP as such a file system answers, or with
// EISDIR as a kernel from before O_TMPFILE answers when HALVO_TEST_TMPFILE_ERROR=EISDIR.
// Every other open goes through unchanged.

#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

using OpenAt = int (*)(int, const char*, int, ...);

// The error an O_TMPFILE open gets.
int refusal() {
    const char* chosen = std::getenv("HALVO_TEST_TMPFILE_ERROR");  // NOLINT(concurrency-mt-unsafe)
    return chosen != nullptr && std::strcmp(chosen, "EISDIR") == 0 ? EISDIR : EOPNOTSUPP;
}

// The mode argument, which the caller passes only with O_CREAT or O_TMPFILE.
bool takesMode(int flags) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

}  // namespace

extern "C" int openat(int folder, const char* path, int flags, ...) {
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = refusal();
        return -1;
    }
    mode_t mode = 0;
    if (takesMode(flags)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    static const auto real = reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, "openat"));
    return real(folder, path, flags, mode);
}
