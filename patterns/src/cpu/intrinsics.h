#pragma once

// The x86 vector intrinsics, for code compiled per function for the processor it runs on.
#if defined(__x86_64__)
// g++ 12 takes the undefined pass-through operand inside the AVX-512 intrinsics for an
// uninitialised read once they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif
