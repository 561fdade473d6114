#!/usr/bin/env bash
# Installs what is missing (with the two packaged OBJ readers to compare
# against), builds the benchmarks in Release and runs them. The report is
# printed and kept in build-bench/bench/bench-report.md; generated inputs
# (about 145 MB, 610 MB with --large) stay in build-bench/bench/data.
#
#   ./bench/run.sh [--baseline REV] [--peers DIR] [orbilux_bench options: --runs N, --no-draw, --large, ...]
#
# --baseline REV: the model library of git revision REV (main, a tag, a
# commit) is built from its own sources in build-bench/baseline-src and timed
# beside this one on one thread, over the sample models and generated files.
#
# --peers DIR (or ORBILUX_BENCH_PEERS=DIR in the environment): a folder
# holding fast_obj.h and rapidobj.hpp, the single headers of two more OBJ
# readers, compiled in and compared against. Without it their rows are left
# out.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_missing_packages "${BUILD_PACKAGES[@]}" xvfb xauth libtinyobjloader-dev libassimp-dev
baseline=(-DORBILUX_BASELINE_DIR= -DORBILUX_BASELINE_LABEL=)
peers="${ORBILUX_BENCH_PEERS:-}"
while [ $# -ge 2 ]; do
    case "$1" in
    --baseline)
        rev="$2"
        shift 2
        rm -rf build-bench/baseline-src
        mkdir -p build-bench/baseline-src
        # Stamped now (-m), not with the commit's time: the objects of another
        # revision built there before are then older, and are rebuilt.
        git archive "$rev" | tar -x -m -C build-bench/baseline-src
        baseline=(-DORBILUX_BASELINE_DIR="$PWD/build-bench/baseline-src"
                  -DORBILUX_BASELINE_LABEL="$rev $(git rev-parse --short "$rev")")
        ;;
    --peers)
        peers="$2"
        shift 2
        ;;
    *)
        break
        ;;
    esac
done
if [ -n "$peers" ]; then
    peers="$(cd "$peers" && pwd)"
fi
# Only the bench's own lines of the configure output: which readers are in.
configured="$(cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DORBILUX_BENCH=ON -DORBILUX_TESTS=OFF \
              "${baseline[@]}" -DORBILUX_BENCH_PEERS="$peers")"
grep 'bench:' <<<"$configured" || true
cmake --build build-bench -j"$(nproc)" --target orbilux_bench orbilux_peak
./build-bench/bench/orbilux_bench --output build-bench/bench/bench-report.md "$@"
