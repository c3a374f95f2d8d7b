#include "halvo_application.h"

#include <QDebug>

#include <exception>
#include <stdexcept>
#include <utility>

namespace halvo::app {

HalvoApplication::HalvoApplication(int& argc, char** argv) : QApplication(argc, argv) {
    if (!japanese_.load(QStringLiteral(":/i18n/halvo_ja.qm"))) {
        throw std::runtime_error("the Japanese translation is missing from the program");
    }
    installTranslator(&japanese_);
}

void HalvoApplication::setErrorReport(ErrorReport report) {
    report_ = std::move(report);
}

bool HalvoApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        const QString text = QString::fromUtf8(error.what());
        if (report_) {
            report_(text);
        } else {
            qWarning().noquote() << text;
        }
    }
    return false;
}

}  // namespace halvo::app
