/*
 * Chooses the window's language, switches translators and catches exceptions that escape event
 * delivery. The constructor loads both translators before it calls speak, which only installs and
 * removes what is already loaded. notify wraps the delivery of events and hands a caught error's
 * text to report_.
 */
#include "halvo_application.h"

#include <QDebug>
#include <QLibraryInfo>

#include <exception>
#include <stdexcept>
#include <utility>

namespace halvo::app {

WindowLanguage windowLanguageFor(const QLocale& locale) {
    return locale.language() == QLocale::English ? WindowLanguage::English
                                                 : WindowLanguage::Japanese;
}

HalvoApplication::HalvoApplication(int& argc, char** argv, WindowLanguage language)
    : QApplication(argc, argv) {
    if (!japanese_.load(QStringLiteral(":/i18n/halvo_ja.qm"))) {
        throw std::runtime_error("the Japanese translation is missing from the program");
    }
    qtJapaneseLoaded_ = qtJapanese_.load(QStringLiteral("qtbase_ja"),
                                         QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    speak(language);
}

void HalvoApplication::speak(WindowLanguage language) {
    // Both go out first, so repeated calls do not stack a translator; English needs none
    // installed.
    removeTranslator(&japanese_);
    removeTranslator(&qtJapanese_);
    if (language == WindowLanguage::Japanese) {
        if (qtJapaneseLoaded_) {
            installTranslator(&qtJapanese_);
        }
        // Qt searches the translator installed last before earlier ones, so the program's own
        // translation takes precedence over Qt's.
        installTranslator(&japanese_);
    }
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
