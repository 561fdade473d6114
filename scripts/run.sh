#!/usr/bin/env bash
# Installs what is missing, builds Orbilux and starts it from the project root.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_missing_packages "${BUILD_PACKAGES[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBILUX_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target orbilux
exec ./build/orbilux "$@"
