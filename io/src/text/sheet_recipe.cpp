#include "halvo/io/sheet_recipe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "halvo/io/art_darkness.h"
#include "halvo/io/file_names.h"
#include "halvo/io/frame_export.h"
#include "halvo/patterns/sheet.h"
#include "halvo/patterns/tone_settings.h"
#include "halvo/patterns/transfers.h"

namespace halvo::io {
namespace {

constexpr double kCmPerInch = 2.54;
// The most decimals a ruling in lines per centimetre is written with.
constexpr int kMaxLpcmDecimals = 6;

constexpr RecipeRange rangeOf(const DecimalSetting& setting) {
    return {setting.minimum, setting.maximum};
}
constexpr RecipeRange kPercent = rangeOf(kValueSetting);
constexpr RecipeRange kLpiRange = rangeOf(kLpiSetting);
constexpr RecipeRange kLpcmRange{kLpiSetting.minimum / kCmPerInch,
                                 kLpiSetting.maximum / kCmPerInch};
constexpr RecipeRange kDotGainPoints = rangeOf(kDotGainSetting);
constexpr RecipeRange kKeepSolidPercent = rangeOf(kKeepSolidSetting);
constexpr RecipeRange kDpiRange{kMinDpi, kMaxDpi};

const QStringList kGradationKeys{"from", "to", "direction", "radial"};
// A recipe without lines and fills is a flat sheet, its tone's keys at the top.
const QStringList kSheetKeys{"dpi",   "sheet", "lpi",       "lpcm", "value",    "angle",
                             "shape", "snap",  "gradation", "art",  "dot_gain", "keep_solid"};

std::mutex& pictureLoading() {
    static std::mutex lock;
    return lock;
}

QString latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString shapeList() {
    QStringList names;
    for (const SpotShapeEntry& entry : kSpotShapes) {
        names << latin1(entry.name);
    }
    return names.join(QStringLiteral(", "));
}

QString snapList() {
    QStringList names;
    for (const ToneSnap snap : kToneSnaps) {
        names << latin1(toneSnapName(snap));
    }
    return names.join(QStringLiteral(", "));
}

// The name of a key of the object at `where` ("fills[2].value"; "value" at the top).
QString keyName(const QString& where, const char* key) {
    const QString name = QString::fromLatin1(key);
    return where.isEmpty() ? name : where + QLatin1Char('.') + name;
}

// The line and column (from 1, columns in characters) of a byte offset into UTF-8 text.
QString lineAndColumn(const QByteArray& text, qsizetype offset) {
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    const qsizetype lineStart = text.lastIndexOf('\n', offset - 1) + 1;
    const qsizetype line = text.left(lineStart).count('\n') + 1;
    const qsizetype column = QString::fromUtf8(text.mid(lineStart, offset - lineStart)).size() + 1;
    return QStringLiteral("%1:%2").arg(line).arg(column);
}

template <class Value>
Value named(const RecipeReader& reader, const QJsonObject& object, const QString& key,
            const QString& name, std::optional<Value> (*find)(std::string_view),
            const QString& names, Value fallback) {
    if (!object.contains(key)) {
        return fallback;
    }
    const std::optional<Value> value = find(object.value(key).toString().toStdString());
    if (!value) {
        reader.refuse(QStringLiteral("%1: unknown %2 '%3' (choose from %4)")
                          .arg(name, key, object.value(key).toVariant().toString(), names));
    }
    return *value;
}

// The ruling in lines per centimetre as the shortest decimal that reads back (times 2.54) to
// exactly lpi, if there is one of at most kMaxLpcmDecimals places.
std::optional<double> exactLpcm(double lpi) {
    for (int decimals = 0; decimals <= kMaxLpcmDecimals; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        const double lpcm = std::round(lpi / kCmPerInch * scale) / scale;
        if (lpcm * kCmPerInch == lpi) {
            return lpcm;
        }
    }
    return std::nullopt;
}

}  // namespace

RecipeReader::RecipeReader(const QString& path) : path_(path), name_(shownName(path)) {}

void RecipeReader::refuse(const QString& why) const {
    throw RecipeRefusal{QStringLiteral("%1: %2").arg(name_, why)};
}

QJsonObject RecipeReader::parsed() const {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        refuse(QStringLiteral("cannot read the recipe: %1").arg(file.errorString()));
    }
    const QByteArray text = file.readAll();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        throw RecipeRefusal{
            QStringLiteral("%1:%2: %3")
                .arg(name_, lineAndColumn(text, error.offset), error.errorString())};
    }
    if (!document.isObject()) {
        refuse(QStringLiteral("the recipe must be a JSON object"));
    }
    return document.object();
}

