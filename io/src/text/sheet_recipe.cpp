/*
 * Reads a recipe's JSON into checked sheet and page values, and writes such values back as JSON.
 * parsed gives the root object, and isPageRecipe tells whether sheetOf or pageOf suits it; both
 * build their tones through toneOf, which joins contentOf and requestOf. A refusal is a thrown
 * RecipeRefusal, so a value that is returned has passed the checks before it. pictures_ gathers
 * the path of each picture as it is about to be loaded. The writers share insertTone and store
 * picture names relative to the recipe's folder, from which fileValue resolves them again.
 */
#include "halvo/io/sheet_recipe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <array>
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

// Lines per inch are lines per centimetre times this: 60 lines per centimetre are 152.4 lines per
// inch.
constexpr double kCmPerInch = 2.54;
// The most decimals a ruling in lines per centimetre is written with.
constexpr int kMaxLpcmDecimals = 6;

constexpr RecipeRange rangeOf(const DecimalSetting& setting) {
    return {setting.minimum, setting.maximum};
}
constexpr RecipeRange kPercent = rangeOf(kValueSetting);
constexpr RecipeRange kLpiRange = rangeOf(kLpiSetting);
// The bounds are those of the lpi setting divided by 2.54, so a recipe may ask for the same
// rulings in either unit.
constexpr RecipeRange kLpcmRange{kLpiSetting.minimum / kCmPerInch,
                                 kLpiSetting.maximum / kCmPerInch};
constexpr RecipeRange kDotGainPoints = rangeOf(kDotGainSetting);
constexpr RecipeRange kKeepSolidPercent = rangeOf(kKeepSolidSetting);
constexpr RecipeRange kDpiRange{kMinDpi, kMaxDpi};

// A key must stand in its list before it can be read: refuseUnknownKeys runs first and also shows
// the list as the choices.
const QStringList kGradationKeys{"from", "to", "direction", "radial"};
// A recipe without lines and fills is a flat sheet, its tone's keys at the top.
const QStringList kSheetKeys =
    QStringList{"dpi",   "sheet", "lpi",       "lpcm", "value",    "angle",
                "shape", "snap",  "gradation", "art",  "dot_gain", "keep_solid"} +
    kArtPlacementKeys;

// One lock for the whole process, made on first use. loadLines and contentOf both hold it while
// they load, so two readers on different threads do not load pictures at the same time through
// them.
std::mutex& pictureLoading() {
    static std::mutex lock;
    return lock;
}

// The length is passed along because a string_view need not end in a null character.
QString latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Built from the table itself, so that a refusal offers the shapes the table holds.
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
    // The bytes are decoded before they are counted, so an accented letter of two bytes moves the
    // column by one.
    const qsizetype column = QString::fromUtf8(text.mid(lineStart, offset - lineStart)).size() + 1;
    return QStringLiteral("%1:%2").arg(line).arg(column);
}

// Reads a key whose value is one of a fixed set of names. An absent key gives the fallback, while
// a present one must be known to find; names is only the list of choices shown in the refusal.
template <class Value>
Value named(const RecipeReader& reader, const QJsonObject& object, const QString& key,
            const QString& name, std::optional<Value> (*find)(std::string_view),
            const QString& names, Value fallback) {
    if (!object.contains(key)) {
        return fallback;
    }
    // A value that is not a string reaches find as empty text, so it takes the same path as a name
    // that is not in the set.
    const std::optional<Value> value = find(object.value(key).toString().toStdString());
    if (!value) {
        // toVariant lets the message show what was written even if it is not a string: a 3 appears
        // as '3'. refuse throws, so the dereference below is reached only with a value.
        reader.refuse(QStringLiteral("%1: unknown %2 '%3' (choose from %4)")
                          .arg(name, key, object.value(key).toVariant().toString(), names));
    }
    return *value;
}

