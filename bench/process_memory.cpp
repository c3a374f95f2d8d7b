/*
 * Replaces the global operator new and delete to count allocations in one relaxed atomic, and
 * reads, resets or trims the process's memory through Linux's /proc files and glibc.
 */
#include "process_memory.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

namespace {

std::atomic<std::uint64_t> allocations{0};

}  // namespace

// The replacements every other form of operator new and delete forwards to.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like exhaustion here, so a request for 0 bytes
    // asks for 1.
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace halvo::bench {

std::uint64_t allocationCount() {
    return allocations.load(std::memory_order_relaxed);
}

std::optional<std::int64_t> statusBytes(std::string_view field) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(prefix)) {
            std::istringstream value(line.substr(prefix.size()));
            std::int64_t kib = 0;
            if (value >> kib) {
                // The kernel gives these fields in kB, so a line ending "1234 kB" returns 1263616.
                return kib * 1024;
            }
        }
    }
    return std::nullopt;
}

bool resetPeakResident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    // The stream buffers the write; without the flush a refusal by the kernel would not yet show
    // in the returned state.
    clear.flush();
    return static_cast<bool>(clear);
}

void releaseFreeHeap() {
    malloc_trim(0);
}

}  // namespace halvo::bench
