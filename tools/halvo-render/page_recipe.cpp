#include "page_recipe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringList>

#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "halvo/io/art_darkness.h"
#include "halvo/io/file_names.h"
#include "halvo/io/frame_export.h"
#include "halvo/io/line_art.h"
#include "halvo/patterns/sheet.h"
#include "halvo/patterns/tone_settings.h"
#include "halvo/patterns/transfers.h"
#include "print_options.h"

namespace halvo::render {
namespace {

constexpr double kCmPerInch = 2.54;
// The values a recipe's number may take, bounds included: the tone's own settings where it has
// them.
struct DecimalRange {
    double minimum;
    double maximum;
};
constexpr DecimalRange rangeOf(const DecimalSetting& setting) {
    return {setting.minimum, setting.maximum};
}
constexpr DecimalRange kPercent = rangeOf(kValueSetting);
constexpr DecimalRange kLpiRange = rangeOf(kLpiSetting);
constexpr DecimalRange kLpcmRange{kLpiSetting.minimum / kCmPerInch,
                                  kLpiSetting.maximum / kCmPerInch};
constexpr DecimalRange kDotGainPoints = rangeOf(kDotGainSetting);
constexpr DecimalRange kKeepSolidPercent = rangeOf(kKeepSolidSetting);
constexpr DecimalRange kDpiRange{io::kMinDpi, io::kMaxDpi};
constexpr DecimalRange kCloseGapRange{0, kMaxCloseGap};

const QStringList kPageKeys{"lines", "dpi", "close_gap", "fills"};
const QStringList kFillKeys{"at",    "mask", "rect",      "lpi", "lpcm",     "value",     "angle",
                            "shape", "snap", "gradation", "art", "dot_gain", "keep_solid"};
const QStringList kGradationKeys{"from", "to", "direction", "radial"};
// A recipe without lines and fills is a flat sheet, its tone's keys at the top.
const QStringList kSheetKeys{"dpi",   "sheet", "lpi",       "lpcm", "value",    "angle",
                             "shape", "snap",  "gradation", "art",  "dot_gain", "keep_solid"};

// Pictures are loaded one at a time, even by the pages of a batch filled in parallel: the
// loaders catch their decoders' messages through Qt's one message handler.
std::mutex& pictureLoading() {
    static std::mutex lock;
    return lock;
}

// The name of a key of the object at `where` ("fills[2].value"; "value" at the top).
QString keyName(const QString& where, const char* key) {
    const QString name = QString::fromLatin1(key);
    return where.isEmpty() ? name : where + QLatin1Char('.') + name;
}

// Why the recipe is refused; thrown inside the reader and caught where it starts.
struct Refusal {
    QString message;
};

// The line and column (from 1, columns in characters) of a byte offset into UTF-8 text.
QString lineAndColumn(const QByteArray& text, qsizetype offset) {
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    const qsizetype lineStart = text.lastIndexOf('\n', offset - 1) + 1;
    const qsizetype line = text.left(lineStart).count('\n') + 1;
    const qsizetype column = QString::fromUtf8(text.mid(lineStart, offset - lineStart)).size() + 1;
    return QStringLiteral("%1:%2").arg(line).arg(column);
}

// Reads one recipe, refusing with the recipe's name before the reason.
class RecipeReader {
  public:
    explicit RecipeReader(const QString& path) : path_(path), name_(io::shownName(path)) {}

    PageRecipe read() {
        PageRecipe recipe = readPage();
        recipe.pictures = pictures_;
        return recipe;
    }

  private:
    QString path_;
    QString name_;
    QStringList pictures_;