// The ruling in lines per centimetre as the shortest decimal that reads back (times 2.54) to
// exactly lpi, if there is one of at most kMaxLpcmDecimals places.
std::optional<double> exactLpcm(double lpi) {
    // Fewer decimals are tried first, which makes the result the shortest. A ruling read as 33.5 *
    // 2.54 fails as a whole number and matches with one decimal as 33.5. The comparison is exact
    // on purpose: requestOf does the same multiplication, so a match reads back to the identical
    // double. Without a match insertTone writes lpi instead.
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

// Opens nothing yet. path_ is the file that parsed reads and the anchor for relative picture names
// in fileValue; name_ only heads the messages.
RecipeReader::RecipeReader(const QString& path) : path_(path), name_(shownName(path)) {}

// Does not return. The other methods count on that: after a failed check they go straight on to
// use the value, without a return of their own.
void RecipeReader::refuse(const QString& why) const {
    throw RecipeRefusal{QStringLiteral("%1: %2").arg(name_, why)};
}

// Gives the root object without looking at its keys; sheetOf and pageOf do that. The raw bytes are
// kept until after parsing because the parser reports an error as a byte offset into them.
QJsonObject RecipeReader::parsed() const {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        refuse(QStringLiteral("cannot read the recipe: %1").arg(file.errorString()));
    }
    const QByteArray text = file.readAll();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        // Thrown here and not through refuse, since the position must follow the name directly, as
        // in "name:2:3: reason".
        throw RecipeRefusal{
            QStringLiteral("%1:%2: %3")
                .arg(name_, lineAndColumn(text, error.offset), error.errorString())};
    }
    // An array at the root is valid JSON and gets past the parser, so it is turned away
    // separately.
    if (!document.isObject()) {
        refuse(QStringLiteral("the recipe must be a JSON object"));
    }
    return document.object();
}

// A misspelt key would otherwise go unnoticed and its default would be used in silence. The first
// unknown key ends the reading. The texts go in through one arg call, which fills all places in a
// single pass, so a key that itself contains "%2" is shown as written.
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

// Gives the number at key, or the fallback if the key is absent. The fallback is returned as it
// is, without a range check, so the caller answers for it. Both ends of the range are allowed, and
// a number in quotes is refused, not converted.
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
    // Finiteness needs its own test, because NaN is neither below the minimum nor above the
    // maximum and would pass both comparisons.
    if (!std::isfinite(n) || n < range.minimum || n > range.maximum) {
        refuse(QStringLiteral("%1: %2 is out of range (%3 to %4)")
                   .arg(name)
                   .arg(n)
                   .arg(range.minimum)
                   .arg(range.maximum));
    }
    return n;
}

// Type and range are checked by number first; then 300 and 300.0 pass and 300.5 is refused. The
// fallback goes through the same whole-number test. The result stays a double, which callers
// convert.
double RecipeReader::whole(const QJsonObject& object, const QString& key, const QString& name,
                           const RecipeRange& range, double fallback) const {
    const double n = number(object, key, name, range, fallback);
    if (n != std::floor(n)) {
        refuse(QStringLiteral("%1: %2 is not a whole number").arg(name).arg(n));
    }
    return n;
}

// A missing key gives an undefined value, which is no string, so absent, empty and mistyped names
// share one refusal. A relative name is taken from the recipe's own folder, not the working
// directory: "c.tif" in /a/b.json is /a/c.tif. An absolute name comes back unchanged.
QString RecipeReader::fileValue(const QJsonObject& object, const QString& key,
                                const QString& name) const {
    const QJsonValue value = object.value(key);
    if (!value.isString() || value.toString().isEmpty()) {
        refuse(QStringLiteral("%1: must be a file name").arg(name));
    }
    return QFileInfo(path_).dir().filePath(value.toString());
}

// The path is recorded before loading, so pictures_ names the picture even if the load is refused.
// The lock is released before the result is looked at, as only the loading needs it; should the
// load throw, unique_lock releases it too.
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

