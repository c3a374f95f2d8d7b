#pragma once

#include <array>
#include <charconv>
#include <string>

#include "halvo/patterns/tone_settings.h"

namespace halvo::screens {

// A number as its shortest text that reads back the same: 400, 133.3, 0.5.
inline std::string shortest(double value) {
    std::array<char, 32> text{};
    const auto [end, status] = std::to_chars(text.data(), text.data() + text.size(), value);
    return status == std::errc() ? std::string(text.data(), end) : std::to_string(value);
}

// A setting's range as a refusal says it: "from 0 to 100".
inline std::string rangeText(const DecimalSetting& setting) {
    return "from " + shortest(setting.minimum) + " to " + shortest(setting.maximum);
}

}  // namespace halvo::screens
