#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace halvo::bench {

// How many times this program has called the global operator new (and so operator new[])
// since it started; the benchmark program replaces both to count them.
std::uint64_t allocationCount();

// A memory field of /proc/self/status ("VmRSS", "VmHWM") in bytes, or nullopt when it cannot
// be read.
std::optional<std::int64_t> statusBytes(std::string_view field);

// Lowers the peak resident size (VmHWM) to the current one, so that the next peak belongs to
// what runs after; false when the kernel does not allow it.
bool resetPeakResident();

// Gives freed heap memory back to the system, so that resident size shows what is in use.
void releaseFreeHeap();

}  // namespace halvo::bench
