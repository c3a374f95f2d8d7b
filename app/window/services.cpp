#include "services.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <stdexcept>

namespace halvo::app {
namespace {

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
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return SaveChoice{dialog.selectedFiles().constFirst(),
                      chosenFilter(filters, dialog.selectedNameFilter())};
}

}  // namespace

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

void QtClipboard::setImage(const QImage& image) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (image.isNull()) {
        clipboard->clear();
    } else {
        clipboard->setImage(image);
    }
}

QtPrintTarget::QtPrintTarget() = default;

QtPrintTarget::~QtPrintTarget() {
    endDocument();
}

QPrinter& QtPrintTarget::printer() {
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setFullPage(false);
    }
    return *printer_;
}

QPainter& QtPrintTarget::beginDocument() {
    if (!painter_.begin(&printer())) {
        throw std::runtime_error("the printer could not begin the document");
    }
    return painter_;
}

void QtPrintTarget::endDocument() {
    if (painter_.isActive()) {
        painter_.end();
    }
}

}  // namespace halvo::app
