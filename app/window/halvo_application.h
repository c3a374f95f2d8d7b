#pragma once

#include <QApplication>
#include <QLocale>
#include <QString>
#include <QTranslator>

#include <functional>

namespace halvo::app {

// The language the window speaks. The program's own texts are written in English; Japanese
// shows them through the translation built into the program, and Qt's own dialogs through
// Qt's translations. The fixed Japanese captions of the window are the same in both.
enum class WindowLanguage { Japanese, English };

// English for a locale whose language is English, Japanese for every other (the window's own
// language, also for the C locale).
WindowLanguage windowLanguageFor(const QLocale& locale);

// The application object. It is the last error boundary of the event loop: an exception that
// escapes the delivery of an event ends that delivery, its text goes to the error report and
// the loop goes on with everything as it was left. The window's handlers report their own
// errors before they reach Qt's frames (see TSDIAppForm); this catches whatever else escapes.
// It also gives the program its language (see WindowLanguage).
class HalvoApplication final : public QApplication {
  public:
    using ErrorReport = std::function<void(const QString& text)>;

    // argc and argv must outlive the application, as for QApplication. Speaks `language`;
    // throws std::runtime_error when the program was built without its Japanese translation.
    HalvoApplication(int& argc, char** argv, WindowLanguage language);

    // Changes the language of the texts made from now on. Qt's own dialogs stay English when
    // Qt's Japanese translation is not installed (Debian's qt6-translations-l10n).
    void speak(WindowLanguage language);

    // Where escaped errors are shown; until set, they are written to the debug output.
    void setErrorReport(ErrorReport report);

    // Delivers the event; a std::exception that escapes is reported and the event counts as
    // not handled (false).
    bool notify(QObject* receiver, QEvent* event) override;

  private:
    ErrorReport report_;
    QTranslator japanese_;
    QTranslator qtJapanese_;
    bool qtJapaneseLoaded_ = false;
};

}  // namespace halvo::app
