#!/usr/bin/env bash
# Installs what is missing, builds every configuration and runs every test:
#   build/rel   RelWithDebInfo: all tests, the deliverables, the benchmarks (built, not run)
#   build/asan  ASan+UBSan: the tests labelled asan
#   build/tsan  TSan: the tests labelled tsan
# GUI tests run under an Xvfb this script starts on a free display and stops by its pid.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
configure() { # dir, extra cmake args...
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
}
mkdir -p build

configure build/rel -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/rel -j "$jobs"

configure build/asan -DCMAKE_BUILD_TYPE=Debug -DVERDELL_SANITIZE=address -DVERDELL_BUILD_BENCH=OFF
cmake --build build/asan -j "$jobs" --target all_tests

configure build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVERDELL_SANITIZE=thread -DVERDELL_BUILD_BENCH=OFF
cmake --build build/tsan -j "$jobs" --target all_tests

source scripts/xvfb.sh
start_xvfb
trap stop_xvfb EXIT

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

status=0
for dir in build/rel build/asan build/tsan; do
    echo "== tests in $dir"
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure --no-tests=ignore || status=1
done
exit $status
