#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

// The processor levels the engine's kernels are compiled for, found once per process, and the
// tables of kernels each family hands out: widest level first, the plain kernel last.
namespace halvo::detail {

// In order of width; each level's kernels may use everything the levels before it have.
// Avx2 means AVX2 and POPCNT; Avx512 means AVX-512 F and DQ together, with POPCNT.
enum class CpuLevel : std::uint8_t { Plain, Sse2, Avx2, Avx512 };

// "plain", "sse2", "avx2" or "avx512".
std::string_view cpuLevelName(CpuLevel level);

// The widest level this processor (and its operating system) runs; Plain off x86-64.
CpuLevel processorCpuLevel();

// The level `requested` (HALVO_CPU's value; nullptr or empty when unset) asks for on a
// processor whose widest level is `widest`: widest when unset, else the named level; a message
// naming what is wrong when the name is unknown or the level is wider than widest, on one line
// whatever the value holds (control characters escaped).
std::variant<CpuLevel, std::string> resolveCpuLevel(const char* requested, CpuLevel widest);

// The level kernels are chosen for in this process: HALVO_CPU's level when set, else the
// processor's widest. Worked out on the first call; when HALVO_CPU is unknown or names a
// level the processor lacks, prints why on stderr after the program's name, as the program's
// other messages read, and ends the process with status 2.
CpuLevel activeCpuLevel();

// One kernel of a family: the level it needs, its name for tests and reports, the function.
template <class Function>
struct Kernel {
    CpuLevel level;
    const char* name;
    Function function;
};

// The kernels of family that run at `level`, widest first. family is ordered widest first
// and ends with a plain kernel, so the result is never empty.
template <class Function>
std::span<const Kernel<Function>> kernelsAt(std::span<const Kernel<Function>> family,
                                            CpuLevel level) {
    std::size_t first = 0;
    while (family[first].level > level) {
        ++first;
    }
    return family.subspan(first);
}

// The kernels of family that run at the active level, the chosen one first.
template <class Function>
std::span<const Kernel<Function>> runnableKernels(std::span<const Kernel<Function>> family) {
    return kernelsAt(family, activeCpuLevel());
}

// A family's kernels that the active level runs, widest first (the plain one last), and the
// widest of them, the one the engine calls.
template <class Function>
struct RunnableKernels {
    std::span<const Kernel<Function>> kernels;
    Function chosen;
};

// The RunnableKernels of family, ordered as kernelsAt asks; a family's accessor keeps them in
// a static, worked out on its first call.
template <class Function, std::size_t N>
RunnableKernels<Function> runnableFamily(const std::array<Kernel<Function>, N>& family) {
    const auto kernels = runnableKernels(std::span<const Kernel<Function>>(family));
    return {kernels, kernels.front().function};
}

}  // namespace halvo::detail
