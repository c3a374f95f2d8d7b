// A long session through the window, offscreen: hundreds of clicks of every button with the
// scroll bars at random positions in their ranges, with the process's memory before and after.

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "halvo/patterns/pattern_registry.h"

#include "scripted_services.h"
#include "test_main.h"

using halvo::app::testing::WindowFixture;

namespace {

// The window's button of each pattern of the registry, in its order, found by its caption;
// nullptr where no button shows the caption.
std::vector<QPushButton*> patternButtons(const TSDIAppForm& window) {
    const QList<QPushButton*> all = window.findChildren<QPushButton*>();
    std::vector<QPushButton*> buttons;
    for (const halvo::PatternEntry& pattern : halvo::patternRegistry()) {
        const QString caption = QString::fromLatin1(pattern.caption.data(),
                                                    static_cast<qsizetype>(pattern.caption.size()));
        const auto found = std::find_if(all.begin(), all.end(),
                                        [&](QPushButton* b) { return b->text() == caption; });
        buttons.push_back(found == all.end() ? nullptr : *found);
    }
    return buttons;
}

// A figure of this process in kB from /proc/self/status ("VmRSS", "VmHWM"; 0 where none).
long statusKilobytes(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':')) {
            return line.mid(field.size() + 1).trimmed().split(' ').front().toLong();
        }
    }
    return 0;
}

long residentKilobytes() {
    return statusKilobytes("VmRSS");
}

// Starts the peak resident figure (VmHWM) again from the present one; false where the kernel
// does not allow it.
bool resetPeakResident() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

}  // namespace

class WindowSoakTest : public QObject {
    Q_OBJECT

  private slots:
    void manyClicksLeaveMemoryFlat() {
        WindowFixture fixture;
        TSDIAppForm& window = *fixture.window;
        std::mt19937 random(20261220);
        const auto clickSome = [&](int clicks) {
            for (int i = 0; i < clicks; ++i) {
                clickOnce(window, random);
            }
        };
        clickSome(kSanitized ? 20 : 60);
        const long before = residentKilobytes();
        clickSome(kSanitized ? 60 : 600);
        const long after = residentKilobytes();
        qInfo("window soak: resident memory %ld kB after warm-up, %ld kB after the run", before,
              after);
        if (kSanitized) {
            QSKIP("AddressSanitizer's quarantine holds freed memory; growth is not measured");
        }
        QVERIFY2(after - before < 16 * 1024, "resident memory grew by 16 MB or more");
    }

    // The densest click of every pattern button (sizes 20 and 10, spacing 1, Random 10), from
    // a window that has drawn a default click: the process's peak stays within 20 MB of idle.
    void theWorstClicksKeepPeakMemoryWithin20MegabytesOfIdle() {
        WindowFixture fixture;
        TSDIAppForm& window = *fixture.window;
        QTest::mouseClick(window.Button3, Qt::LeftButton);
        if (kSanitized || !resetPeakResident()) {
            QSKIP("the peak cannot be measured here");
        }
        const long idle = residentKilobytes();
        window.ScrollBar1->setValue(20);
        window.ScrollBar2->setValue(10);
        window.ScrollBar3->setValue(1);
        window.ScrollBar5->setValue(10);
        for (QPushButton* button : patternButtons(window)) {
            QVERIFY(button != nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
        }
        const long peak = statusKilobytes("VmHWM");
        qInfo("worst clicks: resident memory %ld kB idle, peak %ld kB", idle, peak);
        QVERIFY2(peak - idle < 20 * 1024, "peak memory grew by 20 MB or more");
    }

  private:
    // Moves each scroll bar to a random position (spacing at least 4, so that a click stays
    // short) and clicks one of the buttons that draw or transfer: the patterns' and the two
    // transfers'.
    static void clickOnce(TSDIAppForm& window, std::mt19937& random) {
        const std::array<QScrollBar*, 6> bars{window.ScrollBar1, window.ScrollBar2,
                                              window.ScrollBar3, window.ScrollBar4,
                                              window.ScrollBar5, window.ScrollBar6};
        for (QScrollBar* bar : bars) {
            const int lowest = bar == window.ScrollBar3 ? 4 : bar->minimum();
            bar->setValue(std::uniform_int_distribution<int>(lowest, bar->maximum())(random));
        }
        std::vector<QPushButton*> buttons = patternButtons(window);
        buttons.push_back(window.Button1);
        buttons.push_back(window.Button5);
        QPushButton* button =
            buttons[std::uniform_int_distribution<std::size_t>(0, buttons.size() - 1)(random)];
        QVERIFY(button != nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!window.Label13->text().isEmpty());
    }
};

HALVO_APP_TEST_MAIN(WindowSoakTest)
#include "window_soak_test.moc"
