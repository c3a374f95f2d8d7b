#include "print_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <variant>

#include "halvo/io/frame_export.h"

namespace halvo::render {
namespace {

const QString kSheet = QStringLiteral("sheet");
const QString kLpi = QStringLiteral("lpi");
const QString kLpcm = QStringLiteral("lpcm");
const QString kValue = QStringLiteral("value");
const QString kAngle = QStringLiteral("angle");
const QString kShape = QStringLiteral("shape");
const QString kTile = QStringLiteral("tile");
const QString kSnap = QStringLiteral("snap");

constexpr double kCmPerInch = 2.54;
const QString kShapeNames = QStringLiteral("round, euclidean, square, diamond, line");

// The ruling from --lpi, or --lpcm in lines per centimetre; one of the two at most.
std::optional<UsageError> readRuling(const QCommandLineParser& parser, ToneRequest& request) {
    if (parser.isSet(kLpi) && parser.isSet(kLpcm)) {
        return UsageError{QStringLiteral("--lpi and --lpcm both give the ruling: give one")};
    }
    if (auto error = readDecimal(parser, kLpi, DecimalRange{kMinLpi, kMaxLpi}, request.lpi)) {
        return error;
    }
    const DecimalRange perCm{kMinLpi / kCmPerInch, kMaxLpi / kCmPerInch};
    double lpcm = 0;
    if (auto error = readDecimal(parser, kLpcm, perCm, lpcm)) {
        return error;
    }
    if (parser.isSet(kLpcm)) {
        request.lpi = std::clamp(lpcm * kCmPerInch, kMinLpi, kMaxLpi);
    }
    return std::nullopt;
}

QString snapName(ToneSnap snap) {
    const std::string_view name = toneSnapName(snap);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// The snaps' names as the engine gives them: "exact, identical".
QString snapNames() {
    QStringList names;
    for (const ToneSnap snap : kToneSnaps) {
        names << snapName(snap);
    }
    return names.join(QStringLiteral(", "));
}

// Stores what `named` finds for the option's text in target when the option is given; refuses
// a name it does not know, listing `names`: "--shape: unknown shape 'oval' (choose from ...)".
template <class Value>
std::optional<UsageError> readNamed(const QCommandLineParser& parser, const QString& option,
                                    std::optional<Value> (*named)(std::string_view),
                                    const QString& names, Value& target) {
    if (!parser.isSet(option)) {
        return std::nullopt;
    }
    const QString name = parser.value(option);
    const std::optional<Value> value = named(name.toStdString());
    if (!value) {
        return UsageError{
            QStringLiteral("--%1: unknown %1 '%2' (choose from %3)").arg(option, name, names)};
    }
    target = *value;
    return std::nullopt;
}

// The tone's request from its options, at the run's dpi, made into its screen.
std::optional<UsageError> readTone(const QCommandLineParser& parser, RenderOptions& options) {
    ToneRequest request;
    request.dpi = *options.dpi;
    if (auto error = readRuling(parser, request)) {
        return error;
    }
    if (auto error = readDecimal(parser, kValue, DecimalRange{0, 100}, request.valuePercent)) {
        return error;
    }
    if (auto error = readDecimal(parser, kAngle, kTurnDegrees, request.angleDegrees)) {
        return error;
    }
    if (auto error = readNamed(parser, kShape, spotShapeNamed, kShapeNames, request.shape)) {
        return error;
    }
    if (auto error = readNamed(parser, kSnap, toneSnapNamed, snapNames(), request.snap)) {
        return error;
    }
    const Outcome<ToneScreen> screen = ToneScreen::make(request);
    if (!screen) {
        return UsageError{QStringLiteral("tone: %1").arg(QString::fromStdString(screen.error()))};
    }
    options.tone = screen.value();
    return std::nullopt;
}

std::optional<UsageError> readSheet(const QCommandLineParser& parser, RenderOptions& options) {
    if (!parser.isSet(kSheet)) {
        return std::nullopt;
    }
    const auto dpi = static_cast<double>(options.dpi.value_or(io::kDefaultDpi));
    const Outcome<SheetSize> size = parseSheetSize(parser.value(kSheet).toStdString(), dpi);
    if (!size) {
        return UsageError{QStringLiteral("--sheet: %1").arg(QString::fromStdString(size.error()))};
    }
    options.sheet = size.value();
    return std::nullopt;
}

// A number as typed, in plain or exponent spelling ("60", "-12.5", "133.3", "1.5e2"); or why
// it is not one: Garbled for anything else, Unbounded for a number past what a double holds
// (beyond about 1.8e308, or nearer 0 than about 4.9e-324).
enum class NotANumber : std::uint8_t { Garbled, Unbounded };

std::variant<double, NotANumber> decimalNumber(const QString& text) {
    const std::string digits = text.toStdString();
    const char* first = digits.data();
    const char* end = first + digits.size();
    if (first != end && *first == '+') {
        ++first;
    }
    double value = 0;
    const auto [last, status] = std::from_chars(first, end, value, std::chars_format::general);
    if (digits.empty() || last != end || (status == std::errc() && !std::isfinite(value))) {
        return NotANumber::Garbled;
    }
    if (status == std::errc::result_out_of_range) {
        return NotANumber::Unbounded;
    }
    if (status != std::errc()) {
        return NotANumber::Garbled;
    }
    return value;
}

UsageError outOfRange(const QString& option, const QString& text, const DecimalRange& range) {
    return {QStringLiteral("--%1: %2 is out of range (%3 to %4)")
                .arg(option, text)
                .arg(range.minimum)
                .arg(range.maximum)};
}

}  // namespace

std::optional<UsageError> readDecimal(const QCommandLineParser& parser, const QString& option,
                                      const DecimalRange& range, double& target) {
    if (!parser.isSet(option)) {
        return std::nullopt;
    }
    const QString text = parser.value(option);
    const std::variant<double, NotANumber> number = decimalNumber(text);
    if (const auto* why = std::get_if<NotANumber>(&number)) {
        if (*why == NotANumber::Unbounded) {
            return outOfRange(option, text, range);
        }
        return UsageError{QStringLiteral("--%1: '%2' is not a number").arg(option, text)};
    }
    const double value = std::get<double>(number);
    if (value < range.minimum || value > range.maximum) {
        return outOfRange(option, text, range);
    }
    target = value;
    return std::nullopt;
}

void addPrintOptions(QCommandLineParser& parser) {
    parser.addOption(
        {kSheet,
         QStringLiteral("Frame2's size for the run, at --dpi: a paper (a3, a4, a5, b4, b5 of the "
                        "JIS B series, letter, legal, tabloid; add -landscape to turn it) or WxH "
                        "in mm, in or px (257x364mm, 8.5x11in, 6000x8000px). Default 1600 x "
                        "1600 px; at most %1 pixels.")
             .arg(kMaxSheetPixels),
         QStringLiteral("SIZE")});
    parser.addOption({kLpi,
                      QStringLiteral("tone: the ruling in lines per inch, %1 to %2 (default 60).")
                          .arg(kMinLpi)
                          .arg(kMaxLpi),
                      QStringLiteral("L")});
    parser.addOption({kLpcm, QStringLiteral("tone: the ruling in lines per centimetre instead."),
                      QStringLiteral("L")});
    parser.addOption({kValue,
                      QStringLiteral("tone: the tone value, the black share in percent, 0 to 100 "
                                     "(default 20)."),
                      QStringLiteral("P")});
    parser.addOption({kAngle,
                      QStringLiteral("tone: the screen angle in degrees, counter-clockwise from "
                                     "the horizontal, -360 to 360 (default 45)."),
                      QStringLiteral("A")});
    parser.addOption({kShape,
                      QStringLiteral("tone: the dots' shape, %1 (default round).").arg(kShapeNames),
                      QStringLiteral("S")});
    parser.addOption(
        {kSnap,
         QStringLiteral("tone, gradation, halftone: how the cells meet the pixel grid, one of %1 "
                        "(default %2): exact keeps the ruling and angle asked, its dots "
                        "balanced to within a pixel; identical rounds one cell to whole pixels, "
                        "every dot alike at that cell's ruling and angle.")
             .arg(snapNames(), snapName(ToneSnap::Exact)),
         QStringLiteral("S")});
    parser.addOption(
        {kTile, QStringLiteral("Write one period of Frame2's pattern in place of the whole "
                               "frame: a tile that repeats without a seam. For tone, and "
                               "for patterns that repeat (Random 0 or 1; not circle).")});
}

std::optional<UsageError> readPrintOptions(const QCommandLineParser& parser,
                                           RenderOptions& options) {
    options.tile = parser.isSet(kTile);
    const bool toned =
        std::any_of(options.actions.begin(), options.actions.end(),
                    [](const Action& a) { return std::holds_alternative<ToneAction>(a); });
    if (toned && !options.dpi) {
        options.dpi = kToneDefaultDpi;
    }
    if (auto error = readSheet(parser, options)) {
        return error;
    }
    if (toned) {
        return readTone(parser, options);
    }
    return std::nullopt;
}

}  // namespace halvo::render