namespace {

QString fitList() {
    QStringList names;
    for (const ArtFitEntry& entry : kArtFits) {
        names << latin1(entry.name);
    }
    return names.join(QStringLiteral(", "));
}

// The numbers of the array at key, each within its setting, or the settings' starts when the
// key is absent; `name` names the key in messages, an element as "name[1]".
template <std::size_t N>
std::array<double, N> numbersAt(const RecipeReader& reader, const QJsonObject& object,
                                const QString& key, const QString& name,
                                const std::array<DecimalSetting, N>& settings) {
    // Starting from the settings' own starts means an absent key needs no further work. A present
    // key must give all N numbers: a shorter array is refused and not filled up.
    std::array<double, N> numbers{};
    for (std::size_t n = 0; n < N; ++n) {
        numbers[n] = settings[n].start;
    }
    if (!object.contains(key)) {
        return numbers;
    }
    const QJsonValue value = object.value(key);
    if (!value.isArray() || value.toArray().size() != static_cast<qsizetype>(N)) {
        reader.refuse(QStringLiteral("%1: must be an array of %2 numbers").arg(name).arg(N));
    }
    const QJsonArray array = value.toArray();
    for (std::size_t n = 0; n < N; ++n) {
        // Each element is wrapped in an object of its own so that reader.number can do the type
        // and range checks and name it, for example "levels[1]". The key is present in that
        // object, so the start passed as fallback is not used, and a null element is refused.
        const QJsonObject element{{key, array.at(static_cast<qsizetype>(n))}};
        numbers[n] = reader.number(element, key, QStringLiteral("%1[%2]").arg(name).arg(n),
                                   rangeOf(settings[n]), settings[n].start);
    }
    return numbers;
}

// The art's placement and levels an object with "art" gives.
void readArtPlacement(const RecipeReader& reader, const QJsonObject& object, const QString& where,
                      HalftoneRequest& how) {
    // The fit already in how serves as the fallback, so an absent "art_fit" leaves it as it was.
    how.place.fit = named(reader, object, "art_fit", keyName(where, "art_fit"), artFitNamed,
                          fitList(), how.place.fit);
    const auto offset = numbersAt<2>(reader, object, "art_offset", keyName(where, "art_offset"),
                                     {kArtOffsetSetting, kArtOffsetSetting});
    how.place.offsetXMm = offset[0];
    how.place.offsetYMm = offset[1];
    how.place.scale = reader.number(object, "art_scale", keyName(where, "art_scale"),
                                    rangeOf(kArtScaleSetting), kArtScaleSetting.start);
    const auto levels = numbersAt<3>(reader, object, "levels", keyName(where, "levels"),
                                     {kBlackPointSetting, kWhitePointSetting, kGammaSetting});
    how.levels = {levels[0], levels[1], levels[2]};
    // Each point can lie within its own range while the pair is out of order, so they are compared
    // here. Equal points are refused as well.
    if (how.levels.blackPoint >= how.levels.whitePoint) {
        reader.refuse(QStringLiteral("%1: the black point %2 must lie below the white point %3")
                          .arg(keyName(where, "levels"))
                          .arg(how.levels.blackPoint)
                          .arg(how.levels.whitePoint));
    }
}

}  // namespace

