#pragma once

#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class QPrinter;
class QWidget;

namespace halvo::app {

// One entry of a file dialog's filter: the text the user sees and the name pattern it stands for.
struct FileFilter {
    QString description;
    QString pattern;
};

// What the user chose in the save dialog: the path as typed or picked, and the index of the
// filter that was selected.
struct SaveChoice {
    QString path;
    qsizetype filter = 0;
};

// The index in filters of the filter a file dialog reports as selected: its full text
// ("PNG 画像 (*.png)") or, as Qt's dialog reports it with the patterns hidden, its description
// alone; 0 when none matches.
qsizetype chosenFilter(const QList<FileFilter>& filters, const QString& selected);

// A reduced print proof: the print's size in percent of the picture's (1 to 100) and the
// printer's dots an inch (kReducedPrintDpiRange).
struct ReducedPrint {
    int percent = 80;
    int outputDpi = 600;
};
inline constexpr std::array<int, 2> kReducedPrintDpiRange{72, 4800};

// The modal dialogs and message boxes the window asks the user through. Each blocks until the
// user answers; `owner` is the window the box belongs to.
class UserDialogs {
  public:
    UserDialogs() = default;
    UserDialogs(const UserDialogs&) = delete;
    UserDialogs& operator=(const UserDialogs&) = delete;
    virtual ~UserDialogs() = default;

    // A fresh open dialog with an empty file name; the chosen path (which need not exist), or
    // nullopt when the user cancels.
    virtual std::optional<QString> openFile(QWidget* owner, const FileFilter& filter) = 0;
    // A box with Retry (the default) and Cancel and no icon; true only for Retry.
    virtual bool askRetry(QWidget* owner, const QString& text, const QString& caption) = 0;
    // The save dialog offering `filters` (at least one; the first selected at first); the choice,
    // or nullopt when the user cancels.
    virtual std::optional<SaveChoice> saveFile(QWidget* owner,
                                               const QList<FileFilter>& filters) = 0;
    // A box with the text and one OK button.
    virtual void showMessage(QWidget* owner, const QString& text) = 0;
    // The program's About box: the title, the text and the program's icon, with one OK button.
    virtual void showAbout(QWidget* owner, const QString& title, const QString& text) = 0;
    // The print dialog on `printer`, which it points at the chosen printer; false when cancelled.
    virtual bool runPrintDialog(QWidget* owner, QPrinter& printer) = 0;
    // A ruler the user matches against a real one: a bar drawn 100 mm long at `dotsPerInch`
    // (the screen's logical pixels an inch), changed until it measures 100 mm. The matched
    // dots an inch, within kScreenDpiRange; nullopt when the user cancels.
    virtual std::optional<double> matchScreenRuler(QWidget* owner, double dotsPerInch) = 0;
    // The reduced print proof's settings, starting at `current`; nullopt when cancelled.
    virtual std::optional<ReducedPrint> askReducedPrint(QWidget* owner, ReducedPrint current) = 0;
};

// The screen resolutions a ruler can be matched at, in logical pixels an inch.
inline constexpr std::array<double, 2> kScreenDpiRange{30.0, 600.0};

// What the window keeps between runs: the screen's resolution as the user matched it to a
// ruler, which the print-size view uses in place of the one the screen reports.
class KeptSettings {
  public:
    KeptSettings() = default;
    KeptSettings(const KeptSettings&) = delete;
    KeptSettings& operator=(const KeptSettings&) = delete;
    virtual ~KeptSettings() = default;

    // The matched resolution in logical pixels an inch; nullopt until one is kept (or when
    // the kept one lies outside kScreenDpiRange).
    virtual std::optional<double> screenDpi() const = 0;
    // Keeps dotsPerInch for this and later runs.
    virtual void keepScreenDpi(double dotsPerInch) = 0;
};

// The system clipboard as the window uses it.
class Clipboard {
  public:
    Clipboard() = default;
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;
    virtual ~Clipboard() = default;

    // Replaces the clipboard's contents by a copy of image; a null image empties the clipboard.
    virtual void setImage(const QImage& image) = 0;
};

// The process's one printer and the one-page document printed on it.
class PrintTarget {
  public:
    PrintTarget() = default;
    PrintTarget(const PrintTarget&) = delete;
    PrintTarget& operator=(const PrintTarget&) = delete;
    virtual ~PrintTarget() = default;

    // The printer the print dialog configures.
    virtual QPrinter& printer() = 0;
    // Begins the document; the painter draws in device pixels with its origin at the top-left
    // corner of the printable area. Throws std::runtime_error when the document cannot begin.
    virtual QPainter& beginDocument() = 0;
    // Ends the document and sends it to the printer; does nothing when none has begun.
    virtual void endDocument() = 0;
};

// Qt's file dialogs, message boxes and print dialog.
class QtUserDialogs final : public UserDialogs {
  public:
    std::optional<QString> openFile(QWidget* owner, const FileFilter& filter) override;
    bool askRetry(QWidget* owner, const QString& text, const QString& caption) override;
    std::optional<SaveChoice> saveFile(QWidget* owner, const QList<FileFilter>& filters) override;
    void showMessage(QWidget* owner, const QString& text) override;
    void showAbout(QWidget* owner, const QString& title, const QString& text) override;
    bool runPrintDialog(QWidget* owner, QPrinter& printer) override;
    std::optional<double> matchScreenRuler(QWidget* owner, double dotsPerInch) override;
    std::optional<ReducedPrint> askReducedPrint(QWidget* owner, ReducedPrint current) override;
};

// The user's settings file of the program (QSettings, "Halvo").
class QtKeptSettings final : public KeptSettings {
  public:
    std::optional<double> screenDpi() const override;
    void keepScreenDpi(double dotsPerInch) override;
};

// The application's clipboard.
class QtClipboard final : public Clipboard {
  public:
    void setImage(const QImage& image) override;
};

// A high-resolution QPrinter, created on first use, printing inside the page margins.
class QtPrintTarget final : public PrintTarget {
  public:
    QtPrintTarget();
    ~QtPrintTarget() override;

    QPrinter& printer() override;
    QPainter& beginDocument() override;
    void endDocument() override;

  private:
    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
};

// What the window reaches the user and the system through; every part defaults to Qt's.
struct Services {
    std::unique_ptr<UserDialogs> dialogs = std::make_unique<QtUserDialogs>();
    std::unique_ptr<Clipboard> clipboard = std::make_unique<QtClipboard>();
    std::unique_ptr<PrintTarget> printTarget = std::make_unique<QtPrintTarget>();
    std::unique_ptr<KeptSettings> settings = std::make_unique<QtKeptSettings>();
};

}  // namespace halvo::app
