#!/usr/bin/env bash
# Installs what is missing (with the two OBJ readers to compare against),
# builds the benchmarks in Release and runs them. The report is printed and
# kept in build-bench/bench/bench-report.md; generated inputs (about 145 MB)
# stay in build-bench/bench/data. Extra arguments go to orbilux_bench
# (--runs N, --no-draw).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_missing_packages "${BUILD_PACKAGES[@]}" xvfb xauth libtinyobjloader-dev libassimp-dev
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DORBILUX_BENCH=ON -DORBILUX_TESTS=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target orbilux_bench orbilux_peak
./build-bench/bench/orbilux_bench --output build-bench/bench/bench-report.md "$@"