// Starts from the defaults of ToneRequest and replaces what the object gives. It checks one number
// at a time; whether they work together as a screen is tested in toneOf.
ToneRequest RecipeReader::requestOf(const QJsonObject& object, const QString& where,
                                    std::int32_t dpi) const {
    ToneRequest request;
    request.dpi = dpi;
    // Only the presence of the keys counts, so the pair is refused even when both give the same
    // ruling.
    if (object.contains("lpi") && object.contains("lpcm")) {
        refuse(
            QStringLiteral("%1: \"lpi\" and \"lpcm\" both give the ruling: give one").arg(where));
    }
    request.lpi = number(object, "lpi", keyName(where, "lpi"), kLpiRange, request.lpi);
    if (object.contains("lpcm")) {
        // A bound divided by 2.54 for the range and multiplied again here can land a rounding step
        // outside the lpi limits. The clamp brings it back, so that the greatest and least lpcm
        // remain usable. The key is known to be present, so the fallback 0 is not used.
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

// Ends that are not given keep the defaults of GradationRequest. The two percentages are checked
// separately and not against each other, so "from" may be the larger one.
GradationRequest RecipeReader::gradationOf(const QJsonValue& value, const QString& where) const {
    if (!value.isObject()) {
        refuse(QStringLiteral("%1: must be an object").arg(where));
    }
    const QJsonObject object = value.toObject();
    refuseUnknownKeys(object, kGradationKeys, where);
    GradationRequest gradation;
    // Presence decides here, not the value: "radial": false next to a "direction" is refused too.
    if (object.contains("direction") && object.contains("radial")) {
        refuse(QStringLiteral("%1: \"direction\" and \"radial\" both set its course: give one")
                   .arg(where));
    }
    // toBool turns anything that is not a boolean into its default, false, so a "radial" of 1
    // would silently give a straight course without this check.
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

// Decides what fills the tone: a gradation, art, or std::monostate for a flat tone, whose
// percentage requestOf reads. artPath is set only for art, and toneOf keeps it so that the recipe
// can be written back.
SheetContent RecipeReader::contentOf(const QJsonObject& object, const QString& where,
                                     QString& artPath) {
    // Adding up the presence of each key gives 0 to 3. More than one is a conflict, while none is
    // allowed and means a flat tone at the default value.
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
        // At the top, where is empty and the reason stands alone.
        const QString at = where.isEmpty() ? QString() : where + QStringLiteral(": ");
        // On a flat tone these keys would change nothing, so they are refused and not ignored.
        if (object.contains("dot_gain") || object.contains("keep_solid")) {
            refuse(QStringLiteral("%1\"dot_gain\" and \"keep_solid\" need \"art\"").arg(at));
        }
        for (const QString& key : kArtPlacementKeys) {
            if (object.contains(key)) {
                refuse(QStringLiteral("%1\"%2\" needs \"art\"").arg(at, key));
            }
        }
        return std::monostate{};
    }
    artPath = fileValue(object, "art", keyName(where, "art"));
    pictures_ << artPath;
    // As in loadLines, the lock covers the load alone; building the refusal or the request happens
    // after its release.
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
    readArtPlacement(*this, object, where, how);
    // The picture is moved into shared, constant storage, so copies of the tone share one set of
    // pixels.
    return HalftoneArt{
        std::make_shared<const ArtDarkness>(std::get<ArtDarkness>(std::move(loaded))), how};
}

// The tone's two halves come from the same object: contentOf reads what is drawn, requestOf how it
// is screened. linesPerCm remembers the unit the ruling was given in, because the request itself
// holds only lpi.
RecipeTone RecipeReader::toneOf(const QJsonObject& object, const QString& where, std::int32_t dpi) {
    RecipeTone tone;
    tone.content = contentOf(object, where, tone.artPath);
    tone.request = requestOf(object, where, dpi);
    tone.linesPerCm = object.contains("lpcm");
    // The screen is made only to see whether it can be, since numbers that are each in range may
    // still not fit together. It is then dropped; drawnSheet and pageFillOf make it again, and
    // pageFillOf takes its value without asking.
    const Outcome<ToneScreen> screen = ToneScreen::make(tone.request);
    if (!screen) {
        const QString why = QString::fromStdString(screen.error());
        refuse(where.isEmpty() ? why : QStringLiteral("%1: %2").arg(where, why));
    }
    return tone;
}

// dpi is read before the tone because the screen depends on it. The sheet's size stays text in the
// recipe, as the user wrote it, and is parsed to pixels whenever it is needed.
SheetRecipe RecipeReader::sheetOf(const QJsonObject& recipe) {
    refuseUnknownKeys(recipe, kSheetKeys, QString());
    const auto dpi =
        static_cast<std::int32_t>(whole(recipe, "dpi", "dpi", kDpiRange, kToneDefaultDpi));
    SheetRecipe sheet{toneOf(recipe, QString(), dpi), {}};
    // Without a "sheet" key the size is a square of kFrame2Side, or the art's own pixel size: art
    // of 640 by 480 gives "640x480px".
    std::int32_t width = kFrame2Side;
    std::int32_t height = kFrame2Side;
    if (const auto* art = std::get_if<HalftoneArt>(&sheet.tone.content)) {
        width = art->art->width;
        height = art->art->height;
    }
    sheet.sheet = QStringLiteral("%1x%2px").arg(width).arg(height).toStdString();
    if (recipe.contains("sheet")) {
        sheet.sheet = recipe.value("sheet").toString().toStdString();
        // Parsed here so that a bad size is reported under the key "sheet"; drawnSheet would fail
        // on it later without naming the key.
        const Outcome<SheetSize> size = parseSheetSize(sheet.sheet, static_cast<double>(dpi));
        if (!size) {
            refuse(QStringLiteral("sheet: %1").arg(QString::fromStdString(size.error())));
        }
    }
    // A trial whose result is dropped: it runs the same steps as a later drawnSheet on the
    // returned recipe, so what those steps refuse is reported while reading.
    const Outcome<ScreenedSheet> drawn = drawnSheet(sheet);
    if (!drawn) {
        refuse(QString::fromStdString(drawn.error()));
    }
    return sheet;
}

// Either key is enough, so a recipe with "fills" but no "lines" counts as a page. pageOf then
// names the missing picture, where sheetOf would call "fills" an unknown key.
bool isPageRecipe(const QJsonObject& recipe) {
    return recipe.contains("lines") || recipe.contains("fills");
}

// Failures come back as values and not as RecipeRefusal, so this also serves recipes that no
// reader made. The dpi is needed twice: for the screen and to turn the sheet's size into pixels.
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

namespace {

// Writes the keys of a tone into json, art relative to path's folder.
void insertTone(const RecipeTone& recipe, const QString& path, QJsonObject& json) {
    const ToneRequest& tone = recipe.request;
    // lpcm is written only if the ruling was asked in that unit and a short decimal reads back to
    // exactly the same lpi. Otherwise the ruling goes out as lpi, so that saving does not shift
    // it.
    const std::optional<double> lpcm =
        recipe.linesPerCm ? exactLpcm(tone.lpi) : std::optional<double>();
    if (lpcm) {
        json.insert("lpcm", *lpcm);
    } else {
        json.insert("lpi", tone.lpi);
    }
    json.insert("angle", tone.angleDegrees);
    json.insert("shape", latin1(spotShapeName(tone.shape)));
    json.insert("snap", latin1(toneSnapName(tone.snap)));
    if (const auto* gradation = std::get_if<GradationRequest>(&recipe.content)) {
        QJsonObject ramp{{"from", gradation->fromPercent}, {"to", gradation->toPercent}};
        // gradationOf refuses the two keys together, so one is written. The direction held by a
        // radial gradation is therefore not saved.
        if (gradation->radial) {
            ramp.insert("radial", true);
        } else {
            ramp.insert("direction", gradation->directionDegrees);
        }
        json.insert("gradation", ramp);
    } else if (const auto* art = std::get_if<HalftoneArt>(&recipe.content)) {
        json.insert("art", QFileInfo(path).dir().relativeFilePath(recipe.artPath));
        json.insert("dot_gain", art->how.dotGainPoints);
        json.insert("keep_solid", art->how.keepSolidPercent);
        const ArtPlacement& place = art->how.place;
        json.insert("art_fit", latin1(artFitName(place.fit)));
        json.insert("art_offset", QJsonArray{place.offsetXMm, place.offsetYMm});
        json.insert("art_scale", place.scale);
        const ArtLevels& levels = art->how.levels;
        json.insert("levels", QJsonArray{levels.blackPoint, levels.whitePoint, levels.gamma});
    } else {
        // Written for a flat tone only, because contentOf refuses "value" beside "gradation" or
        // "art".
        json.insert("value", tone.valuePercent);
    }
}

QJsonArray wholeArray(std::initializer_list<std::int32_t> numbers) {
    QJsonArray array;
    for (const std::int32_t n : numbers) {
        array.append(n);
    }
    return array;
}

}  // namespace

// path is where the recipe is to be stored; it serves only to make the art's name relative, and
// nothing is written to it here. QJsonObject keeps its keys sorted, so the order of the inserts
// does not show in the output.
QByteArray sheetRecipeJson(const SheetRecipe& recipe, const QString& path) {
    QJsonObject json;
    json.insert("dpi", recipe.tone.request.dpi);
    json.insert("sheet", QString::fromStdString(recipe.sheet));
    insertTone(recipe.tone, path, json);
    return QJsonDocument(json).toJson(QJsonDocument::Indented);
}

// Writes names and numbers, not pixels: the line picture and masks are saved as paths. The order
// of the fills is kept.
QByteArray pageRecipeJson(const RecipePage& page, const QString& path) {
    const QDir folder = QFileInfo(path).dir();
    QJsonObject json;
    json.insert("lines", folder.relativeFilePath(page.linesPath));
    json.insert("dpi", page.dpi);
    json.insert("close_gap", page.closeGap);
    QJsonArray fills;
    for (const RecipeFill& fill : page.fills) {
        QJsonObject one;
        if (const auto* point = std::get_if<PagePoint>(&fill.place)) {
            one.insert("at", wholeArray({point->x, point->y}));
        } else if (const auto* rect = std::get_if<PageRect>(&fill.place)) {
            one.insert("rect", wholeArray({rect->x, rect->y, rect->width, rect->height}));
        } else {
            // The mask's bits are not looked at, so a fill that holds a mask must also carry its
            // maskPath.
            one.insert("mask", folder.relativeFilePath(fill.maskPath));
        }
        insertTone(fill.tone, path, one);
        fills.append(one);
    }
    json.insert("fills", fills);
    return QJsonDocument(json).toJson(QJsonDocument::Indented);
}

namespace {

const QStringList kPageKeys{"lines", "dpi", "close_gap", "fills"};
// "dpi" and "sheet" are missing on purpose: a page has one resolution, which fillOf hands to each
// tone, and its size comes from the line picture.
const QStringList kFillKeys =
    QStringList{"at",    "mask", "rect",      "lpi", "lpcm",     "value",     "angle",
                "shape", "snap", "gradation", "art", "dot_gain", "keep_solid"} +
    kArtPlacementKeys;
constexpr RecipeRange kCloseGapRange{0, kMaxCloseGap};

// A list of `count` whole numbers at value, each of any size a page allows.
std::vector<std::int32_t> wholeList(const RecipeReader& reader, const QJsonValue& value,
                                    qsizetype count, const QString& name) {
    const QJsonArray list = value.toArray();
    const auto refuseList = [&] {
        reader.refuse(
            QStringLiteral("%1: must be a list of %2 whole numbers").arg(name).arg(count));
    };
    if (!value.isArray() || list.size() != count) {
        refuseList();
    }
    std::vector<std::int32_t> numbers;
    for (qsizetype i = 0; i < count; ++i) {
        // The default 0.5 makes anything that is not a number fail the whole-number test too. The
        // size limit is checked before the conversion to 32 bits, and it is on the absolute value,
        // so negative numbers pass.
        const double n = list[i].toDouble(0.5);
        if (!list[i].isDouble() || n != std::floor(n) || std::abs(n) > kMaxSheetPixels) {
            refuseList();
        }
        numbers.push_back(static_cast<std::int32_t>(n));
    }
    return numbers;
}

}  // namespace

// The request must be one that ToneScreen::make accepts, as value is taken without a check. toneOf
// has tested this for fills that were read; a fill made otherwise needs the same test first.
PageFill pageFillOf(const RecipeFill& fill) {
    return {fill.place, ToneScreen::make(fill.tone.request).value(), fill.tone.content};
}

RecipePage RecipeReader::pageOf(const QJsonObject& recipe) {
    refuseUnknownKeys(recipe, kPageKeys, QString());
    // Checked apart from fileValue so that a missing key is reported as such and not as a bad file
    // name.
    if (!recipe.contains("lines")) {
        refuse(QStringLiteral("no \"lines\" picture given"));
    }
    RecipePage page;
    page.linesPath = fileValue(recipe, "lines", "lines");
    LineArt lines = loadLines(page.linesPath, "lines");
    // Only the bits are moved out; lines.dpi is still read below.
    page.lines = std::move(lines.bits);
    // The resolution stored in the picture is just a default, and a "dpi" in the recipe wins over
    // it. number does not check its fallback against the range, so that is done here, and a value
    // outside it gives way to kToneDefaultDpi.
    const bool recorded = lines.dpi && *lines.dpi >= kMinDpi && *lines.dpi <= kMaxDpi;
    page.dpi = static_cast<std::int32_t>(
        whole(recipe, "dpi", "dpi", kDpiRange, recorded ? *lines.dpi : kToneDefaultDpi));
    page.closeGap =
        static_cast<std::int32_t>(whole(recipe, "close_gap", "close_gap", kCloseGapRange, 0));
    const QJsonValue fills = recipe.value("fills");
    // An absent "fills" is undefined and so no array, which brings it to this refusal as well.
    if (!fills.isArray() || fills.toArray().isEmpty()) {
        refuse(QStringLiteral("\"fills\" must be a list of at least one fill"));
    }
    const QJsonArray list = fills.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Counted from 0, as in JSON paths; this prefix goes into the messages about the fill's
        // keys.
        const QString where = QStringLiteral("fills[%1]").arg(i);
        if (!list[i].isObject()) {
            refuse(QStringLiteral("%1 must be an object").arg(where));
        }
        page.fills.push_back(fillOf(list[i].toObject(), where, page.dpi));
    }
    return page;
}

// Reads where the fill goes and then its tone, so a fault in the place is reported first.
RecipeFill RecipeReader::fillOf(const QJsonObject& fill, const QString& where, std::int32_t dpi) {
    refuseUnknownKeys(fill, kFillKeys, where);
    const int places = static_cast<int>(fill.contains("at")) +
                       static_cast<int>(fill.contains("mask")) +
                       static_cast<int>(fill.contains("rect"));
    // Unlike the kinds of tone, none is refused as well: a fill has no default place.
    if (places != 1) {
        refuse(QStringLiteral("%1: give one of \"at\", \"mask\" and \"rect\"").arg(where));
    }
    RecipeFill read;
    if (fill.contains("at")) {
        const auto at = wholeList(*this, fill.value("at"), 2, keyName(where, "at"));
        read.place = PagePoint{at[0], at[1]};
    } else if (fill.contains("rect")) {
        const auto rect = wholeList(*this, fill.value("rect"), 4, keyName(where, "rect"));
        read.place = PageRect{rect[0], rect[1], rect[2], rect[3]};
    } else {
        const QString mask = keyName(where, "mask");
        read.maskPath = fileValue(fill, "mask", mask);
        LineArt bits = loadLines(read.maskPath, mask);
        // The mask is held by shared pointer, so copying the place, as pageFillOf does, does not
        // copy its bits.
        read.place = PageMask(std::make_shared<const BitPicture>(std::move(bits.bits)));
    }
    read.tone = toneOf(fill, where, dpi);
    return read;
}

}  // namespace halvo::io
