#!/usr/bin/env bash
# Builds Halvo and opens its window.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh run
cmake --preset default -DHALVO_BUILD_TESTS=OFF >/dev/null
cmake --build --preset default --target halvo
exec build/default/app/halvo
