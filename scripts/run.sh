#!/usr/bin/env bash
# Installs what is missing, builds the release deliverables and starts the standalone
# application. With no display (a headless machine) it runs under an Xvfb of its own.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
mkdir -p build
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVERDELL_BUILD_TESTS=OFF -DVERDELL_BUILD_BENCH=OFF > build/release.configure.log 2>&1 \
    || { cat build/release.configure.log; exit 1; }
cmake --build build/release -j "$(nproc)"

app="build/release/targets/Verdell_artefacts/Release/Standalone/Quorvane Verdell"
if [ -z "${DISPLAY:-}" ]; then
    source scripts/xvfb.sh
    start_xvfb
    trap stop_xvfb EXIT
    echo "No display: running under Xvfb on $DISPLAY"
fi
"$app" "$@"
