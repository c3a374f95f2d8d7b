#include "halvo/io/image_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "decoder_messages.h"
#include "halvo/io/file_names.h"
#include "picture_checks.h"
#include "picture_files.h"
#include "system/posix_files.h"
#include "system/safe_save.h"

namespace halvo::io {
namespace {

constexpr QRgb kOpaque = 0xFF000000U;

// Enough for a kMaxPictureSide-square picture decoded at 64 bits a pixel; the side limit is
// what bounds a load, not Qt's smaller default.
constexpr int kAllocationLimitMiB = 2048;

// Larger than any file a picture within the side limit needs (a 16384-square PPM of 16-bit
// samples is 1.5 GiB); a larger file is refused before it is read.
constexpr std::int64_t kMaxFileBytes = (std::int64_t{3} << 29) + (std::int64_t{1} << 20);

LoadError cannotOpen(const QString& path, const QString& reason) {
    return {LoadError::Kind::CannotOpen,
            QCoreApplication::translate("halvo::io::Load", "Cannot open \"%1\": %2.")
                .arg(shownName(path), reason)};
}

}  // namespace

LoadError notAPicture(const QString& path, const QString& reason) {
    return {LoadError::Kind::NotAPicture,
            QCoreApplication::translate("halvo::io::Load",
                                        "\"%1\" is not a picture Halvo can load: %2.")
                .arg(shownName(path), reason)};
}

LoadError noMemoryFor(const QString& path) {
    return {LoadError::Kind::NoMemory,
            QCoreApplication::translate("halvo::io::Load",
                                        "\"%1\" does not fit in the memory available.")
                .arg(shownName(path))};
}

LoadError decoderDamage(const QString& path, const QString& said) {
    return notAPicture(
        path,
        QCoreApplication::translate("halvo::io::Load", "its decoder reports damage: %1").arg(said));
}

namespace {

// Opens path without waiting (a FIFO without a writer would block an ordinary open) and
// refuses anything but a regular file before a byte is read.
std::variant<posix::Descriptor, LoadError> openRegular(const QString& path) {
    posix::Descriptor fd(
        ::open(bytesOfName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    if (!fd.valid()) {
        // A socket cannot be opened at all (ENXIO): say what it is rather than why open failed.
        const int error = errno;
        if (::stat(bytesOfName(path).constData(), &info) == 0 && posix::notRegular(info.st_mode)) {
            return cannotOpen(
                path, QCoreApplication::translate("halvo::io::Load", "it is %1, not a regular file")
                          .arg(*posix::notRegular(info.st_mode)));
        }
        return cannotOpen(path, error == ENOENT
                                    ? QCoreApplication::translate("halvo::io::Load", "no such file")
                                    : posix::reasonFor(error));
    }
    if (::fstat(fd.get(), &info) != 0) {
        return cannotOpen(path, posix::reasonFor(errno));
    }
    if (auto kind = posix::notRegular(info.st_mode)) {
        return cannotOpen(
            path, QCoreApplication::translate("halvo::io::Load", "it is %1, not a regular file")
                      .arg(*kind));
    }
    if (info.st_size > kMaxFileBytes) {
        return notAPicture(
            path,
            QCoreApplication::translate(
                "halvo::io::Load", "the file is %1 bytes, more than any picture Halvo loads needs")
                .arg(info.st_size));
    }
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

std::variant<QByteArray, LoadError> readPictureFile(const QString& path) {
    auto opened = openRegular(path);
    if (auto* error = std::get_if<LoadError>(&opened)) {
        return std::move(*error);
    }
    const int fd = std::get<posix::Descriptor>(opened).get();
    QByteArray bytes;
    constexpr qsizetype kChunk = 1 << 20;
    for (;;) {
        const qsizetype at = bytes.size();
        if (at > kMaxFileBytes) {
            return notAPicture(
                path, QCoreApplication::translate(
                          "halvo::io::Load", "the file grew past any picture's size while read"));
        }
        bytes.resize(at + kChunk);
        const ssize_t n = ::read(fd, bytes.data() + at, kChunk);
        if (n < 0 && errno == EINTR) {
            bytes.resize(at);
            continue;
        }
        if (n < 0) {
            return cannotOpen(path, posix::reasonFor(errno));
        }
        bytes.resize(at + n);
        if (n == 0) {
            return bytes;
        }
    }
}

std::optional<QString> sizeProblem(QSize size) {
    if (size.width() <= 0 || size.height() <= 0) {
        return QCoreApplication::translate("halvo::io::Load", "it has no pixels (%1 x %2)")
            .arg(size.width())
            .arg(size.height());
    }
    if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide) {
        return QCoreApplication::translate("halvo::io::Load",
                                           "it is %1 x %2 pixels, larger than the limit of %3 x %3")
            .arg(size.width())
            .arg(size.height())
            .arg(kMaxPictureSide);
    }
    return std::nullopt;
}

namespace {

// The reason for a failed or damaged decode, with what the decoders said folded in.
QString decoderReason(const QString& reason, const QStringList& said) {
    return said.isEmpty() ? reason
                          : QStringLiteral("%1 (%2)").arg(reason, said.join(QLatin1String("; ")));
}

// Qt's reader on the file's bytes, after the checks of its structure.
std::variant<QImage, QString> decodeChecked(const QByteArray& file) {
    QByteArray bytes = file;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImageReader::setAllocationLimit(kAllocationLimitMiB);
    const QByteArray format = reader.format();
    if (format.isEmpty()) {
        return QCoreApplication::translate(
            "halvo::io::Load",
            "it holds no picture of a kind Halvo reads (BMP, PNG, JPEG, GIF, PBM, PGM, PPM)");
    }
    if (!checks::isReadFormat(format)) {
        return QCoreApplication::translate(
                   "halvo::io::Load",
                   "Halvo does not read %1 files, whose damage Qt's reader does not "
                   "report (it reads BMP, PNG, JPEG, GIF, PBM, PGM and PPM)")
            .arg(QString::fromLatin1(format.toUpper()));
    }
    if (auto problem = checks::fileProblem(file, format)) {
        return *problem;
    }
    const QSize announced = reader.size();
    if (announced.isValid()) {
        if (auto problem = sizeProblem(announced)) {
            return *problem;
        }
    }
    QImage image;
    if (format == "bmp" && checks::isRunLengthBmp(file)) {
        // Run-length data may legally skip pixels, which Qt's reader leaves as it found them:
        // it decodes into an image of this size and format when given one, so give it a
        // cleared one, and skipped pixels take the palette's first colour.
        image = QImage(announced, QImage::Format_Indexed8);
        image.fill(0);
    }
    if (!reader.read(&image)) {
        return reader.errorString();
    }
    if (format == "bmp" && checks::hasWideBitFields(file)) {
        // Qt's reader has taken the file as it takes any (so its judgement of the headers
        // stands) but turned the wide channels black: their colours are unpacked here.
        image = checks::decodeWideBitFields(file);
    }
    if (auto problem = checks::decodedProblem(image)) {
        return *problem;
    }
    if (auto problem = sizeProblem(image.size())) {
        return *problem;
    }
    return image;
}

}  // namespace

std::variant<QImage, LoadError> decodePictureFile(const QString& path, const QByteArray& file) {
    DecoderMessages messages;
    const auto decoded = decodeChecked(file);
    const QStringList said = messages.finish();
    if (const auto* problem = std::get_if<QString>(&decoded)) {
        return notAPicture(path, decoderReason(*problem, said));
    }
    const auto damage = std::find_if(said.begin(), said.end(), reportsDamage);
    if (damage != said.end()) {
        return decoderDamage(path, *damage);
    }
    return std::get<QImage>(decoded);
}

QImage viewOf(const Picture& picture) {
    if (picture.empty()) {
        return {};
    }
    return {reinterpret_cast<const uchar*>(picture.pixels().data()), picture.width(),
            picture.height(), static_cast<qsizetype>(picture.width()) * 4, QImage::Format_RGB32};
}

QImage toQImage(const Picture& picture) {
    QImage image(picture.width(), picture.height(), QImage::Format_RGB32);
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        const auto source = picture.row(y);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::transform(source.begin(), source.end(), line, [](Colour c) { return c | kOpaque; });
    }
    return image;
}

Picture fromQImage(const QImage& image) {
    const bool direct =
        image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
    const QImage straight = direct ? image : image.convertToFormat(QImage::Format_ARGB32);
    Picture picture(straight.width(), straight.height());
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        std::transform(line, line + picture.width(), picture.row(y).begin(),
                       [](QRgb p) { return Colour{p | kOpaque}; });
    }
    return picture;
}

std::variant<QImage, LoadError> loadImage(const QString& path) {
    auto file = readPictureFile(path);
    if (auto* error = std::get_if<LoadError>(&file)) {
        return std::move(*error);
    }
    return decodePictureFile(path, std::get<QByteArray>(file));
}

std::variant<Picture, LoadError> loadPicture(const QString& path) {
    auto image = loadImage(path);
    if (auto* error = std::get_if<LoadError>(&image)) {
        return std::move(*error);
    }
    return fromQImage(std::get<QImage>(image));
}

std::optional<QString> probeWritable(const QString& path) {
    return probeTarget(path);
}

std::optional<QString> savePicture(const Picture& picture, const QString& path,
                                   const QByteArray& format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(toQImage(picture))) {
        return cannotWrite(path, writer.errorString());
    }
    return writeFile(path, bytes);
}

}  // namespace halvo::io
