/*
 * Collects what libtiff reports into a TiffMessages instead of letting it be printed.
 * optionsKeeping registers both handlers with the address of that object, and each handler stores
 * its first message as one cleaned line.
 */
#include "tiff_messages.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace halvo::io {
namespace {

// libtiff's message on one line, its runs of white space made one space.
std::string formatted(const char* module, const char* format, va_list arguments) {
    // Longer messages are cut to 511 characters, leaving room for the terminating zero.
    std::array<char, 512> text{};
    std::vsnprintf(text.data(), text.size(), format, arguments);
    std::string line = "libtiff: ";
    if (module != nullptr && *module != '\0') {
        line.append(module).append(": ");
    }
    for (const char* c = text.data(); *c != '\0'; ++c) {
        const bool white = *c == ' ' || *c == '\t' || *c == '\n' || *c == '\r';
        if (!white) {
            line += *c;
        } else if (line.back() != ' ') {
            line += ' ';
        }
    }
    // The loop stops at the colon of the prefix at the latest, so `line` never becomes empty.
    while (line.back() == ' ') {
        line.pop_back();
    }
    return line;
}

int onError(TIFF* /*tiff*/, void* user, const char* module, const char* format, va_list arguments) {
    auto& said = *static_cast<TiffMessages*>(user);
    if (said.error.empty()) {
        said.error = formatted(module, format, arguments);
    }
    return 1;  // handled: libtiff prints nothing
}

int onWarning(TIFF* /*tiff*/, void* user, const char* module, const char* format,
              va_list arguments) {
    auto& said = *static_cast<TiffMessages*>(user);
    // Looks at the format, before its arguments are filled in. A skipped warning leaves the slot
    // free for a later one.
    const bool unknownTag = std::strstr(format, "Unknown field with tag") != nullptr;
    if (said.warning.empty() && !unknownTag) {
        said.warning = formatted(module, format, arguments);
    }
    return 1;
}

}  // namespace

// `said` must stay in place as long as libtiff may call the handlers, since they write through its
// address.
TiffOptions optionsKeeping(TiffMessages& said) {
    TiffOptions options(TIFFOpenOptionsAlloc());
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), &onError, &said);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), &onWarning, &said);
    return options;
}

}  // namespace halvo::io
