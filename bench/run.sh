#!/usr/bin/env bash
# Installs what is missing (with the two OBJ readers to compare against),
# builds the benchmarks in Release and runs them. The report is printed and
# kept in build-bench/bench/bench-report.md; generated inputs (about 145 MB)
# stay in build-bench/bench/data.
#
#   ./bench/run.sh [--baseline REV] [orbilux_bench options: --runs N, --no-draw, ...]
#
# --baseline REV: the model library of git revision REV (main, a tag, a
# commit) is built from its own sources in build-bench/baseline-src and timed
# beside this one on one thread, over the sample models and generated files.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_missing_packages "${BUILD_PACKAGES[@]}" xvfb xauth libtinyobjloader-dev libassimp-dev
baseline=()
if [ "${1:-}" = "--baseline" ] && [ $# -ge 2 ]; then
    rev="$2"
    shift 2
    rm -rf build-bench/baseline-src
    mkdir -p build-bench/baseline-src
    git archive "$rev" | tar -x -C build-bench/baseline-src
    baseline=(-DORBILUX_BASELINE_DIR="$PWD/build-bench/baseline-src"
              -DORBILUX_BASELINE_LABEL="$rev $(git rev-parse --short "$rev")")
else
    baseline=(-DORBILUX_BASELINE_DIR= -DORBILUX_BASELINE_LABEL=)
fi
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DORBILUX_BENCH=ON -DORBILUX_TESTS=OFF "${baseline[@]}" >/dev/null
cmake --build build-bench -j"$(nproc)" --target orbilux_bench orbilux_peak
./build-bench/bench/orbilux_bench --output build-bench/bench/bench-report.md "$@"
