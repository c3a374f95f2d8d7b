#pragma once

#include <string>
#include <vector>

#include "halvo/patterns/picture.h"

namespace halvo::testing {

// A black-and-white picture drawn as text: '#' black, '.' white, any other character '?'.
inline std::vector<std::string> asText(const Picture& p) {
    std::vector<std::string> rows;
    for (std::int32_t y = 0; y < p.height(); ++y) {
        std::string line;
        for (const Colour c : p.row(y)) {
            line += c == kBlack ? '#' : (c == kWhite ? '.' : '?');
        }
        rows.push_back(line);
    }
    return rows;
}

// The picture a text drawing describes ('#' black, anything else white).
inline Picture fromText(const std::vector<std::string>& rows) {
    Picture p(static_cast<std::int32_t>(rows.front().size()),
              static_cast<std::int32_t>(rows.size()));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            p.setPixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                       rows[y][x] == '#' ? kBlack : kWhite);
        }
    }
    return p;
}

}  // namespace halvo::testing
