/*
 * Carries out the window's dialogs, kept settings, clipboard and printing with Qt. A cancelled
 * choice comes back as nullopt or false. The open and save dialogs share runFileDialog, which
 * writes the filters as text and maps the selected text back to an index. Printing holds state
 * between calls: one printer is created on first use, and one painter is active on it from
 * beginDocument to endDocument.
 */
#include "services.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QSettings>
#include <QSpinBox>

#include "view/screen_ruler.h"

#include <algorithm>
#include <stdexcept>

namespace halvo::app {
namespace {

// "PNG image" and "*.png" give "PNG image (*.png)", the form in which Qt finds the patterns
// between the brackets. chosenFilter rebuilds the same text to compare, so both must go through
// here.
QString filterText(const FileFilter& filter) {
    return QStringLiteral("%1 (%2)").arg(filter.description, filter.pattern);
}

// Runs a file dialog with the filters and an empty file name; the first chosen path and the
// index of the filter selected at the end.
std::optional<SaveChoice> runFileDialog(QFileDialog& dialog, const QList<FileFilter>& filters) {
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    QStringList texts;
    for (const FileFilter& filter : filters) {
        texts << filterText(filter);
    }
    dialog.setNameFilters(texts);
    dialog.selectFile(QString());
    // constFirst needs a list that is not empty, so an accepted dialog without a file counts as
    // cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return SaveChoice{dialog.selectedFiles().constFirst(),
                      chosenFilter(filters, dialog.selectedNameFilter())};
}

}  // namespace

// The first match wins, so two filters with the same description cannot be told apart once the
// patterns are hidden. The index is valid only for the list passed in.
qsizetype chosenFilter(const QList<FileFilter>& filters, const QString& selected) {
    for (qsizetype i = 0; i < filters.size(); ++i) {
        if (selected == filterText(filters[i]) || selected == filters[i].description) {
            return i;
        }
    }
    return 0;
}

std::optional<QString> QtUserDialogs::openFile(QWidget* owner, const FileFilter& filter) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile also accepts a name with no file behind it, so the caller must be ready for a path
    // that cannot be opened.
    dialog.setFileMode(QFileDialog::AnyFile);
    const std::optional<SaveChoice> chosen = runFileDialog(dialog, {filter});
    if (!chosen) {
        return std::nullopt;
    }
    return chosen->path;
}

bool QtUserDialogs::askRetry(QWidget* owner, const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Retry | QMessageBox::Cancel,
                    owner);
    box.setDefaultButton(QMessageBox::Retry);
    // Closing the box or pressing Escape gives Cancel, and so false.
    return box.exec() == QMessageBox::Retry;
}

std::optional<SaveChoice> QtUserDialogs::saveFile(QWidget* owner,
                                                  const QList<FileFilter>& filters) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    return runFileDialog(dialog, filters);
}

void QtUserDialogs::showMessage(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, owner);
    box.exec();
}

void QtUserDialogs::showAbout(QWidget* owner, const QString& title, const QString& text) {
    QMessageBox::about(owner, title, text);
}

bool QtUserDialogs::runPrintDialog(QWidget* owner, QPrinter& printer) {
    QPrintDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

std::optional<double> QtUserDialogs::matchScreenRuler(QWidget* owner, double dotsPerInch) {
    ScreenRulerDialog dialog(dotsPerInch, owner);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.dotsPerInch();
}

std::optional<ReducedPrint> QtUserDialogs::askReducedPrint(QWidget* owner, ReducedPrint current) {
    QDialog dialog(owner);
    dialog.setWindowTitle(
        QCoreApplication::translate("halvo::app::FrameZoom", "Reduced Print Proof"));
    // The form, spin boxes and buttons are children of the dialog, which lives on the stack and
    // deletes them when the function returns.
    auto* form = new QFormLayout(&dialog);
    auto* percent = new QSpinBox(&dialog);
    percent->setRange(1, 100);
    percent->setSingleStep(5);
    percent->setSuffix(QStringLiteral(" %"));
    percent->setValue(current.percent);
    form->addRow(QCoreApplication::translate("halvo::app::FrameZoom", "Reduction"), percent);
    auto* dpi = new QSpinBox(&dialog);
    // The range must come before the value: a new spin box stops at 99, so 600 set first would be
    // cut to 99. A current value outside the range is moved to its nearest end.
    dpi->setRange(kReducedPrintDpiRange[0], kReducedPrintDpiRange[1]);
    dpi->setSuffix(QStringLiteral(" dpi"));
    dpi->setValue(current.outputDpi);
    form->addRow(QCoreApplication::translate("halvo::app::FrameZoom", "Printer resolution"), dpi);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // The button box only emits signals; these two connections are what end exec with a result.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return ReducedPrint{percent->value(), dpi->value()};
}

namespace {

// Reading and writing share this key; changing it would lose the resolution users have already
// kept.
const QString kScreenDpiKey = QStringLiteral("view/screenDotsPerInch");

}  // namespace

std::optional<double> QtKeptSettings::screenDpi() const {
    bool read = false;
    const double kept = QSettings(QStringLiteral("Halvo"), QStringLiteral("Halvo"))
                            .value(kScreenDpiKey)
                            .toDouble(&read);
    // A missing or unreadable value leaves read false. The range test is written as a negation so
    // that NaN, which fails every comparison, is rejected too; 30 and 600 themselves are accepted.
    if (!read || !(kept >= kScreenDpiRange[0] && kept <= kScreenDpiRange[1])) {
        return std::nullopt;
    }
    return kept;
}

void QtKeptSettings::keepScreenDpi(double dotsPerInch) {
    // The names must match those in screenDpi, or the value would be written to one place and
    // looked for in another. The range is checked on reading, not here.
    QSettings(QStringLiteral("Halvo"), QStringLiteral("Halvo"))
        .setValue(kScreenDpiKey, dotsPerInch);
}

void QtClipboard::setImage(const QImage& image) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (image.isNull()) {
        clipboard->clear();
    } else {
        clipboard->setImage(image);
    }
}

// Defined here, where QPrinter is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
QtPrintTarget::QtPrintTarget() = default;

QtPrintTarget::~QtPrintTarget() {
    // Finishes a document still open while printer_ exists, since a painter must not outlive the
    // device it paints on.
    endDocument();
}

QPrinter& QtPrintTarget::printer() {
    // The same printer is returned from then on, so what the print dialog sets on it holds for the
    // document begun later.
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setFullPage(false);
    }
    return *printer_;
}

QPainter& QtPrintTarget::beginDocument() {
    // begin also fails while the painter is active, so a second call without endDocument between
    // them throws.
    if (!painter_.begin(&printer())) {
        throw std::runtime_error("the printer could not begin the document");
    }
    return painter_;
}

void QtPrintTarget::endDocument() {
    // The test makes a repeated call harmless, such as the destructor's after a normal end.
    if (painter_.isActive()) {
        painter_.end();
    }
}

}  // namespace halvo::app