    PageRecipe readPage() {
        const QJsonObject page = parsed();
        if (!page.contains("lines") && !page.contains("fills")) {
            return readSheet(page);
        }
        refuseUnknownKeys(page, kPageKeys, QString());
        if (!page.contains("lines")) {
            refuse(QStringLiteral("no \"lines\" picture given"));
        }
        PageRecipe recipe;
        io::LineArt lines = loadLines(fileValue(page, "lines", "lines"), "lines");
        recipe.lines = std::move(lines.bits);
        const bool recorded = lines.dpi && *lines.dpi >= io::kMinDpi && *lines.dpi <= io::kMaxDpi;
        recipe.dpi = static_cast<std::int32_t>(
            whole(page, "dpi", "dpi", kDpiRange, recorded ? *lines.dpi : kToneDefaultDpi));
        recipe.closeGap =
            static_cast<std::int32_t>(whole(page, "close_gap", "close_gap", kCloseGapRange, 0));
        const QJsonValue fills = page.value("fills");
        if (!fills.isArray() || fills.toArray().isEmpty()) {
            refuse(QStringLiteral("\"fills\" must be a list of at least one fill"));
        }
        const QJsonArray list = fills.toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString where = QStringLiteral("fills[%1]").arg(i);
            if (!list[i].isObject()) {
                refuse(QStringLiteral("%1 must be an object").arg(where));
            }
            recipe.fills.push_back(fillOf(list[i].toObject(), where, recipe.dpi));
        }
        return recipe;
    }

    // A flat sheet: the tone, gradation or art at the top, over the "sheet" (as --sheet reads
    // it), or the art's size, or kFrame2Side a side.
    PageRecipe readSheet(const QJsonObject& sheet) {
        refuseUnknownKeys(sheet, kSheetKeys, QString());
        PageRecipe recipe;
        recipe.dpi =
            static_cast<std::int32_t>(whole(sheet, "dpi", "dpi", kDpiRange, kToneDefaultDpi));
        SheetContent content = contentOf(sheet, QString());
        const Outcome<ToneScreen> screen = ToneScreen::make(toneOf(sheet, QString(), recipe.dpi));
        if (!screen) {
            refuse(QString::fromStdString(screen.error()));
        }
        std::int32_t width = kFrame2Side;
        std::int32_t height = kFrame2Side;
        if (const auto* art = std::get_if<HalftoneArt>(&content)) {
            width = art->art->width;
            height = art->art->height;
        }
        if (sheet.contains("sheet")) {
            const Outcome<SheetSize> size = parseSheetSize(
                sheet.value("sheet").toString().toStdString(), static_cast<double>(recipe.dpi));
            if (!size) {
                refuse(QStringLiteral("sheet: %1").arg(QString::fromStdString(size.error())));
            }
            width = size.value().width;
            height = size.value().height;
        }
        Outcome<ScreenedSheet> screened =
            ScreenedSheet::make(screen.value(), width, height, std::move(content));
        if (!screened) {
            refuse(QString::fromStdString(screened.error()));
        }
        recipe.sheet = std::move(screened).value();
        return recipe;
    }

    [[noreturn]] void refuse(const QString& why) const {
        throw Refusal{QStringLiteral("%1: %2").arg(name_, why)};
    }

