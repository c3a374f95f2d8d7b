#include "cpu/cpu_level.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <variant>

#include "halvo/patterns/frame.h"

namespace halvo {
namespace {

using detail::CpuLevel;

TEST(CpuLevel, HalvoCpuNamesALevelTheProcessorHasOrIsRefused) {
    struct Case {
        const char* requested;
        CpuLevel widest;
        std::variant<CpuLevel, std::string> expected;
    };
    const Case cases[] = {
        {nullptr, CpuLevel::Avx2, CpuLevel::Avx2},
        {"", CpuLevel::Avx512, CpuLevel::Avx512},
        {"plain", CpuLevel::Avx2, CpuLevel::Plain},
        {"sse2", CpuLevel::Avx2, CpuLevel::Sse2},
        {"avx2", CpuLevel::Avx2, CpuLevel::Avx2},
        {"avx512", CpuLevel::Avx512, CpuLevel::Avx512},
        {"avx512", CpuLevel::Avx2,
         std::string("HALVO_CPU=avx512: this processor has no avx512 (it runs plain, sse2, avx2)")},
        {"avx2", CpuLevel::Plain,
         std::string("HALVO_CPU=avx2: this processor has no avx2 (it runs plain)")},
        {"AVX2", CpuLevel::Avx512,
         std::string("HALVO_CPU=AVX2: unknown level (choose from plain, sse2, avx2, avx512)")},
        {"fastest", CpuLevel::Avx2,
         std::string("HALVO_CPU=fastest: unknown level (choose from plain, sse2, avx2, avx512)")},
        {"avx2\nplain\t\\\x01\x7f", CpuLevel::Avx2,
         std::string("HALVO_CPU=avx2\\nplain\\t\\\\\\x01\\x7f: unknown level (choose from "
                     "plain, sse2, avx2, avx512)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested == nullptr ? "unset" : c.requested);
        EXPECT_EQ(detail::resolveCpuLevel(c.requested, c.widest), c.expected);
    }
}

// A family ordered widest first hands out, at each level, its kernels from the widest that
// level runs down to the plain one.
TEST(CpuLevel, AFamilyHandsOutTheKernelsALevelRunsEndingWithThePlainOne) {
    using Family = detail::Kernel<int>;
    constexpr std::array kFamily{Family{CpuLevel::Avx512, "avx512", 3},
                                 Family{CpuLevel::Avx2, "avx2", 2},
                                 Family{CpuLevel::Plain, "plain", 0}};
    const auto names = [&](CpuLevel level) {
        std::string joined;
        for (const Family& k : detail::kernelsAt<int>(kFamily, level)) {
            joined += std::string(joined.empty() ? "" : " ") + k.name;
        }
        return joined;
    };
    EXPECT_EQ(names(CpuLevel::Avx512), "avx512 avx2 plain");
    EXPECT_EQ(names(CpuLevel::Avx2), "avx2 plain");
    EXPECT_EQ(names(CpuLevel::Sse2), "plain");
    EXPECT_EQ(names(CpuLevel::Plain), "plain");
}

// The level in force is the one HALVO_CPU names when it is set (as the per-level test runs
// set it), and never one the processor lacks; a level it lacks ends the process with the
// reason, after the program's name, before anything is drawn.
TEST(CpuLevel, TheActiveLevelIsTheForcedOneAndOneTheProcessorRuns) {
    EXPECT_LE(detail::activeCpuLevel(), detail::processorCpuLevel());
    const char* forced = std::getenv("HALVO_CPU");  // NOLINT(concurrency-mt-unsafe)
    if (forced != nullptr && *forced != '\0') {
        EXPECT_EQ(detail::cpuLevelName(detail::activeCpuLevel()), forced);
    }
}

TEST(CpuLevelDeathTest, AnUnknownLevelEndsTheProcessBeforeAFrameIsMade) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("HALVO_CPU", "turbo", 1);  // NOLINT(concurrency-mt-unsafe)
            const Frame frame(4, 4);
        },
        ::testing::ExitedWithCode(2),
        "^" + std::string(program_invocation_short_name) + ": HALVO_CPU=turbo: unknown level");
}

}  // namespace
}  // namespace halvo
