#!/usr/bin/env bash
# Builds the whole suite once with AddressSanitizer and UndefinedBehaviorSanitizer, runs each fuzz
# target for a bounded time, then runs every test through CTest (whose summary closes the output).
# The test build uses clang: with the sanitizers it compiles this code about twice as fast as GCC,
# and the same build carries the fuzz targets' coverage (edge counters only: a fuzzing build of its
# own, scripts/fuzz.sh, also traces comparisons), so the suite is compiled once, not twice.
# Line tables (not full debug information) and lld keep compiling and linking short; the sanitizer
# reports still name files and lines. lld 15 packs the relative relocations (which the C library
# marks as understood from lld 15 on): the sanitizers' tables hold hundreds of thousands of
# pointers per library, and a program of the suite that fixed them one by one at every start spent
# most of its start doing so (a second under the sanitizers; packed, a quarter of it). The standard
# and test-framework headers are precompiled once for the libraries and once for the tests
# (HL_PCH): parsing them was most of a small file's compile time; each test program's files are
# compiled as one (HL_UNITY_TESTS), a third of the time they took one by one, and libraries in
# batches (HL_UNITY_LIBS). The benchmarks, which measure release builds, are left out
# (HL_BENCHMARKS). GCC still builds the release (README).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${HL_BUILD_DIR:-build-test}
cc=${HL_TEST_CC:-clang}
cxx=${HL_TEST_CXX:-clang++}
flags=(-DHL_SANITIZE=ON -DHL_WERROR=ON -DHL_PCH=ON -DHL_UNITY_TESTS=ON -DHL_UNITY_LIBS=ON -DHL_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug)
case "$(basename "$cxx")" in
  clang*)
    flags+=(-DHL_FUZZ=ON -DHL_FUZZ_COVERAGE=-fsanitize-coverage=inline-8bit-counters,pc-table
            -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only
            -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only)
    link=-fuse-ld=lld
    if command -v ld.lld-15 >/dev/null; then link="-fuse-ld=lld-15 -Wl,-z,pack-relative-relocs"; fi
    for kind in EXE SHARED MODULE; do flags+=("-DCMAKE_${kind}_LINKER_FLAGS=$link"); done ;;
  *) flags+=(-DHL_FUZZ=OFF) ;;
esac
CC=$cc CXX=$cxx cmake -S . -B "$build" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$build"
if grep -q "^HL_FUZZ:BOOL=ON" "$build/CMakeCache.txt"; then
  HL_FUZZ_BUILD_DIR=$build bash scripts/fuzz.sh
else
  bash scripts/fuzz.sh
fi
# The leak checker's tracer of this compiler's runtime can take a block of a shared library's
# thread-local storage for an old C library's header and crash at a program's exit ("Tracer
# caught signal 11"), now and then, in any program; it is told not to look for that header.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
# One test more than there are processors: several tests spend most of their time waiting on
# purpose (stalled partners, timeouts, other processes), and the spare slot keeps the processors busy.
ctest --test-dir "$build" --output-on-failure -j "$(( $(nproc) + 1 ))"
