// Frame2 zoomed: the steps and chords, the wheel, fitting the window, and how the view maps
// picture pixels to device pixels at, below and above 100 %, on any screen scale factor (the
// suite runs this program at 1 and at 1.5).

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "halvo/io/image_io.h"
#include "halvo/patterns/bilevel_conversion.h"
#include "halvo/patterns/reprint.h"
#include "halvo/patterns/screen.h"
#include "halvo/patterns/transfers.h"
#include "scripted_services.h"
#include "test_main.h"
#include "view/area_average.h"
#include "view/frame_view.h"
#include "view/frame_zoom.h"
#include "view/low_pass.h"

using halvo::app::FrameView;
using halvo::app::testing::WindowFixture;

namespace {

// A 1600 x 1600 picture of one-pixel black and white squares: a 50 % tone.
halvo::Picture checkerboard() {
    halvo::Picture picture(halvo::kFrame2Side, halvo::kFrame2Side);
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        for (std::int32_t x = 0; x < picture.width(); ++x) {
            picture.setPixel(x, y, (x + y) % 2 == 0 ? halvo::kBlack : halvo::kWhite);
        }
    }
    return picture;
}

// A picture whose every pixel differs from its neighbours.
halvo::Picture gradient() {
    halvo::Picture picture(halvo::kFrame2Side, halvo::kFrame2Side);
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        for (std::int32_t x = 0; x < picture.width(); ++x) {
            picture.setPixel(x, y,
                             halvo::opaque(static_cast<std::uint32_t>(
                                 (x * 7 % 256) << 16 | (y * 5 % 256) << 8 | ((x + y) % 256))));
        }
    }
    return picture;
}

// What the view shows of its top-left `logical` square, in device pixels.
QImage shownDevicePixels(FrameView& view, int logical) {
    return view.grab(QRect(0, 0, logical, logical)).toImage().convertToFormat(QImage::Format_RGB32);
}

// The mean and standard deviation of a reduced view's grey, its outer 4 pixels left out.
std::pair<double, double> greySpread(const QImage& image) {
    double sum = 0;
    double squares = 0;
    int count = 0;
    for (int y = 4; y + 4 < image.height(); ++y) {
        for (int x = 4; x + 4 < image.width(); ++x) {
            const double grey = qGray(image.pixel(x, y));
            sum += grey;
            squares += grey * grey;
            ++count;
        }
    }
    const double mean = sum / count;
    return {mean, std::sqrt(std::max(0.0, squares / count - mean * mean))};
}

// A sheet reduced by `zoom` to side x side pixels by a Lanczos filter of three lobes widened
// to the reduction, as photo editors reduce pictures: the reference a preview must not exceed.
QImage lanczosReduce(const halvo::BitPicture& sheet, double zoom, int side) {
    const double scale = 1 / zoom;
    const double support = 3 * scale;
    const auto lanczos = [](double t) {
        if (std::abs(t) < 1e-9) {
            return 1.0;
        }
        if (std::abs(t) >= 3) {
            return 0.0;
        }
        const double pt = std::numbers::pi * t;
        return 3 * std::sin(pt) * std::sin(pt / 3) / (pt * pt);
    };
    struct Taps {
        int first;
        std::vector<double> weights;
    };
    std::vector<Taps> taps(static_cast<std::size_t>(side));
    for (int i = 0; i < side; ++i) {
        const double centre = (i + 0.5) * scale;
        Taps& t = taps[static_cast<std::size_t>(i)];
        t.first = std::max(0, static_cast<int>(std::floor(centre - support)));
        const int last = std::min(sheet.width() - 1, static_cast<int>(std::ceil(centre + support)));
        double total = 0;
        for (int j = t.first; j <= last; ++j) {
            t.weights.push_back(lanczos((j + 0.5 - centre) / scale));
            total += t.weights.back();
        }
        for (double& w : t.weights) {
            w /= total;
        }
    }
    const auto at = [side](int y, int x) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(side) +
               static_cast<std::size_t>(x);
    };
    std::vector<double> narrowed(at(sheet.height(), 0));
    for (int y = 0; y < sheet.height(); ++y) {
        for (int x = 0; x < side; ++x) {
            const Taps& t = taps[static_cast<std::size_t>(x)];
            double sum = 0;
            for (std::size_t n = 0; n < t.weights.size(); ++n) {
                sum += t.weights[n] * (sheet.black(t.first + static_cast<int>(n), y) ? 0 : 255);
            }
            narrowed[at(y, x)] = sum;
        }
    }
    QImage result(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        const Taps& t = taps[static_cast<std::size_t>(y)];
        for (int x = 0; x < side; ++x) {
            double sum = 0;
            for (std::size_t n = 0; n < t.weights.size(); ++n) {
                sum += t.weights[n] * narrowed[at(t.first + static_cast<int>(n), x)];
            }
            const int grey = std::clamp(static_cast<int>(std::lround(sum)), 0, 255);
            result.setPixel(x, y, qRgb(grey, grey, grey));
        }
    }
    return result;
}

}  // namespace

class WindowZoomTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<WindowFixture> fixture_;
    TSDIAppForm& window() { return *fixture_->window; }
    QScrollArea* scroller() { return window().findChild<QScrollArea*>("contentScroller"); }

    void showActive() {
        window().show();
        window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window()));
    }

    void expectZoom(double zoom) {
        QCOMPARE(window().Image2->zoom(), zoom);
        const int side =
            static_cast<int>(std::ceil(1600 * zoom / window().devicePixelRatioF() - 1e-9));
        QCOMPARE(window().Image2->size(), QSize(side, side));
        const auto* shown = window().findChild<QLabel*>(QStringLiteral("zoomReadout"));
        QVERIFY(shown != nullptr && shown->isVisible());
        QCOMPARE(shown->text(), halvo::app::zoomPercentText(zoom));
    }

  private slots:
    void init() { fixture_ = std::make_unique<WindowFixture>(); }
    void cleanup() { fixture_.reset(); }

    void chordsStepThroughTheZoomsAndCtrl0ComesBack() {
        showActive();
        window().Button3->click();
        QCOMPARE(window().Image2->zoom(), 1.0);
        for (const double zoom : {2.0, 4.0, 8.0, 8.0}) {
            QTest::keyClick(&window(), Qt::Key_Plus, Qt::ControlModifier);
            expectZoom(zoom);
        }
        QTest::keyClick(&window(), Qt::Key_0, Qt::ControlModifier);
        expectZoom(1.0);
        for (const double zoom : {0.5, 0.25, 0.125, 0.125}) {
            QTest::keyClick(&window(), Qt::Key_Minus, Qt::ControlModifier);
            expectZoom(zoom);
        }
        QTest::keyClick(&window(), Qt::Key_Equal, Qt::ControlModifier);
        expectZoom(0.25);
        QTest::keyClick(&window(), Qt::Key_0, Qt::ControlModifier);
        if (window().devicePixelRatioF() == 1.0) {
            QCOMPARE(scroller()->widget()->size(), QSize(1828, 1670 - 33));
            QCOMPARE(window().Image2->geometry(), QRect(228, 70 - 33, 1600, 1600));
        }
        QCOMPARE(fixture_->dialogs->log, QStringList());
    }

    void theStatusBarsZoomIsAPercentToATenth() {
        QCOMPARE(halvo::app::zoomPercentText(0.125), QStringLiteral("12.5 %"));
        QCOMPARE(halvo::app::zoomPercentText(1.0), QStringLiteral("100 %"));
        QCOMPARE(halvo::app::zoomPercentText(0.34719), QStringLiteral("34.7 %"));
        QCOMPARE(halvo::app::zoomPercentText(7.9999), QStringLiteral("800 %"));
    }

    void ctrlWheelZoomsAboutThePointer() {
        showActive();
        window().Button2->click();
        FrameView& view = *window().Image2;
        const QPoint pointer(150, 100);
        const QPoint onScreen = view.mapToGlobal(pointer);
        const auto turn = [&](int angle) {
            const QPointF at = view.mapFromGlobal(onScreen);
            QWheelEvent event(at, QPointF(onScreen), QPoint(), QPoint(0, angle), Qt::NoButton,
                              Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&view, &event);
        };
        turn(120);
        expectZoom(2.0);
        // The picture point that was under the pointer is under it still.
        QCOMPARE(view.mapFromGlobal(onScreen), pointer * 2);
        turn(-240);
        expectZoom(0.5);
        turn(60);
        expectZoom(0.5);
        const int scrolled = scroller()->verticalScrollBar()->value();
        QWheelEvent plain(QPointF(10, 10), QPointF(view.mapToGlobal(QPoint(10, 10))), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &plain);
        expectZoom(0.5);
        QCOMPARE(scroller()->verticalScrollBar()->value(), scrolled);
    }

    void fitShowsTheWholeFrame_data() {
        QTest::addColumn<QSize>("windowSize");
        QTest::newRow("start-up size") << QSize(743, 518);
        QTest::newRow("narrow") << QSize(460, 700);
        QTest::newRow("large") << QSize(1900, 1100);
    }
    void fitShowsTheWholeFrame() {
        QFETCH(QSize, windowSize);
        window().resize(windowSize);
        showActive();
        window().Button7->click();
        QTest::keyClick(&window(), Qt::Key_9, Qt::ControlModifier);
        const QWidget* viewport = scroller()->viewport();
        const QRect frame(window().Image2->mapTo(viewport, QPoint(0, 0)), window().Image2->size());
        QVERIFY2(viewport->rect().contains(frame), qPrintable(QStringLiteral("%1 x %2 at %3, %4")
                                                                  .arg(frame.width())
                                                                  .arg(frame.height())
                                                                  .arg(frame.x())
                                                                  .arg(frame.y())));
        // As large as fits: one side of the frame fills the room, or the zoom is a whole one.
        const double zoom = window().Image2->zoom();
        QVERIFY(zoom == std::floor(zoom) || frame.width() >= viewport->width() - 1 ||
                frame.height() >= viewport->height() - 1);
        QTest::keyClick(&window(), Qt::Key_Plus, Qt::ControlModifier);
        QVERIFY(window().Image2->zoom() > zoom);
    }

    void printSizeShowsTheFrameAtItsSizeOnPaper() {
        showActive();
        window().Button6->click();
        QTest::keyClick(&window(), Qt::Key_8, Qt::ControlModifier);
        const QScreen* screen = window().Image2->screen();
        // 1600 pixels at 96 dpi are 16 2/3 inches, in the screen's own inches.
        const double inches = window().Image2->width() / screen->physicalDotsPerInch();
        QVERIFY2(std::abs(inches - 1600.0 / 96.0) < 0.02, qPrintable(QString::number(inches)));
        QTest::keyClick(&window(), Qt::Key_0, Qt::ControlModifier);
        expectZoom(1.0);
    }

    // Ctrl+Shift+8 matches the screen to a ruler; the match is kept, and the print size (and a
    // later match) start from it. A cancelled ruler changes nothing.
    void aMatchedRulerIsKeptAndSetsThePrintSize() {
        showActive();
        window().Button6->click();
        const double reported = window().Image2->screen()->physicalDotsPerInch();
        const double ratio = window().devicePixelRatioF();
        fixture_->dialogs->rulerAnswers = {std::nullopt, 120.0, std::nullopt};
        QTest::keyClick(&window(), Qt::Key_8, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(fixture_->settings->kept, std::optional<double>());
        QCOMPARE(window().Image2->zoom(), 1.0);
        QTest::keyClick(&window(), Qt::Key_8, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(fixture_->settings->kept, std::optional<double>(120.0));
        expectZoom(120.0 * ratio / 96.0);
        QTest::keyClick(&window(), Qt::Key_0, Qt::ControlModifier);
        QTest::keyClick(&window(), Qt::Key_8, Qt::ControlModifier);
        expectZoom(120.0 * ratio / 96.0);
        QTest::keyClick(&window(), Qt::Key_8, Qt::ControlModifier | Qt::ShiftModifier);
        const QString asked = QStringLiteral("ruler %1").arg(reported);
        QCOMPARE(fixture_->dialogs->log, (QStringList{asked, asked, QStringLiteral("ruler 120")}));
    }

    // Ctrl+7 asks for the reduction and the printer's dpi (at first 80 % and the picture's own)
    // and shows the picture as that printer's raster holds it, at its printed size; any other
    // zoom ends the proof.
    void aReducedPrintIsReprintedOnThePrintersGrid() {
        showActive();
        window().Button3->click();
        QVERIFY(window().frame2().bitsIfBilevel() != nullptr);
        const halvo::BitPicture frame = *window().frame2().bitsIfBilevel();
        const auto imageOf = [](const halvo::BitPicture& bits) {
            return halvo::io::toQImage(halvo::pictureOf(bits));
        };
        const auto shown = [this] {
            return window().Image2->shownImage().convertToFormat(QImage::Format_RGB32);
        };
        QTest::keyClick(&window(), Qt::Key_8, Qt::ControlModifier);
        const double printed = window().Image2->zoom();
        fixture_->dialogs->reducedPrintAnswers = {halvo::app::ReducedPrint{80, 96}};
        QTest::keyClick(&window(), Qt::Key_7, Qt::ControlModifier);
        QCOMPARE(fixture_->dialogs->log, QStringList{QStringLiteral("reduced 80 % at 96 dpi")});
        QVERIFY(window().Image2->showsReprint());
        QCOMPARE(window().Image2->zoom(), printed);
        QCOMPARE(window().Image2->frameSize(), QSize(1280, 1280));
        QVERIFY(shown() == imageOf(halvo::reprinted(frame, 0.8).value()));
        QTest::keyClick(&window(), Qt::Key_0, Qt::ControlModifier);
        QVERIFY(!window().Image2->showsReprint());
        QVERIFY(shown() == imageOf(frame));

        // Half the size on a printer of twice the frame's dpi holds the frame's own pixels,
        // shown at half its printed size through the low-pass filter.
        auto* zoom = window().findChild<halvo::app::FrameZoom*>();
        zoom->zoomToReducedPrint(50, 192);
        QVERIFY(shown() == imageOf(frame));
        QCOMPARE(window().Image2->zoom(), printed / 2);
        QVERIFY(window().Image2->zoom() < 1.0);
        const QImage view = window().Image2->grab(QRect(0, 0, 200, 200)).toImage();
        int greys = 0;
        for (int y = 0; y < view.height(); ++y) {
            for (int x = 0; x < view.width(); ++x) {
                const QRgb c = view.pixel(x, y);
                greys += c != qRgb(0, 0, 0) && c != qRgb(255, 255, 255) ? 1 : 0;
            }
        }
        QVERIFY(greys > 100);
    }

    // From 100 % up, each device pixel shows the picture pixel it falls in, a square of zoom x
    // zoom device pixels at a whole zoom (1 x 1 at 100 %, on any scale factor); below, a 50 %
    // tone of single pixels shows as its grey.
    void viewsMapPicturePixelsToDevicePixels_data() {
        QTest::addColumn<double>("zoom");
        for (const double zoom : {1.0, 2.0, 4.0, 8.0, 1.5, 0.5, 0.25, 0.125}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %").arg(zoom * 100))) << zoom;
        }
    }
    void viewsMapPicturePixelsToDevicePixels() {
        QFETCH(double, zoom);
        const bool reduced = zoom < 1.0;
        halvo::Frame frame(halvo::kFrame2Side, halvo::kFrame2Side);
        frame.replacePicture(reduced ? checkerboard() : gradient());
        FrameView view(frame, nullptr);
        view.setZoom(zoom);
        view.resize(view.zoomedSize());
        view.refresh();
        const QImage shown = shownDevicePixels(view, std::min(300, view.zoomedSize().width()));
        const int side = std::min(shown.width(), static_cast<int>(1600 * zoom));
        QVERIFY(side >= 200);
        const halvo::Picture& picture = frame.picture();
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                if (reduced) {
                    // 127.5 through the filter, its weights cut off at the frame's edges.
                    const int grey = qGray(shown.pixel(x, y));
                    const int slack = std::min(x, y) < 4 ? 4 : 1;
                    if (std::abs(2 * grey - 255) > 2 * slack) {
                        QFAIL(qPrintable(QStringLiteral("device pixel (%1, %2) is grey %3")
                                             .arg(x)
                                             .arg(y)
                                             .arg(grey)));
                    }
                    continue;
                }
                const QRgb expected =
                    picture.pixel(static_cast<int>(x / zoom), static_cast<int>(y / zoom));
                if (shown.pixel(x, y) != expected) {
                    QFAIL(qPrintable(QStringLiteral("device pixel (%1, %2) is %3")
                                         .arg(x)
                                         .arg(y)
                                         .arg(shown.pixel(x, y), 8, 16)));
                }
            }
        }
    }

    // The 80 % proof of a 20 % tone at 60 lines and 45 degrees, 600 dpi, on a 96 dpi screen
    // reads as its grey: it swings no more than a Lanczos reduction of the same sheet does,
    // where the plain area average shows a plaid of the screen beating with the view's pixels.
    void aReducedToneShowsItsGreyWithoutPlaid() {
        constexpr int kSide = 1600;
        constexpr double kZoom = 96.0 / 600.0 * 0.8;
        const auto screen =
            halvo::ToneScreen::make({60, 600, 45, 20, halvo::SpotShape::Round}).value();
        const halvo::BitPicture sheet = halvo::renderTone(screen, kSide, kSide).value();
        const int out = static_cast<int>(kSide * kZoom);
        const QRect view(0, 0, out, out);
        const auto [filteredMean, filteredSpread] =
            greySpread(halvo::app::lowPassReduce(sheet, view, kZoom));
        const auto [boxMean, boxSpread] = greySpread(halvo::app::areaAverage(sheet, view, kZoom));
        const double lanczosSpread = greySpread(lanczosReduce(sheet, kZoom, out)).second;
        QVERIFY2(std::abs(filteredMean - 0.8 * 255) < 1.0,
                 qPrintable(QString::number(filteredMean)));
        QVERIFY2(
            filteredSpread <= lanczosSpread,
            qPrintable(
                QStringLiteral("%1 against Lanczos %2").arg(filteredSpread).arg(lanczosSpread)));
        QVERIFY2(
            boxSpread > 2 * lanczosSpread,
            qPrintable(
                QStringLiteral("box %1 against Lanczos %2").arg(boxSpread).arg(lanczosSpread)));
    }

    void areaAveragingWeighsPartsOfPixels() {
        QImage row(3, 2, QImage::Format_RGB32);
        row.fill(Qt::white);
        row.setPixel(0, 0, qRgb(0, 0, 0));
        row.setPixel(0, 1, qRgb(0, 0, 0));
        row.setPixel(2, 1, qRgb(0, 90, 0));
        const QImage reduced = halvo::app::areaAverage(row, QSize(2, 1));
        QCOMPARE(reduced.size(), QSize(2, 1));
        // Left: two thirds pixel 0 and one third pixel 1, in both rows: 255 / 3.
        QCOMPARE(reduced.pixel(0, 0), qRgb(85, 85, 85));
        // Right: one third pixel 1 and two thirds pixel 2, averaged over the white row and the
        // row whose last pixel is dark green: red (255 + 85) / 2, green (255 + 145) / 2.
        QCOMPARE(reduced.pixel(1, 0), qRgb(170, 200, 170));
        QVERIFY(halvo::app::areaAverage(QImage(), QSize(1, 1)).isNull());
    }

    // A one-bit sheet averaged straight from its bits, for any part of the view, gives the
    // greys the image's own averaging gives.
    void sheetsAverageFromTheirBitsAsImagesDo_data() {
        QTest::addColumn<double>("zoom");
        QTest::newRow("5 %") << 0.05;
        QTest::newRow("12.5 %") << 0.125;
        QTest::newRow("30 %") << 0.3;
        QTest::newRow("55 %") << 0.55;
    }
    void sheetsAverageFromTheirBitsAsImagesDo() {
        QFETCH(double, zoom);
        constexpr int kWidth = 400;
        constexpr int kHeight = 240;
        halvo::BitPicture bits = halvo::BitPicture::blank(kWidth, kHeight).value();
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        std::uint32_t state = 12345;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                state = state * 1103515245U + 12345U;
                const bool black = ((state >> 16) % 3) == 0 || (x / 7 + y / 5) % 4 == 0;
                bits.setBlack(x, y, black);
                image.setPixel(x, y, black ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
            }
        }
        const QSize size(static_cast<int>(std::lround(kWidth * zoom)),
                         static_cast<int>(std::lround(kHeight * zoom)));
        const QImage expected = halvo::app::areaAverage(image, size);
        const QImage whole = halvo::app::areaAverage(bits, QRect(QPoint(0, 0), size), zoom);
        const QRect part(size.width() / 3, size.height() / 4, size.width() / 2, size.height() / 2);
        const QImage piece = halvo::app::areaAverage(bits, part, zoom);
        int greys = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const int want = qGray(expected.pixel(x, y));
                QVERIFY(std::abs(qGray(whole.pixel(x, y)) - want) <= 1);
                greys += want > 0 && want < 255 ? 1 : 0;
                if (part.contains(x, y)) {
                    QCOMPARE(piece.pixel(x - part.left(), y - part.top()), whole.pixel(x, y));
                }
            }
        }
        QVERIFY(greys > size.width() * size.height() / 2);
    }
};

HALVO_APP_TEST_MAIN(WindowZoomTest)
#include "window_zoom_test.moc"
