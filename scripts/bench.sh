#!/usr/bin/env bash
# Builds the benchmarks in Release and runs every one, printing their figures.
# Extra arguments go to each benchmark (e.g. --benchmark_filter=Spring).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
mkdir -p build
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVERDELL_BUILD_TESTS=OFF > build/bench.configure.log 2>&1 \
    || { cat build/bench.configure.log; exit 1; }
cmake --build build/bench -j "$(nproc)" --target benches
for b in build/bench/bench/*; do
    [ -f "$b" ] && [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b" "$@"
done
