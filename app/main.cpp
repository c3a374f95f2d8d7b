#include <QApplication>
#include <QLocale>

#include <array>

#include "halvo/version.h"
#include "window/SDIMain.h"
#include "window/halvo_application.h"

// Start-up: the application object, the one main window and the event loop. The program reads
// no command line: Qt is given the program's name alone. The window speaks English under an
// English locale and Japanese under any other.
int main(int /*argc*/, char** argv) {
    int qtArgc = 1;
    std::array<char*, 2> qtArgv{argv[0], nullptr};
    halvo::app::HalvoApplication application(qtArgc, qtArgv.data(),
                                             halvo::app::windowLanguageFor(QLocale::system()));
    QApplication::setApplicationDisplayName(QStringLiteral("Halvo"));
    QApplication::setApplicationVersion(QLatin1String(halvo::kVersion));
    QGuiApplication::setDesktopFileName(QLatin1String(halvo::kDesktopId));
    TSDIAppForm form;
    SDIAppForm = &form;
    application.setErrorReport([&form](const QString& text) { form.ReportError(text); });
    form.show();
    QApplication::exec();
    return 0;
}
