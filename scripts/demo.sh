#!/usr/bin/env bash
# Builds the suite and runs the main program on the embedded demo installation in demo/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${HL_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build"
echo "Built libraries:"; ls "$build/lib" | grep -E '\.so$' | sed 's/^/  /'
echo "Built programs:"; ls "$build/bin" 2>/dev/null | sed 's/^/  /'
