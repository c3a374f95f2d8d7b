#pragma once

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include "window/SDIMain.h"
#include "window/services.h"

namespace halvo::app::testing {

// The user's answers, given in advance, and a log of every dialog and box in the order shown:
// "open <filter>", "retry <caption>: <text>", "save <filter>;<filter>...", "message <text>",
// "about <title>: <text>", "print".
// A null path answers a file dialog with Cancel. A dialog without a scripted answer logs
// "unexpected ..." and is cancelled.
class ScriptedDialogs final : public UserDialogs {
  public:
    std::deque<QString> openAnswers;
    std::deque<QString> saveAnswers;
    // The filter selected with each confirmed save, in the order of the filters offered; the
    // first while none is scripted.
    std::deque<qsizetype> saveFilterAnswers;
    std::deque<bool> retryAnswers;
    std::deque<bool> printAnswers;
    // The resolution each ruler is matched at; nullopt answers Cancel.
    std::deque<std::optional<double>> rulerAnswers;
    // The settings each reduced print proof is given; nullopt answers Cancel.
    std::deque<std::optional<ReducedPrint>> reducedPrintAnswers;
    QStringList log;

    std::optional<QString> openFile(QWidget*, const FileFilter& filter) override {
        return chosen(next(openAnswers, QStringLiteral("open ") + describe(filter), QString()));
    }
    bool askRetry(QWidget*, const QString& text, const QString& caption) override {
        return next(retryAnswers, QStringLiteral("retry %1: %2").arg(caption, text), false);
    }
    std::optional<SaveChoice> saveFile(QWidget*, const QList<FileFilter>& filters) override {
        QStringList described;
        for (const FileFilter& filter : filters) {
            described << describe(filter);
        }
        const std::optional<QString> path = chosen(next(
            saveAnswers, QStringLiteral("save ") + described.join(QLatin1Char(';')), QString()));
        if (!path) {
            return std::nullopt;
        }
        qsizetype filter = 0;
        if (!saveFilterAnswers.empty()) {
            filter = saveFilterAnswers.front();
            saveFilterAnswers.pop_front();
        }
        return SaveChoice{*path, filter};
    }
    void showMessage(QWidget*, const QString& text) override {
        log << QStringLiteral("message ") + text;
    }
    void showAbout(QWidget*, const QString& title, const QString& text) override {
        log << QStringLiteral("about %1: %2").arg(title, text);
    }
    bool runPrintDialog(QWidget*, QPrinter&) override {
        return next(printAnswers, QStringLiteral("print"), false);
    }
    std::optional<ReducedPrint> askReducedPrint(QWidget*, ReducedPrint current) override {
        return next(
            reducedPrintAnswers,
            QStringLiteral("reduced %1 % at %2 dpi").arg(current.percent).arg(current.outputDpi),
            std::optional<ReducedPrint>());
    }
    std::optional<double> matchScreenRuler(QWidget*, double dotsPerInch) override {
        return next(rulerAnswers, QStringLiteral("ruler %1").arg(dotsPerInch),
                    std::optional<double>());
    }

  private:
    static std::optional<QString> chosen(const QString& path) {
        if (path.isNull()) {
            return std::nullopt;
        }
        return path;
    }

    static QString describe(const FileFilter& filter) {
        return filter.description + QLatin1Char('|') + filter.pattern;
    }

    template <typename Answer>
    Answer next(std::deque<Answer>& answers, const QString& entry,
                std::type_identity_t<Answer> whenUnexpected) {
        if (answers.empty()) {
            log << QStringLiteral("unexpected ") + entry;
            return whenUnexpected;
        }
        log << entry;
        Answer answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }
};

// A printer whose one page is a white picture in memory, one pixel per device pixel; it can be
// told to fail when the document begins.
class ImagePrintTarget final : public PrintTarget {
  public:
    static constexpr int kPageSide = 3400;

    QImage page{kPageSide, kPageSide, QImage::Format_RGB32};
    bool failToBegin = false;
    int documentsBegun = 0;
    int endCalls = 0;
    // Run as a begun document ends, while the window is still printing.
    std::function<void()> whenEnding;

    ImagePrintTarget() { page.fill(Qt::white); }
    ~ImagePrintTarget() override { endDocument(); }

    QPrinter& printer() override { return printer_; }
    QPainter& beginDocument() override {
        if (failToBegin) {
            throw std::runtime_error("no paper");
        }
        painter_.begin(&page);
        ++documentsBegun;
        return painter_;
    }
    void endDocument() override {
        ++endCalls;
        if (painter_.isActive() && whenEnding) {
            whenEnding();
        }
        if (painter_.isActive()) {
            painter_.end();
        }
    }

  private:
    QPrinter printer_;
    QPainter painter_;
};

// How ScriptedDialogs logs the save dialog: the filters of every kind Halvo writes (TIFF only
// where Qt's plugins write it), then all files.
inline QString saveDialogEntry() {
    return QStringLiteral(
        "save PNG 画像|*.png;BMP 画像|*.bmp;TIFF 画像|*.tif *.tiff;"
        "SVG 図形|*.svg;PDF 文書|*.pdf;すべてのファイル(*.*)|*.*");
}

// A dot-count label that shows nothing, for patterns a test draws itself.
class NoDots final : public halvo::DotCountDisplay {
  public:
    void ShowDotCount(std::int32_t /*n*/) override {}
};

// The second every window under test seeds its random source with.
inline constexpr std::int64_t kTestSecond = 1'700'000'000;

// A window with scripted dialogs, the image printer (or the given one), the real clipboard and
// a clock that stands at kTestSecond.
// Settings kept in memory for one test, as if in the user's settings file.
class KeptInMemory final : public KeptSettings {
  public:
    std::optional<double> kept;
    std::optional<double> screenDpi() const override { return kept; }
    void keepScreenDpi(double dotsPerInch) override { kept = dotsPerInch; }
};

struct WindowFixture {
    explicit WindowFixture(std::unique_ptr<PrintTarget> printer = nullptr) {
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        if (!printer) {
            auto image = std::make_unique<ImagePrintTarget>();
            imagePrinter = image.get();
            printer = std::move(image);
        }
        auto inMemory = std::make_unique<KeptInMemory>();
        settings = inMemory.get();
        Services services;
        services.dialogs = std::move(scripted);
        services.settings = std::move(inMemory);
        services.printTarget = std::move(printer);
        window = std::make_unique<TSDIAppForm>(std::move(services), [] { return kTestSecond; });
    }

    ScriptedDialogs* dialogs = nullptr;
    ImagePrintTarget* imagePrinter = nullptr;
    KeptInMemory* settings = nullptr;
    std::unique_ptr<TSDIAppForm> window;
};

}  // namespace halvo::app::testing