void RecipeReader::refuseUnknownKeys(const QJsonObject& object, const QStringList& known,
                                     const QString& where) const {
    for (const QString& key : object.keys()) {
        if (!known.contains(key)) {
            refuse(QStringLiteral("unknown key '%1'%2 (choose from %3)")
                       .arg(key, where.isEmpty() ? QString() : QStringLiteral(" in ") + where,
                            known.join(QStringLiteral(", "))));
        }
    }
}

double RecipeReader::number(const QJsonObject& object, const QString& key, const QString& name,
                            const RecipeRange& range, double fallback) const {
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

double RecipeReader::whole(const QJsonObject& object, const QString& key, const QString& name,
                           const RecipeRange& range, double fallback) const {
    const double n = number(object, key, name, range, fallback);
    if (n != std::floor(n)) {
        refuse(QStringLiteral("%1: %2 is not a whole number").arg(name).arg(n));
    }
    return n;
}

QString RecipeReader::fileValue(const QJsonObject& object, const QString& key,
                                const QString& name) const {
    const QJsonValue value = object.value(key);
    if (!value.isString() || value.toString().isEmpty()) {
        refuse(QStringLiteral("%1: must be a file name").arg(name));
    }
    return QFileInfo(path_).dir().filePath(value.toString());
}

LineArt RecipeReader::loadLines(const QString& file, const QString& name) {
    pictures_ << file;
    std::unique_lock held(pictureLoading());
    auto loaded = loadLineArt(file);
    held.unlock();
    if (const auto* error = std::get_if<LoadError>(&loaded)) {
        refuse(QStringLiteral("%1: %2").arg(name, error->message));
    }
    return std::get<LineArt>(std::move(loaded));
}

ToneRequest RecipeReader::requestOf(const QJsonObject& object, const QString& where,
                                    std::int32_t dpi) const {
    ToneRequest request;
    request.dpi = dpi;
    if (object.contains("lpi") && object.contains("lpcm")) {
        refuse(
            QStringLiteral("%1: \"lpi\" and \"lpcm\" both give the ruling: give one").arg(where));
    }
    request.lpi = number(object, "lpi", keyName(where, "lpi"), kLpiRange, request.lpi);
    if (object.contains("lpcm")) {
        request.lpi =
            std::clamp(number(object, "lpcm", keyName(where, "lpcm"), kLpcmRange, 0) * kCmPerInch,
                       kLpiSetting.minimum, kLpiSetting.maximum);
    }
    request.valuePercent =
        number(object, "value", keyName(where, "value"), kPercent, request.valuePercent);
    request.angleDegrees = number(object, "angle", keyName(where, "angle"), rangeOf(kAngleSetting),
                                  request.angleDegrees);
    request.shape = named(*this, object, "shape", keyName(where, "shape"), spotShapeNamed,
                          shapeList(), request.shape);
    request.snap = named(*this, object, "snap", keyName(where, "snap"), toneSnapNamed, snapList(),
                         request.snap);
    return request;
}

GradationRequest RecipeReader::gradationOf(const QJsonValue& value, const QString& where) const {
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
    gradation.toPercent = number(object, "to", keyName(where, "to"), kPercent, gradation.toPercent);
    gradation.directionDegrees = number(object, "direction", keyName(where, "direction"),
                                        rangeOf(kDirectionSetting), gradation.directionDegrees);
    return gradation;
}

SheetContent RecipeReader::contentOf(const QJsonObject& object, const QString& where,
                                     QString& artPath) {
    const int kinds = static_cast<int>(object.contains("value")) +
                      static_cast<int>(object.contains("gradation")) +
                      static_cast<int>(object.contains("art"));
    if (kinds > 1) {
        refuse(QStringLiteral("%1: give one of \"value\", \"gradation\" and \"art\"").arg(where));
    }
    if (object.contains("gradation")) {
        return gradationOf(object.value("gradation"), keyName(where, "gradation"));
    }
    if (!object.contains("art")) {
        if (object.contains("dot_gain") || object.contains("keep_solid")) {
            refuse(QStringLiteral("%1: \"dot_gain\" and \"keep_solid\" need \"art\"").arg(where));
        }
        return std::monostate{};
    }
    artPath = fileValue(object, "art", keyName(where, "art"));
    pictures_ << artPath;
    std::unique_lock held(pictureLoading());
    auto loaded = loadArtDarkness(artPath);
    held.unlock();
    if (const auto* error = std::get_if<LoadError>(&loaded)) {
        refuse(QStringLiteral("%1: %2").arg(keyName(where, "art"), error->message));
    }
    HalftoneRequest how;
    how.dotGainPoints = number(object, "dot_gain", keyName(where, "dot_gain"), kDotGainPoints, 0);
    how.keepSolidPercent =
        number(object, "keep_solid", keyName(where, "keep_solid"), kKeepSolidPercent, 0);
    return HalftoneArt{
        std::make_shared<const ArtDarkness>(std::get<ArtDarkness>(std::move(loaded))), how};
}

RecipeTone RecipeReader::toneOf(const QJsonObject& object, const QString& where, std::int32_t dpi) {
    RecipeTone tone;
    tone.content = contentOf(object, where, tone.artPath);
    tone.request = requestOf(object, where, dpi);
    tone.linesPerCm = object.contains("lpcm");
    const Outcome<ToneScreen> screen = ToneScreen::make(tone.request);
    if (!screen) {
        const QString why = QString::fromStdString(screen.error());
        refuse(where.isEmpty() ? why : QStringLiteral("%1: %2").arg(where, why));
    }
    return tone;
}

SheetRecipe RecipeReader::sheetOf(const QJsonObject& recipe) {
    refuseUnknownKeys(recipe, kSheetKeys, QString());
    const auto dpi =
        static_cast<std::int32_t>(whole(recipe, "dpi", "dpi", kDpiRange, kToneDefaultDpi));
    SheetRecipe sheet{toneOf(recipe, QString(), dpi), {}};
    std::int32_t width = kFrame2Side;
    std::int32_t height = kFrame2Side;
    if (const auto* art = std::get_if<HalftoneArt>(&sheet.tone.content)) {
        width = art->art->width;
        height = art->art->height;
    }
    sheet.sheet = QStringLiteral("%1x%2px").arg(width).arg(height).toStdString();
    if (recipe.contains("sheet")) {
        sheet.sheet = recipe.value("sheet").toString().toStdString();
        const Outcome<SheetSize> size = parseSheetSize(sheet.sheet, static_cast<double>(dpi));
        if (!size) {
            refuse(QStringLiteral("sheet: %1").arg(QString::fromStdString(size.error())));
        }
    }
    const Outcome<ScreenedSheet> drawn = drawnSheet(sheet);
    if (!drawn) {
        refuse(QString::fromStdString(drawn.error()));
    }
    return sheet;
}

bool isPageRecipe(const QJsonObject& recipe) {
    return recipe.contains("lines") || recipe.contains("fills");
}

Outcome<ScreenedSheet> drawnSheet(const SheetRecipe& recipe) {
    const Outcome<ToneScreen> screen = ToneScreen::make(recipe.tone.request);
    if (!screen) {
        return Outcome<ScreenedSheet>::failure(screen.error());
    }
    const Outcome<SheetSize> size = parseSheetSize(recipe.sheet, recipe.tone.request.dpi);
    if (!size) {
        return Outcome<ScreenedSheet>::failure(size.error());
    }
    return ScreenedSheet::make(screen.value(), size.value().width, size.value().height,
                               recipe.tone.content);
}

QByteArray sheetRecipeJson(const SheetRecipe& recipe, const QString& path) {
    const ToneRequest& tone = recipe.tone.request;
    QJsonObject json;
    json.insert("dpi", tone.dpi);
    json.insert("sheet", QString::fromStdString(recipe.sheet));
    const std::optional<double> lpcm =
        recipe.tone.linesPerCm ? exactLpcm(tone.lpi) : std::optional<double>();
    if (lpcm) {
        json.insert("lpcm", *lpcm);
    } else {
        json.insert("lpi", tone.lpi);
    }
    json.insert("angle", tone.angleDegrees);
    json.insert("shape", latin1(spotShapeName(tone.shape)));
    json.insert("snap", latin1(toneSnapName(tone.snap)));
    if (const auto* gradation = std::get_if<GradationRequest>(&recipe.tone.content)) {
        QJsonObject ramp{{"from", gradation->fromPercent}, {"to", gradation->toPercent}};
        if (gradation->radial) {
            ramp.insert("radial", true);
        } else {
            ramp.insert("direction", gradation->directionDegrees);
        }
        json.insert("gradation", ramp);
    } else if (const auto* art = std::get_if<HalftoneArt>(&recipe.tone.content)) {
        json.insert("art", QFileInfo(path).dir().relativeFilePath(recipe.tone.artPath));
        json.insert("dot_gain", art->how.dotGainPoints);
        json.insert("keep_solid", art->how.keepSolidPercent);
    } else {
        json.insert("value", tone.valuePercent);
    }
    return QJsonDocument(json).toJson(QJsonDocument::Indented);
}

}  // namespace halvo::io
