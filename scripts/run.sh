#!/usr/bin/env bash
# Builds Halvo and opens its window.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh run
cmake --preset default -DHALVO_BUILD_TESTS=OFF >/dev/null
cmake --build --preset default --target halvo
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Halvo is built (build/default/app/halvo), but no display is set to open its window on." >&2
    exit 1
fi
exec build/default/app/halvo
