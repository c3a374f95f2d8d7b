#pragma once

#include <QApplication>
#include <QString>

#include <functional>

namespace halvo::app {

// The application object. It is the last error boundary of the event loop: an exception that
// escapes the delivery of an event ends that delivery, its text goes to the error report and
// the loop goes on with everything as it was left. The window's handlers report their own
// errors before they reach Qt's frames (see TSDIAppForm); this catches whatever else escapes.
class HalvoApplication final : public QApplication {
  public:
    using ErrorReport = std::function<void(const QString& text)>;

    // argc and argv must outlive the application, as for QApplication.
    HalvoApplication(int& argc, char** argv);

    // Where escaped errors are shown; until set, they are written to the debug output.
    void setErrorReport(ErrorReport report);

    // Delivers the event; a std::exception that escapes is reported and the event counts as
    // not handled (false).
    bool notify(QObject* receiver, QEvent* event) override;

  private:
    ErrorReport report_;
};

}  // namespace halvo::app
