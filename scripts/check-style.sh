#!/usr/bin/env bash
# Checks that every C++ source is formatted as the root .clang-format says (clang-format
# --dry-run -Werror) and that the engine is clean under the root .clang-tidy; fails naming the
# files that are not. Nothing is changed: run clang-format -i on the files it names.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh style

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run -Werror "${sources[@]}"

# clang-tidy reads the engine's compile commands from a configured build without Qt; six files
# at a time. Its count of warnings in system headers, which it does not report, is left out.
cmake -S . -B build/tidy -DHALVO_WITH_QT=OFF -DHALVO_BUILD_TESTS=OFF >/dev/null
git ls-files 'patterns/*.cpp' |
    xargs -P 6 -n 1 clang-tidy -p build/tidy --quiet 2>&1 |
    { grep -v ' warnings generated\.$' || true; }
