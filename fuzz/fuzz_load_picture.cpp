// Bytes written to a .bmp file and opened into Frame1 as the window's open command does. A
// refused file must say why. A file must not load when Qt's own reader, reading it alone,
// fails or reports through its warnings that the data ended early or is damaged (libjpeg's
// "Premature end of JPEG file" and "Corrupt JPEG data", libpng's IDAT and palette warnings).
// A picture that loads must load the same again (pixels a reader
// leaves unwritten hold whatever the heap held, which the sanitizer's allocator does not
// overwrite here), and goes through "F1->F2", "F2->F1" (ratios taken from the bytes' sum) and
// the copy of Frame1 to the clipboard image, which must give back Frame1 pixel for pixel.
// Pictures within the side limit but of more than kLargestArea pixels are skipped: a run-length
// BMP of 70 bytes can hold 16384 x 16384, which takes seconds and gigabytes to load here.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <utility>
#include <variant>

#include "fuzz_input.h"
#include "halvo/io/image_io.h"
#include "halvo/patterns/frame.h"
#include "halvo/patterns/parameters.h"
#include "halvo/patterns/transfers.h"

namespace {

constexpr std::int64_t kLargestArea = std::int64_t{4096} * 4096;

[[noreturn]] void fail(const char* what) {
    halvo::fuzz::fail("fuzz_load_picture", what);
}

// The file each input is written to: one per process, so that parallel jobs do not meet.
const QString& inputPath() {
    static const QString path = halvo::fuzz::inputPathFor(QStringLiteral("halvo-fuzz-%1.bmp"));
    return path;
}

void writeInput(const std::uint8_t* data, std::size_t size) {
    halvo::fuzz::writeInput(inputPath(), data, size, "fuzz_load_picture");
}

// A value from range.minimum to range.maximum, inclusive, picked by n.
std::int32_t within(const halvo::ParameterRange& range, std::uint32_t n) {
    const auto span = static_cast<std::uint32_t>(range.maximum - range.minimum + 1);
    return range.minimum + static_cast<std::int32_t>(n % span);
}

// Whether Qt announces a picture the loader would take but that is too large to fuzz with.
bool tooLargeToFuzz() {
    const QSize size = QImageReader(inputPath()).size();
    const bool loadable =
        size.width() <= halvo::io::kMaxPictureSide && size.height() <= halvo::io::kMaxPictureSide;
    return loadable && std::int64_t{size.width()} * size.height() > kLargestArea;
}

QStringList* heard = nullptr;

void hear(QtMsgType /*type*/, const QMessageLogContext& /*context*/, const QString& message) {
    if (heard != nullptr) {
        heard->append(message);
    }
}

bool saysDataIsMissing(const QString& message) {
    const Qt::CaseSensitivity any = Qt::CaseInsensitive;
    return message.contains(QLatin1String("premature end"), any) ||
           message.contains(QLatin1String("corrupt jpeg"), any) ||
           message.contains(QLatin1String("extraneous bytes"), any) ||
           (message.contains(QLatin1String("libpng")) &&
            (message.contains(QLatin1String("IDAT")) ||
             message.contains(QLatin1String("palette"))));
}

// Whether Qt's reader, on the file alone, fails or says that its data ends early or is damaged.
bool qtReportsAnEarlyEnd() {
    QStringList messages;
    heard = &messages;
    const QtMessageHandler previous = qInstallMessageHandler(&hear);
    QImageReader reader(inputPath());
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(2048);
    QImage image;
    const bool read = reader.read(&image);
    qInstallMessageHandler(previous);
    heard = nullptr;
    return !read || std::any_of(messages.begin(), messages.end(), saysDataIsMissing);
}

void useLoaded(halvo::Picture picture, std::uint32_t sum) {
    if (picture.empty() || picture.width() > halvo::io::kMaxPictureSide ||
        picture.height() > halvo::io::kMaxPictureSide) {
        fail("a loaded picture outside the size limits");
    }
    halvo::Frame frame1(halvo::kFrame1Side, halvo::kFrame1Side);
    halvo::Frame frame2(halvo::kFrame2Side, halvo::kFrame2Side);
    frame1.replacePicture(std::move(picture));
    halvo::tileAcross(frame1, frame2, within(halvo::kTileRatioRange, sum));
    halvo::copyCorner(frame2, frame1, within(halvo::kCornerRatioRange, sum / 5));
    const QImage clipboard = halvo::io::toQImage(frame1.picture());
    if (!(halvo::io::fromQImage(clipboard) == frame1.picture())) {
        fail("the clipboard image differs from Frame1");
    }
}

}  // namespace

// Fresh heap blocks keep the bytes of the blocks they were before, rather than a fixed fill.
extern "C" const char* __asan_default_options() {
    return "max_malloc_fill_size=0";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    // Qt's warnings outside the loader (the size probe, the second reading) are dropped.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    writeInput(data, size);
    if (tooLargeToFuzz()) {
        return 0;
    }
    auto loaded = halvo::io::loadPicture(inputPath());
    if (const auto* error = std::get_if<halvo::io::LoadError>(&loaded)) {
        if (error->message.isEmpty()) {
            fail("a refused file without a reason");
        }
        return 0;
    }
    if (qtReportsAnEarlyEnd()) {
        fail("a file was accepted whose decoder reported an early end or damage");
    }
    const auto again = halvo::io::loadPicture(inputPath());
    const auto* picture = std::get_if<halvo::Picture>(&again);
    if (picture == nullptr || !(*picture == std::get<halvo::Picture>(loaded))) {
        fail("the same file loaded twice gave different results");
    }
    const std::uint32_t sum = std::accumulate(data, data + size, std::uint32_t{0});
    useLoaded(std::get<halvo::Picture>(std::move(loaded)), sum);
    return 0;
}
