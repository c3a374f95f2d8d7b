/*
 * Gathers what image decoders report, both through Qt's message handler and straight to stderr,
 * and judges which lines mean a damaged picture. Construction installs the handler and points
 * stderr at an in-memory file; finish undoes both and returns the trimmed, non-empty lines. The
 * target list and previous handler are file-wide, so only one object may be collecting at a time.
 */
#include "decoder_messages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QtGlobal>

#include <cstdio>

namespace halvo::io {
namespace {

constexpr const char* kJpegCategory = "qt.gui.imageio.jpeg";
const QString kJpegMark = QStringLiteral("libjpeg: ");

QStringList* collected = nullptr;
QtMessageHandler previousHandler = nullptr;

void collect(QtMsgType /*type*/, const QMessageLogContext& context, const QString& message) {
    if (collected == nullptr) {
        return;
    }
    // The category is lost once the text is stored, so JPEG messages get a prefix that
    // reportsDamage can recognise.
    const bool jpeg = context.category != nullptr && qstrcmp(context.category, kJpegCategory) == 0;
    collected->append(jpeg ? kJpegMark + message : message);
}

// At most this much of what is printed to stderr is kept.
constexpr ssize_t kKeptBytes = 4096;

QStringList readCapture(int fd) {
    QByteArray bytes(kKeptBytes, '\0');
    // Reading at offset 0 ignores the file position, which the captured writes have moved to the
    // end.
    const ssize_t n = ::pread(fd, bytes.data(), kKeptBytes, 0);
    bytes.truncate(n > 0 ? n : 0);
    return QString::fromLocal8Bit(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

DecoderMessages::DecoderMessages() {
    static QStringList messages;
    messages.clear();
    collected = &messages;
    previousHandler = qInstallMessageHandler(&collect);
    std::fflush(stderr);
    capture_ = ::memfd_create("halvo-decoder-messages", MFD_CLOEXEC);
    // If either call fails, stderr stays as it was and only Qt's messages are collected.
    savedStderr_ = capture_ >= 0 ? ::dup(STDERR_FILENO) : -1;
    if (savedStderr_ >= 0 && ::dup2(capture_, STDERR_FILENO) < 0) {
        ::close(savedStderr_);
        savedStderr_ = -1;
    }
}

DecoderMessages::~DecoderMessages() {
    finish();
}

QStringList DecoderMessages::finish() {
    if (finished_) {
        return {};
    }
    // The destructor calls finish again; by then collected is null and must not be dereferenced.
    finished_ = true;
    qInstallMessageHandler(previousHandler);
    QStringList messages = *collected;
    collected = nullptr;
    if (savedStderr_ >= 0) {
        std::fflush(stderr);
        ::dup2(savedStderr_, STDERR_FILENO);
        ::close(savedStderr_);
        messages += readCapture(capture_);
    }
    if (capture_ >= 0) {
        ::close(capture_);
    }
    for (QString& message : messages) {
        message = message.trimmed();
    }
    messages.removeAll(QString());
    return messages;
}

bool reportsDamage(const QString& message) {
    if (message.startsWith(kJpegMark)) {
        return true;
    }
    return message.contains(QLatin1String("libpng")) &&
           (message.contains(QLatin1String("IDAT")) || message.contains(QLatin1String("palette")) ||
            message.contains(QLatin1String("libpng error")));
}

}  // namespace halvo::io
