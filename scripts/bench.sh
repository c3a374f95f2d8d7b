#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them; arguments go to the benchmark program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages.sh bench
cmake --preset bench
cmake --build --preset bench --target halvo_bench halvo_sweep
build/bench/bench/halvo_bench "$@"
