#pragma once

#include <QApplication>
#include <QString>
#include <QTranslator>

#include <functional>

namespace halvo::app {

// The application object. It is the last error boundary of the event loop: an exception that
// escapes the delivery of an event ends that delivery, its text goes to the error report and
// the loop goes on with everything as it was left. The window's handlers report their own
// errors before they reach Qt's frames (see TSDIAppForm); this catches whatever else escapes.
// It also gives the program its language: the program's texts are written in English and the
// window shows them in Japanese, through the translation built into it (:/i18n/halvo_ja.qm).
class HalvoApplication final : public QApplication {
  public:
    using ErrorReport = std::function<void(const QString& text)>;

    // argc and argv must outlive the application, as for QApplication. Installs the Japanese
    // translation; throws std::runtime_error when the program was built without it.
    HalvoApplication(int& argc, char** argv);

    // Where escaped errors are shown; until set, they are written to the debug output.
    void setErrorReport(ErrorReport report);

    // Delivers the event; a std::exception that escapes is reported and the event counts as
    // not handled (false).
    bool notify(QObject* receiver, QEvent* event) override;

  private:
    ErrorReport report_;
    QTranslator japanese_;
};

}  // namespace halvo::app
