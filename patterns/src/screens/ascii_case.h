#pragma once

#include <string>
#include <string_view>

namespace halvo::screens {

// The text with A to Z made a to z; every other byte kept.
inline std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

}  // namespace halvo::screens
