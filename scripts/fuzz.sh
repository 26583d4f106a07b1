#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for a bounded time (HL_FUZZ_SECONDS,
# default 10) on a fresh corpus; a finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${HL_FUZZ_BUILD_DIR:-build-fuzz}
seconds=${HL_FUZZ_SECONDS:-10}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DHL_FUZZ=ON -DHL_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target hl_fuzzers
shopt -s nullglob
for fuzzer in "$build"/fuzz/*; do
  [ -x "$fuzzer" ] || continue
  corpus=$(mktemp -d)
  echo "fuzzing $(basename "$fuzzer") for ${seconds}s"
  "$fuzzer" -max_total_time="$seconds" -print_final_stats=0 "$corpus" 2>"$corpus.log" || {
    tail -50 "$corpus.log"; echo "fuzz target $(basename "$fuzzer") found a fault"; exit 1; }
  rm -rf "$corpus" "$corpus.log"
done
