/*
 * Describes the options that take a single decimal number in one table, and drives both their help
 * and their reading from it. A typed text is first sorted into a finite double or a reason why it
 * is none, then the reason becomes a one-line error, and last the value is held against its
 * setting's range. Only a value that passes all of this reaches the field its table row points to.
 * The middle steps are also open to options outside the table, such as lists of numbers that check
 * their ranges themselves.
 */
#include "decimal_options.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <variant>

namespace halvo::render {

// Each row's function returns a reference into the RenderOptions it is given, so one loop can fill
// fields of different nested structs. Row order is also the order of the help within an action and
// the order in which errors are found. The size in the type has to be changed along with the rows.
const std::array<DecimalOption, 10> kDecimalOptions{{
    {"lpi", "L", "the ruling in lines per inch", kScreenUse, kLpiSetting,
     [](RenderOptions& o) -> double& { return o.toneRequest.lpi; }},
    {"value", "P", "the tone value, the black share in percent", kToneUse, kValueSetting,
     [](RenderOptions& o) -> double& { return o.toneRequest.valuePercent; }},
    {"angle", "A", "the screen angle in degrees, counter-clockwise from the horizontal", kScreenUse,
     kAngleSetting, [](RenderOptions& o) -> double& { return o.toneRequest.angleDegrees; }},
    {"wave-length", "MM",
     "--shape wave: the length of a sine along the lines in mm, snapped to what the screen's "
     "repeat holds (--report gives it)",
     kScreenUse, kWaveLengthSetting,
     [](RenderOptions& o) -> double& { return o.toneRequest.waveLengthMm; }},
    {"wave-height", "MM", "--shape wave: the height of a sine from crest to trough in mm",
     kScreenUse, kWaveHeightSetting,
     [](RenderOptions& o) -> double& { return o.toneRequest.waveHeightMm; }},
    {"from", "P", "the tone value it starts from", kGradationUse, kFromSetting,
     [](RenderOptions& o) -> double& { return o.gradation.fromPercent; }},
    {"to", "Q", "the tone value it ends at", kGradationUse, kToSetting,
     [](RenderOptions& o) -> double& { return o.gradation.toPercent; }},
    {"direction", "D",
     "the direction it runs, in degrees clockwise on the page (0 left to right, 90 top to "
     "bottom; not with --radial)",
     kGradationUse, kDirectionSetting,
     [](RenderOptions& o) -> double& { return o.gradation.directionDegrees; }},
    {"dot-gain", "G", "points a print gains at 50 %, taken off the middle tones beforehand",
     kHalftoneUse, kDotGainSetting,
     [](RenderOptions& o) -> double& { return o.halftone.dotGainPoints; }},
    {"keep-solid", "T",
     "art darker than 100 - T % stays solid black and lighter than T % white, pixel for pixel "
     "(0 is off)",
     kHalftoneUse, kKeepSolidSetting,
     [](RenderOptions& o) -> double& { return o.halftone.keepSolidPercent; }},
}};

namespace {

// A number as typed, in plain or exponent spelling ("60", "-12.5", "133.3", "1.5e2"); or why
// it is not one: Garbled for anything else, Unbounded for a number past what a double holds
// (beyond about 1.8e308, or nearer 0 than about 4.9e-324), Percent for a number followed by %.
enum class NotANumber : std::uint8_t { Garbled, Unbounded, Percent };

// Reads the whole text or refuses it; nothing is skipped at either end, so " 5" and "5mm" are both
// Garbled. The decimal mark is a point in every locale, and "1,5" is Garbled because parsing stops
// at the comma.
std::variant<double, NotANumber> decimalNumber(const QString& text) {
    const std::string digits = text.toStdString();
    const char* first = digits.data();
    const char* end = first + digits.size();
    // std::from_chars takes a leading minus but no plus, so "+5" would be refused without this
    // step.
    if (first != end && *first == '+') {
        ++first;
    }
    double value = 0;
    const auto [last, status] = std::from_chars(first, end, value, std::chars_format::general);
    // For "30%" parsing stops at the sign, one character before the end. Testing the position
    // first keeps *last from being read at the end of the text. "30%%" and "inf%" fail this test
    // and end up Garbled.
    if (status == std::errc() && std::isfinite(value) && last + 1 == end && *last == '%') {
        return NotANumber::Percent;
    }
    // "inf" and "nan" parse without an error, hence the finite test. This comes before the
    // overflow test so that "1e999x" is called Garbled, not Unbounded.
    if (digits.empty() || last != end || (status == std::errc() && !std::isfinite(value))) {
        return NotANumber::Garbled;
    }
    // On overflow or underflow std::from_chars leaves value at its initial 0, which must not be
    // returned as if it had been typed.
    if (status == std::errc::result_out_of_range) {
        return NotANumber::Unbounded;
    }
    // A lone "+" gets this far: it is not empty and nothing is left after the sign, yet no number
    // was read.
    if (status != std::errc()) {
        return NotANumber::Garbled;
    }
    return value;
}

// Quotes the text as typed rather than a value, so it also serves numbers too large for a double.
UsageError outOfRange(const QString& option, const QString& text, const DecimalSetting& range) {
    return {QStringLiteral("--%1: %2 is out of range (%3 to %4)")
                .arg(option, text)
                .arg(range.minimum)
                .arg(range.maximum)};
}

}  // namespace

std::variant<double, UsageError> typedNumber(const QString& option, const QString& text) {
    const std::variant<double, NotANumber> number = decimalNumber(text);
    if (const auto* why = std::get_if<NotANumber>(&number)) {
        // The range is not known here, so an Unbounded number gets an error without bounds.
        // Garbled leaves the switch for the return below, which leaves room for no default case.
        switch (*why) {
            case NotANumber::Unbounded:
                return UsageError{QStringLiteral("--%1: %2 is out of range").arg(option, text)};
            case NotANumber::Percent:
                return UsageError{
                    QStringLiteral("--%1: '%2': give a number without %").arg(option, text)};
            case NotANumber::Garbled:
                break;
        }
        return UsageError{QStringLiteral("--%1: '%2' is not a number").arg(option, text)};
    }
    return std::get<double>(number);
}

std::optional<UsageError> readDecimal(const QCommandLineParser& parser, const QString& option,
                                      const DecimalSetting& range, double& target) {
    if (!parser.isSet(option)) {
        return std::nullopt;
    }
    const QString text = parser.value(option);
    // Parsed once ahead of typedNumber only to catch Unbounded, so that "1e999" gets the same
    // message with the bounds as any other value outside the range.
    if (const std::variant<double, NotANumber> parsed = decimalNumber(text);
        std::get_if<NotANumber>(&parsed) != nullptr &&
        std::get<NotANumber>(parsed) == NotANumber::Unbounded) {
        return outOfRange(option, text, range);
    }
    const std::variant<double, UsageError> number = typedNumber(option, text);
    if (const auto* error = std::get_if<UsageError>(&number)) {
        return *error;
    }
    const double value = std::get<double>(number);
    if (!range.contains(value)) {
        return outOfRange(option, text, range);
    }
    // Reached only after every check, so a refused value leaves the target as it was.
    target = value;
    return std::nullopt;
}

// Adds the rows whose lowest action is `first`, which must hold exactly one bit; with several bits
// set no row would match.
void addDecimalOptions(QList<QCommandLineOption>& options, ActionUses first) {
    for (const DecimalOption& option : kDecimalOptions) {
        // A number and its negative share only the lowest set bit: uses of 6 (binary 110) give 2.
        // An option used by several actions is thus listed once, under the lowest of them, and not
        // added again for the others.
        const auto lowest = static_cast<std::uint16_t>(option.uses.bits & -option.uses.bits);
        if (lowest != first.bits) {
            continue;
        }
        const QString name = QString::fromLatin1(option.name);
        // The numbers are filled in after the meaning, so a meaning may hold "50 %," but not a
        // percent sign directly before a digit, which would be taken for a marker.
        options.emplace_back(
            name,
            QStringLiteral("%1: %2, %3 to %4 (default %5).")
                .arg(actionNamesOf(option.uses), QString::fromLatin1(option.meaning))
                .arg(option.setting.minimum)
                .arg(option.setting.maximum)
                .arg(option.setting.start),
            QString::fromLatin1(option.valueName));
    }
}

// Goes through the whole table whatever action is run, and stops at the first error; rows before
// it have then already been stored.
std::optional<UsageError> readDecimalOptions(const QCommandLineParser& parser,
                                             RenderOptions& options) {
    for (const DecimalOption& option : kDecimalOptions) {
        if (auto error = readDecimal(parser, QString::fromLatin1(option.name), option.setting,
                                     option.field(options))) {
            return error;
        }
    }
    return std::nullopt;
}

}  // namespace halvo::render
