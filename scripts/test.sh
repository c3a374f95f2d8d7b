#!/usr/bin/env bash
# Builds Halvo with its tests and runs every one of them, then the whole suite again built with
# AddressSanitizer and UndefinedBehaviorSanitizer (LeakSanitizer on); fails when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh test

cmake --preset default -DHALVO_BUILD_TESTS=ON
cmake --build --preset default
ctest --preset default

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cmake --preset asan
cmake --build --preset asan
ctest --preset asan
