/*
 * Settles once per process which CPU level the kernels run at. activeCpuLevel takes the detected
 * level as a ceiling and lets HALVO_CPU lower it through resolveCpuLevel, which returns either a
 * level or a one-line refusal. A refusal ends the process with status 2.
 */
#include "cpu_level.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace halvo::detail {
namespace {

// Narrowest first, the order messages list them in; the comparisons with widest need the
// enumerators to ascend the same way.
constexpr std::array<CpuLevel, 4> kLevels{CpuLevel::Plain, CpuLevel::Sse2, CpuLevel::Avx2,
                                          CpuLevel::Avx512};

std::string levelsUpTo(CpuLevel widest) {
    std::string names;
    for (const CpuLevel level : kLevels) {
        if (level <= widest) {
            names += names.empty() ? "" : ", ";
            names += cpuLevelName(level);
        }
    }
    return names;
}

// The value as it reads on one line: newline and tab as \n and \t, other control characters
// as \xNN, a backslash as \\; every other byte as it is.
std::string shownValue(std::string_view value) {
    std::string shown;
    for (const char c : value) {
        // Plain char may be signed, and bytes from 0x80 up would then be negative and pass as
        // control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c == '\\') {
            shown += "\\\\";
        } else if (byte < 0x20 || byte == 0x7F) {
            constexpr std::string_view kHex = "0123456789abcdef";
            shown += "\\x";
            // High half first: 0x1B gives 1 and b, shown as \x1b.
            shown += kHex[byte >> 4U];
            shown += kHex[byte & 0xFU];
        } else {
            shown += c;
        }
    }
    return shown;
}

CpuLevel detectedLevel() {
#if defined(__x86_64__)
    // Fills the data the checks below read, which may be unset if a static initializer asks first.
    __builtin_cpu_init();
    // Every processor with AVX2 counts bits with POPCNT; the levels from AVX2 on require it.
    const bool popcnt = __builtin_cpu_supports("popcnt");
    // Tested widest first; a processor with AVX-512 F but no DQ falls through to the AVX2 test.
    if (popcnt && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq")) {
        return CpuLevel::Avx512;
    }
    if (popcnt && __builtin_cpu_supports("avx2")) {
        return CpuLevel::Avx2;
    }
    // SSE2 belongs to the x86-64 baseline, so it needs no check.
    return CpuLevel::Sse2;
#else
    return CpuLevel::Plain;
#endif
}

}  // namespace

std::string_view cpuLevelName(CpuLevel level) {
    switch (level) {
        case CpuLevel::Plain:
            return "plain";
        case CpuLevel::Sse2:
            return "sse2";
        case CpuLevel::Avx2:
            return "avx2";
        case CpuLevel::Avx512:
            break;
    }
    return "avx512";
}

CpuLevel processorCpuLevel() {
    static const CpuLevel level = detectedLevel();
    return level;
}

std::variant<CpuLevel, std::string> resolveCpuLevel(const char* requested, CpuLevel widest) {
    if (requested == nullptr || *requested == '\0') {
        return widest;
    }
    const std::string_view name(requested);
    for (const CpuLevel level : kLevels) {
        // The match is exact, case included: "AVX2" ends up as an unknown level.
        if (name != cpuLevelName(level)) {
            continue;
        }
        // Asking for avx512 where avx2 is widest is refused, listing "plain, sse2, avx2".
        if (level > widest) {
            return "HALVO_CPU=" + std::string(name) + ": this processor has no " +
                   std::string(name) + " (it runs " + levelsUpTo(widest) + ")";
        }
        return level;
    }
    // Unmatched text can hold anything, so it is escaped to keep the message on one line.
    return "HALVO_CPU=" + shownValue(name) + ": unknown level (choose from " +
           levelsUpTo(CpuLevel::Avx512) + ")";
}

CpuLevel activeCpuLevel() {
    static const CpuLevel level = [] {
        // Read once, before any kernel runs, on whichever thread first asks.
        const auto resolved = resolveCpuLevel(
            std::getenv("HALVO_CPU"), processorCpuLevel());  // NOLINT(concurrency-mt-unsafe)
        if (const auto* refusal = std::get_if<std::string>(&resolved)) {
            std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, refusal->c_str());
            std::exit(2);  // NOLINT(concurrency-mt-unsafe)
        }
        return std::get<CpuLevel>(resolved);
    }();
    return level;
}

}  // namespace halvo::detail
