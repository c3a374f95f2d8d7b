#!/usr/bin/env bash
# Builds Halvo with its tests and runs every one of them; fails when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh test
cmake --preset default -DHALVO_BUILD_TESTS=ON
cmake --build --preset default
ctest --preset default
