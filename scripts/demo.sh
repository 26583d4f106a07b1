#!/usr/bin/env bash
# Builds the suite and runs the attachments server on the embedded demo installation: application
# CLAIMS on 127.0.0.1:7301 over two attachment databases (annex/demo). Ctrl-C stops it and prints
# its message log.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${HL_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build"
echo "Built programs:"; ls "$build/bin" | sed 's/^/  /'
exec bash annex/demo/run.sh "$build"