    QJsonObject parsed() const {
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly)) {
            refuse(QStringLiteral("cannot read the recipe: %1").arg(file.errorString()));
        }
        const QByteArray text = file.readAll();
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(text, &error);
        if (error.error != QJsonParseError::NoError) {
            throw Refusal{QStringLiteral("%1:%2: %3")
                              .arg(name_, lineAndColumn(text, error.offset), error.errorString())};
        }
        if (!document.isObject()) {
            refuse(QStringLiteral("the recipe must be a JSON object"));
        }
        return document.object();
    }

    void refuseUnknownKeys(const QJsonObject& object, const QStringList& known,
                           const QString& where) const {
        for (const QString& key : object.keys()) {
            if (!known.contains(key)) {
                refuse(QStringLiteral("unknown key '%1'%2 (choose from %3)")
                           .arg(key, where.isEmpty() ? QString() : QStringLiteral(" in ") + where,
                                known.join(QStringLiteral(", "))));
            }
        }
    }

    // A number in range, or `fallback` when the key is absent.
    double number(const QJsonObject& object, const QString& key, const QString& name,
                  const DecimalRange& range, double fallback) const {
        if (!object.contains(key)) {
            return fallback;
        }
        const QJsonValue value = object.value(key);
        if (!value.isDouble()) {
            refuse(QStringLiteral("%1: must be a number").arg(name));
        }
        const double n = value.toDouble();
        if (!std::isfinite(n) || n < range.minimum || n > range.maximum) {
            refuse(QStringLiteral("%1: %2 is out of range (%3 to %4)")
                       .arg(name)
                       .arg(n)
                       .arg(range.minimum)
                       .arg(range.maximum));
        }
        return n;
    }

    double whole(const QJsonObject& object, const QString& key, const QString& name,
                 const DecimalRange& range, double fallback) const {
        const double n = number(object, key, name, range, fallback);
        if (n != std::floor(n)) {
            refuse(QStringLiteral("%1: %2 is not a whole number").arg(name).arg(n));
        }
        return n;
    }

    // A list of `count` whole numbers, each of any size a page allows.
    std::vector<std::int32_t> wholeList(const QJsonValue& value, qsizetype count,
                                        const QString& name) const {
        const QJsonArray list = value.toArray();
        if (!value.isArray() || list.size() != count) {
            refuse(QStringLiteral("%1: must be a list of %2 whole numbers").arg(name).arg(count));
        }
        std::vector<std::int32_t> numbers;
        for (qsizetype i = 0; i < count; ++i) {
            const double n = list[i].toDouble(0.5);
            if (!list[i].isDouble() || n != std::floor(n) || std::abs(n) > kMaxSheetPixels) {
                refuse(
                    QStringLiteral("%1: must be a list of %2 whole numbers").arg(name).arg(count));
            }
            numbers.push_back(static_cast<std::int32_t>(n));
        }
        return numbers;
    }

    // A file name, relative to the recipe's folder unless absolute.
    QString fileValue(const QJsonObject& object, const QString& key, const QString& name) const {
        const QJsonValue value = object.value(key);
        if (!value.isString() || value.toString().isEmpty()) {
            refuse(QStringLiteral("%1: must be a file name").arg(name));
        }
        return QFileInfo(path_).dir().filePath(value.toString());
    }

    io::LineArt loadLines(const QString& file, const QString& name) {
        pictures_ << file;
        std::unique_lock held(pictureLoading());
        auto loaded = io::loadLineArt(file);
        held.unlock();
        if (const auto* error = std::get_if<io::LoadError>(&loaded)) {
            refuse(QStringLiteral("%1: %2").arg(name, error->message));
        }
        return std::get<io::LineArt>(std::move(loaded));
    }

    template <class Value>
    Value named(const QJsonObject& object, const QString& key, const QString& name,
                std::optional<Value> (*find)(std::string_view), const QString& names,
                Value fallback) const {
        if (!object.contains(key)) {
            return fallback;
        }
        const std::optional<Value> value = find(object.value(key).toString().toStdString());
        if (!value) {
            refuse(QStringLiteral("%1: unknown %2 '%3' (choose from %4)")
                       .arg(name, key, object.value(key).toVariant().toString(), names));
        }
        return *value;
    }

    FillPlace placeOf(const QJsonObject& fill, const QString& where) {
        const int places = static_cast<int>(fill.contains("at")) +
                           static_cast<int>(fill.contains("mask")) +
                           static_cast<int>(fill.contains("rect"));
        if (places != 1) {
            refuse(QStringLiteral("%1: give one of \"at\", \"mask\" and \"rect\"").arg(where));
        }
        if (fill.contains("at")) {
            const auto at = wholeList(fill.value("at"), 2, keyName(where, "at"));
            return PagePoint{at[0], at[1]};
        }
        if (fill.contains("rect")) {
            const auto rect = wholeList(fill.value("rect"), 4, keyName(where, "rect"));
            return PageRect{rect[0], rect[1], rect[2], rect[3]};
        }
        io::LineArt mask =
            loadLines(fileValue(fill, "mask", keyName(where, "mask")), keyName(where, "mask"));
        return PageMask(std::make_shared<const BitPicture>(std::move(mask.bits)));
    }

    ToneRequest toneOf(const QJsonObject& fill, const QString& where, std::int32_t dpi) const {
        ToneRequest request;
        request.dpi = dpi;
        if (fill.contains("lpi") && fill.contains("lpcm")) {
            refuse(QStringLiteral("%1: \"lpi\" and \"lpcm\" both give the ruling: give one")
                       .arg(where));
        }
        request.lpi = number(fill, "lpi", keyName(where, "lpi"), kLpiRange, request.lpi);
        if (fill.contains("lpcm")) {
            request.lpi =
                std::clamp(number(fill, "lpcm", keyName(where, "lpcm"), kLpcmRange, 0) * kCmPerInch,
                           kLpiSetting.minimum, kLpiSetting.maximum);
        }
        request.valuePercent =
            number(fill, "value", keyName(where, "value"), kPercent, request.valuePercent);
        request.angleDegrees = number(fill, "angle", keyName(where, "angle"),
                                      rangeOf(kAngleSetting), request.angleDegrees);
        request.shape = named(fill, "shape", keyName(where, "shape"), spotShapeNamed,
                              shapeNames().join(QStringLiteral(", ")), request.shape);
        request.snap = named(fill, "snap", keyName(where, "snap"), toneSnapNamed,
                             snapNames().join(QStringLiteral(", ")), request.snap);
        return request;
    }

    GradationRequest gradationOf(const QJsonValue& value, const QString& where) const {
        if (!value.isObject()) {
            refuse(QStringLiteral("%1: must be an object").arg(where));
        }
        const QJsonObject object = value.toObject();
        refuseUnknownKeys(object, kGradationKeys, where);
        GradationRequest gradation;
        if (object.contains("direction") && object.contains("radial")) {
            refuse(QStringLiteral("%1: \"direction\" and \"radial\" both set its course: give one")
                       .arg(where));
        }
        if (object.contains("radial") && !object.value("radial").isBool()) {
            refuse(QStringLiteral("%1: must be true or false").arg(keyName(where, "radial")));
        }
        gradation.radial = object.value("radial").toBool(false);
        gradation.fromPercent =
            number(object, "from", keyName(where, "from"), kPercent, gradation.fromPercent);
        gradation.toPercent =
            number(object, "to", keyName(where, "to"), kPercent, gradation.toPercent);
        gradation.directionDegrees = number(object, "direction", keyName(where, "direction"),
                                            rangeOf(kDirectionSetting), gradation.directionDegrees);
        return gradation;
    }

    SheetContent contentOf(const QJsonObject& fill, const QString& where) {
        const int kinds = static_cast<int>(fill.contains("value")) +
                          static_cast<int>(fill.contains("gradation")) +
                          static_cast<int>(fill.contains("art"));
        if (kinds > 1) {
            refuse(
                QStringLiteral("%1: give one of \"value\", \"gradation\" and \"art\"").arg(where));
        }
        if (fill.contains("gradation")) {
            return gradationOf(fill.value("gradation"), keyName(where, "gradation"));
        }
        if (!fill.contains("art")) {
            if (fill.contains("dot_gain") || fill.contains("keep_solid")) {
                refuse(
                    QStringLiteral("%1: \"dot_gain\" and \"keep_solid\" need \"art\"").arg(where));
            }
            return std::monostate{};
        }
        const QString art = fileValue(fill, "art", keyName(where, "art"));
        pictures_ << art;
        std::unique_lock held(pictureLoading());
        auto loaded = io::loadArtDarkness(art);
        held.unlock();
        if (const auto* error = std::get_if<io::LoadError>(&loaded)) {
            refuse(QStringLiteral("%1: %2").arg(keyName(where, "art"), error->message));
        }
        HalftoneRequest how;
        how.dotGainPoints = number(fill, "dot_gain", keyName(where, "dot_gain"), kDotGainPoints, 0);
        how.keepSolidPercent =
            number(fill, "keep_solid", keyName(where, "keep_solid"), kKeepSolidPercent, 0);
        return HalftoneArt{
            std::make_shared<const ArtDarkness>(std::get<ArtDarkness>(std::move(loaded))), how};
    }

    PageFill fillOf(const QJsonObject& fill, const QString& where, std::int32_t dpi) {
        refuseUnknownKeys(fill, kFillKeys, where);
        FillPlace place = placeOf(fill, where);
        SheetContent content = contentOf(fill, where);
        const Outcome<ToneScreen> screen = ToneScreen::make(toneOf(fill, where, dpi));
        if (!screen) {
            refuse(QStringLiteral("%1: %2").arg(where, QString::fromStdString(screen.error())));
        }
        return {std::move(place), screen.value(), std::move(content)};
    }
};

}  // namespace

std::variant<PageRecipe, QString> readPageRecipe(const QString& path) {
    try {
        return RecipeReader(path).read();
    } catch (const Refusal& refusal) {
        return refusal.message;
    }
}

}  // namespace halvo::render
