#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for a bounded time (HL_FUZZ_SECONDS,
# default 3) on a fresh corpus, as many at once as there are processors; a finding fails the
# run. A build folder already configured (the sanitizer test build configures itself with the
# fuzz targets) is used as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${HL_FUZZ_BUILD_DIR:-build-fuzz}
seconds=${HL_FUZZ_SECONDS:-3}
# Unoptimised with line tables: the build is several times quicker than an optimised one, which
# matters more to a bounded run than the executions per second it gives up.
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DHL_FUZZ=ON -DHL_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only \
    -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only >/dev/null
fi
cmake --build "$build" --target hl_fuzzers
shopt -s nullglob
# The targets run side by side, one per processor; a finding fails the run.
fuzz_one() {
  local fuzzer=$1 seconds=$2 corpus
  corpus=$(mktemp -d)
  echo "fuzzing $(basename "$fuzzer") for ${seconds}s"
  if ! "$fuzzer" -max_total_time="$seconds" -print_final_stats=0 "$corpus" 2>"$corpus.log"; then
    tail -50 "$corpus.log"; echo "fuzz target $(basename "$fuzzer") found a fault"; return 1
  fi
  rm -rf "$corpus" "$corpus.log"
}
export -f fuzz_one
fuzzers=()
for fuzzer in "$build"/fuzz/*; do [ -x "$fuzzer" ] && fuzzers+=("$fuzzer"); done
[ ${#fuzzers[@]} -eq 0 ] || printf '%s\n' "${fuzzers[@]}" | xargs -P "$(nproc)" -I{} bash -c 'fuzz_one "$@"' _ {} "$seconds"
