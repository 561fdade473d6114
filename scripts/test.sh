#!/usr/bin/env bash
# Installs what is missing, builds Orbilux with its tests and runs every test:
# unit tests and end-to-end tests (each test process starts its own Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_missing_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
jobs="$(nproc)"

echo "== build and run the tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBILUX_TESTS=ON >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")
