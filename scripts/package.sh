#!/usr/bin/env bash
# Builds Halvo's Debian package and prints its path, build/package/halvo_VERSION_ARCH.deb.
# Install it with: sudo apt-get install ./build/package/halvo_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh package
cmake --preset package >/dev/null
cmake --build --preset package >&2
rm -f build/package/halvo_*.deb
(cd build/package && cpack -G DEB >&2)
ls "$PWD"/build/package/halvo_*.deb
