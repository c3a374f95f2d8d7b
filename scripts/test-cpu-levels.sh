#!/usr/bin/env bash
# Runs the engine's tests once per CPU level this processor has, plain included, with the level
# forced through HALVO_CPU, so that every kernel variant runs and is held to the same pictures
# whatever the widest level is. Fails when any run fails.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh test

cmake --preset engine-only -DHALVO_BUILD_TESTS=ON
cmake --build --preset engine-only

# The levels the engine knows, from the processor flags the kernel reports; the engine refuses
# a level the processor lacks, so a wrong guess here fails loudly rather than passing.
flags=$(grep -m1 '^flags' /proc/cpuinfo || true)
has() { [[ " $flags " == *" $1 "* ]]; }
levels=(plain)
if has sse2; then levels+=(sse2); fi
if has avx2; then levels+=(avx2); fi
if has avx512f && has avx512dq; then levels+=(avx512); fi

for level in "${levels[@]}"; do
    echo "== engine tests at HALVO_CPU=$level"
    HALVO_CPU="$level" ctest --preset engine-only
done
