#!/usr/bin/env bash
# Checks that every C++ source is formatted as the root .clang-format says (clang-format
# --dry-run -Werror) and that the engine, io, halvo-render and the window are clean under
# clang-tidy; fails naming the files that are not. Nothing is changed: run clang-format -i on
# the files it names.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh style

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run -Werror "${sources[@]}"

# clang-tidy reads the compile commands of a configured build without tests: the engine, io,
# halvo-render and the window, each under the root .clang-tidy and its folder's own (app/ and io/
# leave out a check each that does not fit their code). One file a run, as many runs at once as
# there are cores, the window's and the tools' files (the slowest, through Qt's headers) first.
# Its count of warnings in system headers, which it does not report, is left out.
cmake -S . -B build/tidy -DHALVO_WITH_QT=ON -DHALVO_BUILD_TESTS=OFF >/dev/null
for folder in app tools io patterns; do git ls-files "$folder/*.cpp"; done |
    xargs -P "$(nproc)" -n 1 clang-tidy -p build/tidy --quiet 2>&1 |
    { grep -v ' warnings generated\.$' || true; }
