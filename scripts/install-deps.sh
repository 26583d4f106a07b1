#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the fuzz targets need (through sudo when
# not run as root).
set -euo pipefail
packages=(build-essential cmake ninja-build g++ clang lld libclang-rt-14-dev
          libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev sqlite3 libssl-dev pkg-config)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
