/*
 * Gathers Qt's log messages into a list between a DecoderMessages object's construction and its
 * finish(), then puts the earlier handler back. The state sits in file-level variables because a
 * Qt message handler is a plain function with no object to reach. reportsDamage() later judges the
 * gathered texts one by one.
 */
#include "decoder_messages.h"

#include <QtGlobal>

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
    const bool jpeg = context.category != nullptr && qstrcmp(context.category, kJpegCategory) == 0;
    // The category is not kept with the text, so the mark carries it to reportsDamage().
    collected->append(jpeg ? kJpegMark + message : message);
}

}  // namespace

DecoderMessages::DecoderMessages() {
    static QStringList messages;
    messages.clear();
    collected = &messages;
    previousHandler = qInstallMessageHandler(&collect);
}

DecoderMessages::~DecoderMessages() {
    finish();
}

QStringList DecoderMessages::finish() {
    // The destructor calls this again after an explicit finish(); by then collected is null and
    // must not be read.
    if (finished_) {
        return {};
    }
    finished_ = true;
    qInstallMessageHandler(previousHandler);
    QStringList messages = *collected;
    collected = nullptr;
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
