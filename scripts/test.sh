#!/usr/bin/env bash
# Runs each fuzz target for a bounded time, then builds the whole suite with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test through CTest (whose summary closes the output).
# The test build uses clang: with the sanitizers it compiles this code about twice as fast as GCC,
# which is most of the run on a small machine. GCC still builds the release (README).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${HL_BUILD_DIR:-build-test}
CC=${HL_TEST_CC:-clang} CXX=${HL_TEST_CXX:-clang++} cmake -S . -B "$build" -G Ninja -DHL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
bash scripts/fuzz.sh
cmake --build "$build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
