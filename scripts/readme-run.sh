#!/usr/bin/env bash
# Runs the README's first command (the newcomer's: set up, build and run the desktop demo) exactly
# as the README writes it, from the repository root, so that CI fails when that command fails.
set -euo pipefail
cd "$(dirname "$0")/.."
# The first indented block of the README, its continuation lines joined.
command=$(awk '/^    / { found = 1; sub(/^    /, ""); print; next } found { exit }' README.md)
[ -n "$command" ] || { echo "README.md has no run command"; exit 1; }
echo "README run command:"
echo "$command"
bash -euo pipefail -c "$command"
